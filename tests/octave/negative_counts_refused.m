## negative_counts_refused (NAME, NOUT)
## Negative candidate counts whose product is the number of weights (nDim 0
## empties X) are refused by the genotype module NAME for every output count
## 0 to NOUT, whatever W holds; the same counts made positive are a valid
## call with NOUT outputs.
function negative_counts_refused (name, nout_max)
  cases = {1, -1, -1, 0, 1; 1, -2, -3, 0, 6; 2, -2, -2, 1, 4; 0, -1, -1, 0, 1};
  for c = 1:rows (cases)
    [nSnp, nP, nM, same, nw] = cases{c, :};
    c_in = struct ("A", zeros (nSnp, 0), "B", zeros (nSnp, 1));
    p_in = struct ("nSnp", nSnp, "nDim", 0, "nPaternal", nP, "nMaternal", nM, "isSame", same);
    args = {zeros(0, 0), ones(nSnp, 1), c_in, 0.5 * ones(nw, nSnp), p_in};
    for nout = 0:nout_max
      try
        out = cell (1, nout);
        [out{:}] = feval (name, args{:});
        error ("accepted: counts %d x %d, %d outputs", nP, nM, nout);
      catch err
        assert (err.message, [name ": Input is not feasible"]);
        assert (err.identifier, [name ":notFeasible"]);
      end_try_catch
    endfor
    args{5}.nPaternal = -nP;
    args{5}.nMaternal = -nM;
    out = cell (1, nout_max);
    [out{:}] = feval (name, args{:});
  endfor
endfunction
