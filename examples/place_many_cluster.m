## Many individuals placed on an octave-parallel cluster: a server (pserver)
## on each node, the client connects (pconnect) and spreads chunks of
## individuals over the nodes (netcellfun), each node over its own local
## worker processes. Same individuals, same Newton runs and same bits as
## examples/place_many_octave.m; the serial run is the check. The nodes are
## named in SNP_CLUSTER_NODES (space separated); examples/cluster_nodes.sh
## starts them on this machine:
##   examples/cluster_nodes.sh 2 octave-cli -q -H examples/place_many_cluster.m
## Sizes, node counts and local workers per node may be set first:
##   ... octave-cli -q -H --eval "n_ind = 2000; n_snp = 20000; nodes = [1 2]; \
##         local_jobs = [1 2 4]; run('examples/place_many_cluster.m')"
## Debian's package has no TLS: the servers run without authentication, so
## they belong on a network no one else reaches (cluster_nodes.sh keeps
## them in a private network namespace).
## A signal that ends the run (TERM, HUP) leaves no octave-workspace dump
## (run() works in the examples' folder); the forked workers inherit this.
crash_dumps_octave_core (false);
here = fileparts (mfilename ("fullpath"));
mex_dir = fullfile (here, "..", "build", "oct");
addpath (mex_dir);
addpath (here);
pkg load parallel
if (! exist ("n_ind", "var")) n_ind = 40; endif
if (! exist ("n_snp", "var")) n_snp = 300; endif
names = strsplit (strtrim (getenv ("SNP_CLUSTER_NODES")));
if (isempty (names{1}))
  error ("no nodes: run through examples/cluster_nodes.sh or set SNP_CLUSTER_NODES");
endif
if (! exist ("nodes", "var")) nodes = 1:numel (names); endif
if (! exist ("local_jobs", "var")) local_jobs = 1; endif

folder = study_folder ("new");
sockets = [];
unwind_protect
  write_study (folder, n_ind, n_snp);

  tic; serial = place_rows (folder, 1, n_ind, n_snp); t_serial = toc;
  printf ("%d individuals, %d SNPs; serial %.3f s\n", n_ind, n_snp, t_serial);

  ## The nodes read the same files and find the modules where the client
  ## does (a shared file system on a real cluster).
  sockets = pconnect (names, struct ("use_tls", false));
  for k = 1:numel (names)
    reval (sprintf ("addpath ('%s', '%s'); crash_dumps_octave_core (false);", mex_dir, here), ...
           sockets(k + 1));
  endfor
  printf ("%5s %6s %9s %9s  same bits as serial\n", "nodes", "local", "seconds", "speed-up");
  all_same = true;
  for n = nodes
    for j = local_jobs
      network_set (sockets, "nlocaljobs", j);
      b = row_chunks (n_ind, 4 * n * j);
      tic;
      parts = netcellfun (sockets(2:n + 1), @(a, z) place_rows (folder, a, z, n_snp), ...
                          num2cell (b(:, 1)), num2cell (b(:, 2)), "UniformOutput", false);
      t = toc;
      placed = [parts{:}];
      same = same_bits (placed, serial);
      all_same = all_same && same;
      printf ("%5d %6d %9.3f %9.2f  %s\n", n, j, t, t_serial / t, merge (same, "yes", "NO"));
    endfor
  endfor
unwind_protect_cleanup
  if (! isempty (sockets))
    sclose (sockets);
  endif
  study_folder ();
end_unwind_protect
report_same_bits (all_same);
