## bed_info, bed_slice and vcf_slice in the real host, against the field's
## own tools: a study simulated by plink1.9 --dummy, read cell by cell as
## plink1.9 --recode A (A1), plink2 --export A (A2) and bcftools query (the
## VCF, .vcf.gz and BCF forms of the same calls) give it.

%!shared S, keep, hts
%! [folder, keep] = scratch_folder ();
%! S = genotype_study (folder, 61, 200);
%! ## A build without htslib has a vcf_slice that refuses every call.
%! try
%!   vcf_slice (S.vcf, 1, 1);
%!   hts = true;
%! catch err
%!   hts = ! strcmp (err.identifier, "vcf_slice:noHtslib");
%! end_try_catch

## Counts, and every cell of both counted alleles (61 samples: the last
## byte of each SNP block is part padding).
%!test
%! [n, m] = bed_info (S.bed);
%! assert ([n, m], [61, 200]);
%! assert (bed_slice (S.bed, 1:61, 1:200), S.A1);
%! assert (bed_slice (S.bed, 1:61, 1:200, 'A1'), S.A1);
%! assert (bed_slice (S.bed, 1:61, 1:200, 'A2'), S.A2);
%! assert (nnz (isnan (S.A1)) > 100);

## Scattered, repeated and decreasing indices, any shape of index array,
## and blocks that start inside a byte.
%!test
%! rand ("seed", 3);
%! picks = {{[5 3 5 61], [200 1 1 7]}, {transpose(61:-1:1), 1:200}, {[2 3 4 5], [9 8]}};
%! picks(end+1:end+2) = {{reshape([1 4 2 9 9 60], 2, 3), [3; 3; 100]}, {ceil(61 * rand(1, 40)), ceil(200 * rand(1, 100))}};
%! for k = 1:numel (picks)
%!   [r, c] = picks{k}{:};
%!   assert (isequaln (bed_slice (S.bed, r, c), S.A1(r(:), c(:))), sprintf ("pick %d", k));
%!   assert (isequaln (bed_slice (S.bed, r, c, 'A2'), S.A2(r(:), c(:))), sprintf ("pick %d A2", k));
%! endfor
%! assert (size (bed_slice (S.bed, [], 1:3)), [0 3]);
%! assert (size (bed_slice (S.bed, 1:2, zeros (1, 0))), [2 0]);

## Index faults: one message and identifier each.
%!test
%! faults = {{0, 1, "rowIndexOutOfRange", "row index out of range"},
%!           {62, 1, "rowIndexOutOfRange", "row index out of range"},
%!           {NaN, 1, "rowIndexOutOfRange", "row index out of range"},
%!           {2.5, 1, "rowIndexNotWhole", "row index is not a whole number"},
%!           {1, 201, "columnIndexOutOfRange", "column index out of range"},
%!           {1, -Inf, "columnIndexOutOfRange", "column index out of range"},
%!           {1, [1 1.25], "columnIndexNotWhole", "column index is not a whole number"},
%!           {int32(1), 1, "notRealDouble", "Index is not a real double array"}};
%! for k = 1:numel (faults)
%!   [r, c, id, msg] = faults{k}{:};
%!   check_module_error ("bed_slice", ["bed_slice:" id], msg, 1, S.bed, r, c);
%! endfor
%! check_module_error ("bed_slice", "bed_slice:badCount", "COUNT must be 'A1' or 'A2'", 1, S.bed, 1, 1, 'a1');

## Broken and foreign files, each refused by both modules with its own
## message: wrong magic, sample-major, no magic at all, a PLINK 2 .pgen, a
## file cut short or grown, a missing .fam or .bim.
%!test
%! [folder, cleanup] = scratch_folder ();
%! bytes = fread (fopen (S.bed), Inf, "uint8=>uint8")';  fclose ("all");
%! system (sprintf ("plink2 --bfile %s --make-pgen --out %s > /dev/null 2>&1", S.bed(1:end-4), fullfile (folder, "p")));
%! cases = {{[bytes(1) 0x1c bytes(3:end)], "noBedMagic", "no magic bytes 0x6c 0x1b"},
%!          {[bytes(1:2) 0 bytes(4:end)], "sampleMajor", "sample-major .bed file"},
%!          {bytes(1:2), "noBedMagic", "no magic bytes"},
%!          {bytes(1:end-1), "sizeMismatch", "file size is not 3 + nSnp * ceil(nSample / 4)"},
%!          {[bytes 0], "sizeMismatch", "file size is not 3 + nSnp * ceil(nSample / 4)"},
%!          {"pgen", "pgenFile", "PLINK 2 .pgen file, not a .bed"},
%!          {"nofam", "famMissing", "cannot open the .fam file beside the .bed"},
%!          {"nobim", "bimMissing", "cannot open the .bim file beside the .bed"},
%!          {"nobed", "cannotOpen", "cannot open .bed file"}};
%! for k = 1:numel (cases)
%!   [content, id, msg] = cases{k}{:};
%!   stem = fullfile (folder, sprintf ("c%d", k));
%!   copyfile ([S.bed(1:end-4) ".fam"], [stem ".fam"]);
%!   copyfile ([S.bed(1:end-4) ".bim"], [stem ".bim"]);
%!   name = [stem ".bed"];
%!   if (ischar (content))
%!     switch (content)
%!       case "pgen", name = fullfile (folder, "p.pgen");
%!       case "nofam", copyfile (S.bed, name); delete ([stem ".fam"]);
%!       case "nobim", copyfile (S.bed, name); delete ([stem ".bim"]);
%!     endswitch
%!   else
%!     fid = fopen (name, "w"); fwrite (fid, content); fclose (fid);
%!   endif
%!   check_module_error ("bed_info", ["bed_info:" id], msg, 2, name);
%!   check_module_error ("bed_slice", ["bed_slice:" id], msg, 1, name, 1, 1);
%! endfor

## The VCF forms of the same calls: plain, bgzipped and BCF read alike, and
## as bcftools query decodes them; the VCF's ALT allele is the .bed's A1.
%!test
%! if (! hts), printf ("skipped: vcf_slice built without htslib\n"); return; endif
%! for f = {S.vcf, S.vcfgz, S.bcf}
%!   [G, names] = vcf_slice (f{1}, 1:61, 1:200);
%!   assert (G, S.GT);
%!   assert (names, S.names);
%! endfor
%! assert (S.GT, S.A1);
%! r = [7 7 1 61];  c = [200 3 3 150 1];
%! [G, names] = vcf_slice (S.bcf, r, c);
%! assert (G, S.GT(r, c));
%! assert (names, S.names(r));
%! assert (size (vcf_slice (S.vcf, [], 1:4)), [0 4]);
%! assert (size (vcf_slice (S.vcf, 1:3, [])), [3 0]);

## Regions: the indexed forms through their index, the plain VCF scanned,
## all as bcftools query -r gives them; an empty region, an unknown
## sequence, a missing index.
%!test
%! if (! hts), printf ("skipped: vcf_slice built without htslib\n"); return; endif
%! for region = {"1:1010-1030", "1", "1:1200", "1:5000-6000"}
%!   want = gt_counts (S.vcfgz, ["-r " region{1}]);
%!   for f = {S.vcf, S.vcfgz, S.bcf}
%!     G = vcf_slice (f{1}, 1:61, region{1});
%!     if (isempty (want))
%!       assert (size (G), [61 0]);
%!     else
%!       assert (isequaln (G, want), [f{1} " " region{1}]);
%!     endif
%!   endfor
%! endfor
%! check_module_error ("vcf_slice", "vcf_slice:regionNotFound", "region not understood", 1, S.bcf, 1, "chr9:1-5");
%! [folder, cleanup] = scratch_folder ();
%! copyfile (S.vcfgz, folder);  copyfile (S.bcf, folder);
%! for f = {"d.vcf.gz", "d.bcf"}
%!   check_module_error ("vcf_slice", "vcf_slice:noIndex", "a region needs the file's index", 1, ...
%!                       fullfile (folder, f{1}), 1, "1:1000-2000");
%! endfor

## Calls the simulation does not make: haploid and half-missing calls,
## phased calls, a record with no ALT, dosages; a multi-allelic record is
## refused with its place named, a record without GT too.
%!test
%! if (! hts), printf ("skipped: vcf_slice built without htslib\n"); return; endif
%! [folder, cleanup] = scratch_folder ();
%! f = fullfile (folder, "h.vcf");
%! fid = fopen (f, "w");
%! fprintf (fid, "##fileformat=VCFv4.2\n##contig=<ID=X>\n");
%! fprintf (fid, "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n");
%! fprintf (fid, "##FORMAT=<ID=DS,Number=A,Type=Float,Description=\"Dosage\">\n");
%! fprintf (fid, "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\ts4\n");
%! fprintf (fid, "X\t10\t.\tA\tG\t.\t.\t.\tGT:DS\t0:0.25\t1:1\t.:.\t0/1:1.5\n");
%! fprintf (fid, "X\t20\t.\tC\tT\t.\t.\t.\tGT:DS\t./1:0\t1|1:2\t0|1:0.75\t1/0:1.125\n");
%! fprintf (fid, "X\t30\t.\tG\t.\t.\t.\t.\tGT:DS\t0/0:0\t0:0\t./.:.\t0/0:0\n");
%! fclose (fid);
%! system (sprintf ("bcftools view -Ob -o %s.bcf %s && bcftools index %s.bcf", f, f, f));
%! for g = {f, [f ".bcf"]}
%!   G = vcf_slice (g{1}, 1:4, 1:3);
%!   assert (G, [0 NaN 0; 1 2 0; NaN 1 NaN; 1 1 0]);
%!   assert (G, gt_counts (g{1}, ""));
%!   [status, out] = system (sprintf ("bcftools query -f '[%%DS\\t]\\n' %s", g{1}));
%!   D = str2double (regexp (strtrim (out), '\s+', "split"));
%!   assert (vcf_slice (g{1}, 1:4, 1:3, 'DS'), reshape (D, 4, 3));
%!   assert (vcf_slice (g{1}, [4 1], "X:15-25", 'DS'), [1.125; 0]);
%! endfor
%! m = fullfile (folder, "m.vcf");
%! fid = fopen (m, "w");
%! fprintf (fid, "##fileformat=VCFv4.2\n##contig=<ID=1>\n");
%! fprintf (fid, "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n");
%! fprintf (fid, "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\n");
%! fprintf (fid, "1\t100\t.\tA\tG\t.\t.\t.\tGT\t0/1\n1\t2345\t.\tA\tC,G\t.\t.\t.\tGT\t1/2\n");
%! fprintf (fid, "1\t3000\t.\tA\tC\t.\t.\t.\t.\t.\n");
%! fclose (fid);
%! assert (vcf_slice (m, 1, 1), 1);
%! check_module_error ("vcf_slice", "vcf_slice:multiAllelic", "multi-allelic record (split it with bcftools norm -m-): 1:2345", 1, m, 1, 1:2);
%! check_module_error ("vcf_slice", "vcf_slice:multiAllelic", ": 1:2345", 1, m, 1, "1");
%! check_module_error ("vcf_slice", "vcf_slice:noGt", "record has no GT field: 1:3000", 1, m, 1, 3);
%! check_module_error ("vcf_slice", "vcf_slice:noDs", "record has no DS field: 1:100", 1, m, 1, 1, 'DS');
%! check_module_error ("vcf_slice", "vcf_slice:recordIndexOutOfRange", "record index out of range", 1, m, 1, 4);
%! check_module_error ("vcf_slice", "vcf_slice:sampleIndexOutOfRange", "sample index out of range", 1, m, 2, 1);
%! check_module_error ("vcf_slice", "vcf_slice:notVcf", "not a readable VCF or BCF file", 1, [S.bed(1:end-4) ".bim"], 1, 1);
%! check_module_error ("vcf_slice", "vcf_slice:notVcf", "not a readable VCF or BCF file", 1, S.bed, 1, 1);
