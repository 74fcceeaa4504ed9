#!/usr/bin/env bash
# Runs a command against a parallel cluster of NODES octave-parallel servers
# (pserver) on this one machine:
#   examples/cluster_nodes.sh NODES COMMAND [ARG ...]
# The command sees the node names in SNP_CLUSTER_NODES ("node1 node2 ...").
#
# Debian's octave-parallel is built without TLS, so its servers run without
# authentication (the package's --no-auth, which its help says needs ports
# no one else can reach). Here that isolation is a private network
# namespace: the client and each server have their own, joined by a bridge
# that exists only inside it, with no route to any real network. Each
# server also gets its own host name (its pid file is per host) and runs as
# an unprivileged user (the server refuses to run as root). /tmp and HOME
# are folders of the run, and a private PID namespace ends every server when
# the command ends, fails or is killed. Needs unshare (util-linux), ip
# (iproute2) and unprivileged user namespaces. The run's folder is made under
# SNP_CLUSTER_TMP (default: TMPDIR, else /tmp) and removed when the run ends,
# whether it ends normally, fails, or is stopped by INT, TERM or HUP. Inside
# the run, /tmp is the run's own; what the command needs from the machine's
# /tmp (a checkout there, the current folder) stays visible at its path.
set -euo pipefail
if [[ "${1:-}" == --inside ]]; then
  shift
  run=$1 nodes=$2
  shift 2
  # This shell is the PID namespace's first process: when it exits, every
  # server goes with it. The run's folder is removed from outside, once
  # the namespace has ended.
  cleanup() {
    for ((k = 1; k <= nodes; k++)); do
      kill "$(cat "/tmp/.octave-node$k.pid" 2>/dev/null)" 2>/dev/null || true
    done
  }
  trap cleanup EXIT
  trap 'exit 143' TERM INT HUP
  hosts="127.0.0.1 localhost"$'\n'"10.77.0.1 client"
  for ((k = 1; k <= nodes; k++)); do hosts+=$'\n'"10.77.0.$((k + 1)) node$k"; done
  printf '%s\n' "$hosts" > "$run/hosts"
  mount --bind "$run/hosts" /etc/hosts
  # The servers' pid files are /tmp/.octave-<host>.pid: a private /tmp keeps
  # two runs apart. The entries of the machine's /tmp that hold the run's
  # folder, the current folder, this script or a path the command names are
  # bound back at their own paths (reached through fd 9 once /tmp is hidden).
  keep=()
  for p in "$run" "$PWD" "$(dirname "$(dirname "$(readlink -f "$0")")")" "$@"; do
    [[ $p == /* ]] || continue
    p=$(readlink -m "$p")
    [[ $p == /tmp/?* ]] || continue
    p=${p#/tmp/}
    keep+=("${p%%/*}")
  done
  exec 9</tmp
  mount --bind "$run/tmp" /tmp
  for p in "${keep[@]}"; do
    [[ -e /proc/self/fd/9/$p && ! -e /tmp/$p ]] || continue
    mkdir -p "/tmp/$p"
    mount --no-canonicalize --rbind "/proc/self/fd/9/$p" "/tmp/$p"
  done
  exec 9<&-
  export TMPDIR=/tmp
  hostname client
  ip link set lo up
  ip link add br0 type bridge
  ip addr add 10.77.0.1/24 dev br0
  ip link set br0 up
  names=()
  for ((k = 1; k <= nodes; k++)); do
    # The node's namespaces first; its end of the link is moved in once it
    # is there, and the server starts when the link is up.
    unshare --net --uts sh -c '
      k=$1; shift
      hostname "node$k"
      while ! ip link show "vs$k" >/dev/null 2>&1; do sleep 0.02; done
      ip link set lo up
      ip addr add "10.77.0.$((k + 1))/24" dev "vs$k"
      ip link set "vs$k" up
      exec unshare --user --map-user=1000 --map-group=1000 "$@"' sh "$k" \
      env HOME="$run/home" SNP_THREADS=1 /usr/libexec/octave-pserver \
      --octave-binary "$(command -v octave-cli)" --no-auth &
    node=$!
    until [[ -e /proc/$node/ns/net && "$(readlink /proc/$node/ns/net)" != "$(readlink /proc/self/ns/net)" ]]; do
      sleep 0.02
    done
    ip link add "vc$k" type veth peer name "vs$k"
    ip link set "vs$k" netns "$node"
    ip link set "vc$k" master br0 up
    wait "$node"  # the server forks itself away once it listens
    names+=("node$k")
  done
  for ((k = 1; k <= nodes; k++)); do
    for ((t = 0; t < 500; t++)); do [[ -s /tmp/.octave-node$k.pid ]] && break; sleep 0.02; done
  done
  export SNP_CLUSTER_NODES="${names[*]}" HOME="$run/home"
  "$@" &
  status=0
  wait $! || status=$?
  exit "$status"
fi

nodes=${1:?usage: cluster_nodes.sh NODES COMMAND [ARG ...]}
shift
# 77: this machine cannot host the nodes (a test runner's "skipped").
for tool in unshare ip /usr/libexec/octave-pserver; do
  command -v "$tool" >/dev/null || { echo "cluster_nodes.sh: $tool is missing" >&2; exit 77; }
done
unshare --user --map-root-user --net --mount --uts true 2>/dev/null ||
  { echo "cluster_nodes.sh: no user namespaces here" >&2; exit 77; }
base=$(cd "${SNP_CLUSTER_TMP:-${TMPDIR:-/tmp}}" && pwd)
run=$(mktemp -d "$base/cluster_run.XXXXXX")
ns=""
inner=""
# The namespace's end: its first shell gone (so every process in it), then
# the run's folder.
finish() {
  if [[ -n $ns ]]; then
    kill -KILL "$ns" 2>/dev/null || true
    wait "$ns" 2>/dev/null || true
  fi
  if [[ -n $inner ]]; then
    for ((t = 0; t < 500; t++)); do [[ -e /proc/$inner ]] || break; sleep 0.02; done
  fi
  rm -rf "$run" || true
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
mkdir "$run/tmp" "$run/home"
# Octave processes of the run (client, servers, their workers) write no
# octave-workspace file when a signal ends them.
printf 'crash_dumps_octave_core (false);\n' > "$run/home/.octaverc"
here=$(cd "$(dirname "$0")" && pwd)
# unshare ignores TERM and INT while it waits: on any of them, its end (a
# kill) reaches the namespace's first shell as TERM, which exits, and every
# process of the namespace ends with it.
unshare --user --map-root-user --pid --fork --mount-proc --net --mount --uts \
  --kill-child=TERM bash "$here/cluster_nodes.sh" --inside "$run" "$nodes" "$@" &
ns=$!
for ((t = 0; t < 250; t++)); do
  inner=$(cat "/proc/$ns/task/$ns/children" 2>/dev/null || true)
  inner=${inner%% *}
  [[ -n $inner ]] && break
  kill -0 "$ns" 2>/dev/null || break
  sleep 0.02
done
status=0
wait "$ns" || status=$?
exit "$status"
