## x = place_rows (folder, first, last, n_snp): the locations (2 x k) of the
## individuals on lines first..last of folder/genotypes.txt, each by eight
## Newton steps on allele_cost/allele_slope from the origin (both parents at
## one place). The coefficients are read from folder/coef_A.txt and
## coef_B.txt. Used by examples/place_many_octave.m on every worker.
function x = place_rows (folder, first, last, n_snp)
  ## Workers are Octave processes of their own: one ended by a signal must
  ## not write an octave-workspace dump into the client's folder.
  crash_dumps_octave_core (false);
  steps = 8;
  cols = 1:n_snp;
  G = text_slice (fullfile (folder, "genotypes.txt"), first:last, cols);
  coef = struct ("A", text_slice (fullfile (folder, "coef_A.txt"), cols, [1 2]), ...
                 "B", text_slice (fullfile (folder, "coef_B.txt"), cols, 1));
  P = struct ("nSnp", n_snp, "nDim", 2, "nPaternal", 1, "nMaternal", 1, "isSame", 1);
  W = ones (1, n_snp);
  x = zeros (2, rows (G));
  for k = 1:rows (G)
    y = [0; 0];
    g_k = G(k, :);
    for s = 1:steps
      [g, H] = allele_slope (y, g_k, coef, W, P);
      gx = g(1:2) + g(3:4);                 # both slots read the one column
      h = H(1:2, 1:2) + H(1:2, 3:4) + H(3:4, 1:2) + H(3:4, 3:4);
      ## The 2 x 2 Newton step written out, as the Python example does it.
      d = h(1,1) * h(2,2) - h(1,2) * h(2,1);
      y(1) -= (h(2,2) * gx(1) - h(1,2) * gx(2)) / d;
      y(2) -= (h(1,1) * gx(2) - h(2,1) * gx(1)) / d;
    endfor
    x(:, k) = y;
  endfor
endfunction
