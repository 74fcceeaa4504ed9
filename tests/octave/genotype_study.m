## S = genotype_study (FOLDER, NSAMPLE, NSNP)
## A simulated study written by the field's own tools into FOLDER: plink1.9
## --dummy (2 % missing calls) as d.bed/.bim/.fam (positions 1001...), its
## exports as the oracles (plink1.9 --recode A counts A1, plink2 --export A
## counts A2), and the same calls as VCF, bgzipped VCF with its tabix index
## and BCF with its CSI index (plink1.9, bgzip, tabix, bcftools). S holds
## the file names and the oracles' matrices: A1, A2 (nSample x nSnp), GT
## (the VCF's non-reference counts, nSample x nSnp, from bcftools query)
## and names (bcftools query -l).
function S = genotype_study (folder, nSample, nSnp)
  p = @(name) fullfile (folder, name);
  run (sprintf ("plink1.9 --dummy %d %d 0.02 acgt --seed 7 --make-bed --out %s", nSample, nSnp, p("raw")));
  ## VCF positions start at 1.
  run (sprintf ("awk 'BEGIN{OFS=\"\\t\"}{$4=1000+NR; print}' %s > %s", p("raw.bim"), p("d.bim")));
  copyfile (p("raw.bed"), p("d.bed"));
  copyfile (p("raw.fam"), p("d.fam"));
  run (sprintf ("plink1.9 --bfile %s --recode A --out %s", p("d"), p("a1")));
  run (sprintf ("plink2 --bfile %s --export A --out %s", p("d"), p("a2")));
  run (sprintf ("plink1.9 --bfile %s --recode vcf-iid --out %s", p("d"), p("d")));
  run (sprintf ("bgzip -c %s > %s && tabix -p vcf %s", p("d.vcf"), p("d.vcf.gz"), p("d.vcf.gz")));
  run (sprintf ("bcftools view -Ob -o %s %s && bcftools index %s", p("d.bcf"), p("d.vcf.gz"), p("d.bcf")));
  S.bed = p("d.bed");
  S.vcf = p("d.vcf");
  S.vcfgz = p("d.vcf.gz");
  S.bcf = p("d.bcf");
  S.folder = folder;
  S.A1 = read_raw (p("a1.raw"));
  S.A2 = read_raw (p("a2.raw"));
  S.GT = gt_counts (p("d.vcf.gz"), "");
  [~, out] = system (sprintf ("bcftools query -l %s", p("d.vcf")));
  S.names = strsplit (strtrim (out), "\n");
endfunction

function run (command)
  [status, out] = system ([command " 2>&1"]);
  if (status != 0)
    error ("genotype_study: %s failed:\n%s", command, out);
  endif
endfunction

## A --recode A / --export A table: six identifier columns, NA for missing.
function X = read_raw (file)
  lines = strsplit (strtrim (fileread (file)), "\n");
  cells = regexp (lines(2:end), '\s+', "split");
  X = str2double (vertcat (cells{:})(:, 7:end));
  X(isnan (X)) = NaN;   # str2double gives Octave's NA for "NA"
endfunction
