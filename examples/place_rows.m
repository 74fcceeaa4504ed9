## x = place_rows (folder, first, last, n_snp): the locations (2 x k) of the
## individuals on lines first..last of folder/genotypes.txt, each by
## place_individuals (Newton runs on allele_cost/allele_slope from the
## origin, both parents at one place, run to convergence). The coefficients
## are read from folder/coef_A.txt and coef_B.txt. Used by
## examples/place_many_octave.m and place_many_cluster.m on every worker.
function x = place_rows (folder, first, last, n_snp)
  ## Workers are Octave processes of their own: one ended by a signal must
  ## not write an octave-workspace dump into the client's folder.
  crash_dumps_octave_core (false);
  cols = 1:n_snp;
  G = text_slice (fullfile (folder, "genotypes.txt"), first:last, cols);
  coef = struct ("A", text_slice (fullfile (folder, "coef_A.txt"), cols, [1 2]), ...
                 "B", text_slice (fullfile (folder, "coef_B.txt"), cols, 1));
  x = place_individuals (G, coef);
endfunction
