## bed_slice and vcf_slice on a study simulated by plink1.9 --dummy (2,000
## samples x 10,000 SNPs, 2 % missing), against, in this run: a vectorised
## Octave .bed decoder of the kind users write (fread + a 256-entry lookup
## table), the text path (text_slice of the plink --recode A export), and
## bcftools query piped into Octave with a vectorised decode. Reports time,
## cells per second, the ratio peer/ours and peak memory.
mex_dir = fileparts (which ("bed_slice"));
n = 2000;  m = 10000;
d = tempname ();  mkdir (d);
unwind_protect
  s = @(x) fullfile (d, x);
  system (sprintf ("plink1.9 --dummy %d %d 0.02 acgt --seed 1 --make-bed --out %s > /dev/null 2>&1", n, m, s("raw")));
  system (sprintf ("awk 'BEGIN{OFS=\"\\t\"}{$4=1000+NR; print}' %s > %s", s("raw.bim"), s("d.bim")));
  copyfile (s("raw.bed"), s("d.bed"));  copyfile (s("raw.fam"), s("d.fam"));
  system (sprintf ("plink1.9 --bfile %s --recode A --out %s > /dev/null 2>&1", s("d"), s("d")));
  system (sprintf ("plink1.9 --bfile %s --recode vcf-iid --out %s > /dev/null 2>&1", s("d"), s("d")));
  system (sprintf ("bcftools view -Ob -o %s %s", s("d.bcf"), s("d.vcf")));
  bed = s("d.bed");  raw = s("d.raw");
  printf ("\nbed_slice, %d samples x %d SNPs (.bed %.1f MB, .raw %.1f MB; ratio = peer time / ours)\n", ...
          n, m, stat (bed).size / 1e6, stat (raw).size / 1e6);
  bench_row ();
  cells = n * m;
  G = bed_slice (bed, 1:n, 1:m);
  if (! isequaln (G, octave_bed_decode (bed, n, m, 1:m)))
    error ("genotype_files_bench: bed_slice differs from the Octave decoder");
  endif
  T = text_slice (raw, 2:n+1, 7:m+6);
  if (! isequal (T(! isnan (G)), G(! isnan (G))))
    error ("genotype_files_bench: bed_slice differs from the .raw");
  endif
  clear G T;
  t = bench_time (@() bed_slice (bed, 1:n, 1:m), 2);
  t_oct = bench_time (@() octave_bed_decode (bed, n, m, 1:m), 2);
  t_txt = bench_time (@() text_slice (raw, 2:n+1, 7:m+6), 1);
  bench_row ("every cell", t, t_oct, "Octave fread + lookup", cells, "cells");
  bench_row ("every cell", t, t_txt, "text_slice of the .raw", cells, "cells");
  ## What a result of this size costs by itself (the MEX form makes it
  ## twice: Octave 7 copies every result a MEX module returns).
  t_ones = bench_time (@() ones (n, m), 1);
  bench_row ("every cell", t, t_ones, "Octave ones(n, m) alone", cells, "cells");
  rand ("seed", 4);
  pick = sort (randperm (m, 100));
  t = bench_time (@() bed_slice (bed, 1:n, pick), 1);
  t_oct = bench_time (@() octave_bed_decode (bed, n, m, pick), 1);
  t_txt = bench_time (@() text_slice (raw, 2:n+1, pick + 6), 1);
  bench_row ("100 scattered SNPs", t, t_oct, "Octave fseek/fread + lookup", n * 100, "cells");
  bench_row ("100 scattered SNPs", t, t_txt, "text_slice of the .raw", n * 100, "cells");

  ## The same reader through the Python module, whose results are not copied.
  py_dir = fullfile (mex_dir, "..", "python");
  script = fullfile (fileparts (mfilename ("fullpath")), "genotype_files_python.py");
  if (exist (fullfile (py_dir, "snp_kernels"), "dir"))
    system (sprintf ("PYTHONPATH='%s' /usr/bin/python3 '%s' '%s' %d %d", py_dir, script, bed, n, m));
  else
    printf ("(no Python module in %s: Python rows skipped)\n", py_dir);
  endif

  ours_peak = peak_memory (mex_dir, sprintf ("G = bed_slice ('%s', 1:%d, 1:%d)", bed, n, m));
  here = fileparts (mfilename ("fullpath"));
  oct_peak = peak_memory (mex_dir, sprintf ("G = octave_bed_decode ('%s', %d, %d, 1:%d)", bed, n, m, m), ...
                          sprintf ("addpath ('%s');", here));
  printf ("peak memory, every cell: ours %.1f MB (result %.1f MB, one SNP block %d bytes), Octave decoder %.1f MB\n", ...
          ours_peak / 1024, 8 * cells / 2^20, ceil (n / 4), oct_peak / 1024);

  printf ("\nvcf_slice, the same calls as VCF (%.1f MB) and BCF (%.1f MB)\n", stat (s("d.vcf")).size / 1e6, ...
          stat (s("d.bcf")).size / 1e6);
  bench_row ();
  for f = {s("d.vcf"), s("d.bcf")}
    V = vcf_slice (f{1}, 1:n, 1:m);
    if (! isequaln (V, bcftools_decode (f{1}, n, m)))
      error ("genotype_files_bench: vcf_slice differs from bcftools query");
    endif
    clear V;
    t = bench_time (@() vcf_slice (f{1}, 1:n, 1:m), 1);
    t_bcf = bench_time (@() bcftools_decode (f{1}, n, m), 1);
    bench_row (["every cell, " f{1}(end-2:end)], t, t_bcf, "bcftools query | Octave", cells, "cells");
  endfor
unwind_protect_cleanup
  confirm_recursive_rmdir (false);
  rmdir (d, "s");
end_unwind_protect
