%BED_SLICE  Chosen samples and SNPs of a PLINK .bed file as allele counts.
%
%   G = BED_SLICE(BED, ROWS, COLS) reads the PLINK binary genotype file BED
%   (NAME.bed beside NAME.fam and NAME.bim, checked as BED_INFO checks it)
%   and returns the numel(ROWS) x numel(COLS) double matrix whose element
%   (k, m) is the genotype of sample ROWS(k) (.fam line) at SNP COLS(m)
%   (.bim line): the count 0, 1 or 2 of the A1 allele (.bim column 5), as
%   plink1.9 --recode A writes it, and NaN for a missing call.
%
%   G = BED_SLICE(BED, ROWS, COLS, COUNT) chooses the counted allele:
%   COUNT 'A1' (the default) or 'A2' (.bim column 6; the allele plink2
%   --export A counts by default), giving 2 - G.
%
%   ROWS and COLS: real double arrays of any shape, read in column-major
%   order, 1-based, in any order and with repeats; every value must be a
%   whole number from 1 to the count of samples or SNPs. Empty ROWS or
%   COLS give an empty numel(ROWS) x numel(COLS) matrix (the file is still
%   checked).
%
%   Only the blocks of the wanted SNPs are read, by positioned reads; the
%   memory used is the result plus one SNP block per thread (large slices
%   are read by up to four threads; the environment variable SNP_THREADS
%   caps them, 1 for one). A file that changes or is cut short while it is
%   read is refused.
%
%   Errors (message, identifier):
%     "bed_slice takes three or four inputs"  bed_slice:wrongInputCount
%     "bed_slice gives one output"          bed_slice:tooManyOutputs
%     "file name is not a character array"  bed_slice:fileNameNotChar
%     "file name contains a NUL character"  bed_slice:fileNameNul
%     "Index is not a real double array"    bed_slice:notRealDouble
%     "COUNT must be 'A1' or 'A2'"          bed_slice:badCount
%     "cannot open .bed file"               bed_slice:cannotOpen
%     "not a PLINK .bed file: no magic bytes 0x6c 0x1b"
%                                           bed_slice:noBedMagic
%     "sample-major .bed file (magic 0x6c 0x1b 0x00): only SNP-major ..."
%                                           bed_slice:sampleMajor
%     "PLINK 2 .pgen file, not a .bed: convert with plink2 --make-bed"
%                                           bed_slice:pgenFile
%     "cannot open the .fam file beside the .bed"
%                                           bed_slice:famMissing
%     "cannot open the .bim file beside the .bed"
%                                           bed_slice:bimMissing
%     "file size is not 3 + nSnp * ceil(nSample / 4) for the .fam and ..."
%                                           bed_slice:sizeMismatch
%         (these as BED_INFO gives them)
%     "row index is not a whole number"     bed_slice:rowIndexNotWhole
%     "column index is not a whole number"  bed_slice:columnIndexNotWhole
%     "row index out of range"              bed_slice:rowIndexOutOfRange
%         below 1, above the .fam's line count, NaN or Inf
%     "column index out of range"           bed_slice:columnIndexOutOfRange
%         below 1, above the .bim's line count, NaN or Inf
%     "file changed while reading"          bed_slice:fileChanged
%     "2^31 or more samples, SNPs, indices or result elements"
%                                           bed_slice:tooLarge
%     "cannot read file"                    bed_slice:readError
%
%   Example (a .bed of 3 samples and 2 SNPs, written byte by byte):
%     f = tempname();
%     fid = fopen([f '.bed'], 'w'); fwrite(fid, [108 27 1 24 47]); fclose(fid);
%     fid = fopen([f '.fam'], 'w'); fprintf(fid, 'f%d i%d 0 0 0 -9\n', [1 1 2 2 3 3]); fclose(fid);
%     fid = fopen([f '.bim'], 'w'); fprintf(fid, '1\tsnp%d\t0\t%d\tG\tA\n', [1 100 2 200]); fclose(fid);
%     disp(bed_slice([f '.bed'], 1:3, 1:2))
%     disp(bed_slice([f '.bed'], [3 1 3], 2, 'A2'))
%     delete([f '.bed'], [f '.fam'], [f '.bim']);
%   prints:
%     2     0
%     1     0
%     NaN     1
%     1
%     2
%     1
%
%   Recipe (missing genotypes, from a .bed to a placement): read the
%   individual's row, give each missing call the value 0 and its SNP the
%   weight 0, so that it adds exactly nothing, then place the individual:
%   here the best of a grid of candidate places by ALLELE_COST.
%     f = tempname();                 % 1 sample, 3 SNPs: 2, missing, 1
%     fid = fopen([f '.bed'], 'w'); fwrite(fid, [108 27 1 0 1 2]); fclose(fid);
%     fid = fopen([f '.fam'], 'w'); fprintf(fid, 'f1 i1 0 0 0 -9\n'); fclose(fid);
%     fid = fopen([f '.bim'], 'w'); fprintf(fid, '1\tsnp%d\t0\t%d\tG\tA\n', [1 1 2 2 3 3]); fclose(fid);
%     g = bed_slice([f '.bed'], 1, 1:3);
%     miss = isnan(g);  g(miss) = 0;  W = double(~miss);
%     coef = struct('A', [1 -0.5; 0.3 2; -1 0.7], 'B', [0.1; -0.2; 0.4]);
%     P = struct('nSnp',3,'nDim',2,'nPaternal',1,'nMaternal',1,'isSame',1);
%     [gx, gy] = meshgrid(-2:0.5:2);  cost = zeros(size(gx));
%     for k = 1:numel(gx), cost(k) = allele_cost([gx(k); gy(k)], g, coef, W, P); end
%     [~, best] = min(cost(:));
%     fprintf('missing %d, place (%g, %g)\n', find(miss), gx(best), gy(best))
%     delete([f '.bed'], [f '.fam'], [f '.bim']);
%   prints:
%     missing 2, place (2, 1.5)
%
%   See also BED_INFO, VCF_SLICE, ALLELE_COST, TEXT_SLICE.

%!test
%! f = tempname ();
%! fid = fopen ([f ".bed"], "w"); fwrite (fid, [108 27 1 24 47]); fclose (fid);
%! fid = fopen ([f ".fam"], "w"); fprintf (fid, "f%d i%d 0 0 0 -9\n", [1 1 2 2 3 3]); fclose (fid);
%! fid = fopen ([f ".bim"], "w"); fprintf (fid, "1\tsnp%d\t0\t%d\tG\tA\n", [1 100 2 200]); fclose (fid);
%! unwind_protect
%!   assert (bed_slice ([f ".bed"], 1:3, 1:2), [2 0; 1 0; NaN 1]);
%!   assert (bed_slice ([f ".bed"], [3 1 3], 2, "A2"), [1; 2; 1]);
%!   assert (size (bed_slice ([f ".bed"], [], 1:2)), [0 2]);
%!   fail (sprintf ("bed_slice ('%s.bed', 4, 1)", f), "row index out of range");
%!   fail (sprintf ("bed_slice ('%s.bed', 1, 1.5)", f), "column index is not a whole number");
%! unwind_protect_cleanup
%!   delete ([f ".bed"], [f ".fam"], [f ".bim"]);
%! end_unwind_protect
%!demo
%! % Allele counts of a .bed of 3 samples and 2 SNPs: A1 by default, then A2.
%! f = tempname ();
%! fid = fopen ([f ".bed"], "w"); fwrite (fid, [108 27 1 24 47]); fclose (fid);
%! fid = fopen ([f ".fam"], "w"); fprintf (fid, "f%d i%d 0 0 0 -9\n", [1 1 2 2 3 3]); fclose (fid);
%! fid = fopen ([f ".bim"], "w"); fprintf (fid, "1\tsnp%d\t0\t%d\tG\tA\n", [1 100 2 200]); fclose (fid);
%! G = bed_slice ([f ".bed"], 1:3, 1:2)
%! G2 = bed_slice ([f ".bed"], 1:3, 1:2, "A2")
%! delete ([f ".bed"], [f ".fam"], [f ".bim"]);
