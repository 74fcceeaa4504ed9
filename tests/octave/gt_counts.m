## G = gt_counts (FILE, OPTIONS)
## The GT calls of a VCF/BCF file as bcftools query prints them (with extra
## OPTIONS such as "-r 1:1010-1030"), decoded to non-reference allele
## counts: samples x records, NaN where any allele is missing.
function G = gt_counts (file, options)
  [status, out] = system (sprintf ("bcftools query %s -f '[%%GT\\t]\\n' %s", options, file));
  if (status != 0)
    error ("gt_counts: bcftools query failed:\n%s", out);
  endif
  lines = strsplit (out, "\n");
  lines = lines(! cellfun (@isempty, lines));
  if (isempty (lines))
    G = zeros (0, 0);
    return;
  endif
  cells = regexp (regexprep (lines, '\t$', ""), '\t', "split");
  calls = vertcat (cells{:})';
  G = cellfun (@count_of, calls);
endfunction

function c = count_of (call)
  alleles = regexp (call, '[/|]', "split");
  if (any (strcmp (alleles, ".")))
    c = NaN;
  else
    c = sum (! strcmp (alleles, "0"));
  endif
endfunction
