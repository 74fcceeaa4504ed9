#!/bin/sh
# Runs a dynamically linked program on an emulated CPU with AVX-512 (Bochs),
# for the code paths this machine's CPU cannot run. Boots a Debian kernel
# from a small ISO whose initramfs holds the program, the shared libraries
# it loads and a static init (guest_init.c); prints what the program printed
# and exits with its status.
#
#   tests/avx512/run_in_bochs.sh PROGRAM [ARG...]
#
# BOCHS         the Bochs to run (bochs on the PATH). It must be built with
#               --enable-x86-64 --enable-avx --enable-evex and give a
#               consistent XSAVE leaf: Debian 12's Bochs 2.7 does not (its
#               CPUID 0xD sizes disagree, so the guest kernel turns XSAVE and
#               with it AVX and AVX-512 off); the current Bochs sources do.
# BOCHS_ENV     NAME=VALUE words for the program's environment
# BOCHS_CPU     Bochs CPU model (corei7_skylake_x)
# BOCHS_KERNEL_ARGS  more words for the guest kernel's command line
# BOCHS_TIMEOUT seconds before the emulator is stopped (1800)
# BOCHS_CACHE   where the downloaded kernel is kept (~/.cache/snp-bochs)
# Needs the Debian packages bochsbios vgabios isolinux syslinux-common
# xorriso cpio (setup/ensure_packages.sh emulated) and apt-get download
# for the kernel package.
set -eu

[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARG...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
prog=$(command -v "$1" || true)
[ -n "$prog" ] && [ -x "$prog" ] || { echo "run_in_bochs: no program $1" >&2; exit 2; }
prog=$(cd "$(dirname "$prog")" && pwd)/$(basename "$prog")
shift

for tool in xorriso cpio gzip cc; do
    command -v $tool >/dev/null || { echo "run_in_bochs: $tool is missing" >&2; exit 2; }
done
isolinux=/usr/lib/ISOLINUX/isolinux.bin
ldlinux=/usr/lib/syslinux/modules/bios/ldlinux.c32
for f in $isolinux $ldlinux /usr/share/bochs/BIOS-bochs-latest /usr/share/vgabios/vgabios.bin; do
    [ -f $f ] || { echo "run_in_bochs: $f is missing" >&2; exit 2; }
done

cache=${BOCHS_CACHE:-${HOME:-/tmp}/.cache/snp-bochs}
mkdir -p "$cache"
kernel=$(ls "$cache"/vmlinuz-* 2>/dev/null | head -n 1 || true)
if [ -z "$kernel" ]; then
    pkg=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
    [ -n "$pkg" ] || { echo "run_in_bochs: no kernel package found" >&2; exit 2; }
    (cd "$cache" && apt-get download "$pkg" >/dev/null 2>&1) ||
        { echo "run_in_bochs: cannot download $pkg" >&2; exit 2; }
    deb=$(ls "$cache"/linux-image-*.deb | head -n 1)
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$cache" --wildcards './boot/vmlinuz-*'
    mv "$cache"/boot/vmlinuz-* "$cache"/
    rm -rf "$cache"/boot "$deb"
    kernel=$(ls "$cache"/vmlinuz-* | head -n 1)
fi

work=$(mktemp -d)
# BOCHS_KEEP=1 keeps the emulator's files for a look after a failure.
[ -n "${BOCHS_KEEP:-}" ] && echo "run_in_bochs: files in $work" >&2 || trap 'rm -rf "$work"' EXIT INT TERM
root=$work/root
mkdir -p "$root" "$work/iso/isolinux"

# The program, at its own path, and every library the loader maps for it.
copy_in() {
    mkdir -p "$root$(dirname "$1")"
    cp -L "$1" "$root$1"
}
copy_in "$prog"
ldd "$prog" | awk '/=> \// { print $3 } /^[[:space:]]*\// { print $1 }' | while read -r lib; do
    copy_in "$lib"
done
cc -static -O2 -o "$root/init" "$here/guest_init.c"
{
    for w in ${BOCHS_ENV:-}; do echo "$w"; done
    echo "$prog"
    for a in "$@"; do echo "$a"; done
} >"$root/run.args"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1 >"$work/iso/initrd.gz")

cp "$kernel" "$work/iso/vmlinuz"
cp $isolinux $ldlinux "$work/iso/isolinux/"
cat >"$work/iso/isolinux/isolinux.cfg" <<EOF
DEFAULT run
PROMPT 0
TIMEOUT 0
LABEL run
  KERNEL /vmlinuz
  APPEND initrd=/initrd.gz console=ttyS0,115200 quiet loglevel=1 mitigations=off nokaslr tsc=reliable ${BOCHS_KERNEL_ARGS:-}
EOF
xorriso -as mkisofs -quiet -o "$work/boot.iso" -b isolinux/isolinux.bin -c isolinux/boot.cat \
    -no-emul-boot -boot-load-size 4 -boot-info-table "$work/iso" 2>/dev/null

# Debian's Bochs has its debugger built in (it stops at the first
# instruction until told to go on) and no blank display.
bochs=${BOCHS:-bochs}
if "$bochs" --help 2>&1 | grep -q -- '-rc'; then
    display='rfb, options="timeout=0"'
    printf 'continue\nquit\n' >"$work/debugger"
    set -- -rc "$work/debugger"
else
    display=nogui
    set --
fi
cat >"$work/bochsrc" <<EOF
megs: 1024
cpu: model=${BOCHS_CPU:-corei7_skylake_x}, count=1, ips=200000000
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
display_library: $display
ata0-master: type=cdrom, path=$work/boot.iso, status=inserted
boot: cdrom
com1: enabled=1, mode=file, dev=$work/serial.txt
clock: sync=none, time0=local
log: $work/bochs.log
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
plugin_ctrl: speaker=0
EOF

: >"$work/serial.txt"
status=0
timeout "${BOCHS_TIMEOUT:-1800}" "$bochs" -q -f "$work/bochsrc" "$@" >"$work/bochs.out" 2>&1 </dev/null || status=$?

out=$work/serial.txt
if ! grep -q '^bochs-run: start' "$out"; then
    echo "run_in_bochs: the program did not start (emulator status $status); last lines:" >&2
    tail -n 20 "$out" "$work/bochs.out" >&2
    exit 2
fi
sed -n '/^bochs-run: start/,$p' "$out" | sed '1d; /^bochs-run: exit /d' | tr -d '\r'
code=$(sed -n 's/^bochs-run: exit \([0-9]*\).*/\1/p' "$out" | tr -d '\r' | tail -n 1)
if [ -z "$code" ]; then
    echo "run_in_bochs: the program did not finish (emulator status $status):" >&2
    grep '^bochs-run: ' "$out" | tr -d '\r' >&2
    exit 2
fi
exit "$code"
