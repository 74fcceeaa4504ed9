## G = bcftools_decode (file, n, m)
## Genotypes through bcftools query piped into Octave, decoded vectorised:
## each diploid call "a/b" and its tab are four characters, so the text
## reshapes into one column per call.
function G = bcftools_decode (file, n, m)
  [status, out] = system (sprintf ("bcftools query -f '[%%GT\\t]\\n' %s", file));
  if (status != 0)
    error ("bcftools query failed");
  endif
  C = reshape (out, 4 * n + 1, m)(1:end-1, :);
  C = reshape (C, 4, n * m);
  G = reshape ((C(1, :) == "1") + (C(3, :) == "1"), n, m);
  G(C(1, :) == "." | C(3, :) == ".") = NaN;
endfunction
