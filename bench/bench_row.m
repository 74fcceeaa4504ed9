## bench_row (case_name, ours_s, peer_s, peer_name, work, unit)
## One line of a benchmark table: our time, the peer's, throughput in
## `unit` per second for `work` units, and the ratio peer/ours (higher is
## better for us). With no arguments, prints the header.
function bench_row (case_name, ours_s, peer_s, peer_name, work, unit)
  if (nargin == 0)
    printf ("%-38s %11s %11s %14s  %-28s %8s\n", "case", "ours [ms]", "peer [ms]", ...
            "ours rate", "peer", "ratio");
    return;
  endif
  rate = work / ours_s;
  if (rate >= 1e9)
    r = sprintf ("%.2f G%s/s", rate / 1e9, unit);
  elseif (rate >= 1e6)
    r = sprintf ("%.1f M%s/s", rate / 1e6, unit);
  else
    r = sprintf ("%.0f %s/s", rate, unit);
  endif
  printf ("%-38s %11.3f %11.3f %14s  %-28s %7.1fx\n", case_name, 1e3 * ours_s, ...
          1e3 * peer_s, r, peer_name, peer_s / ours_s);
endfunction
