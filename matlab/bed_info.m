%BED_INFO  Sample and SNP counts of a PLINK .bed genotype file.
%
%   [NSAMPLE, NSNP] = BED_INFO(BED) checks the PLINK binary genotype file
%   BED (NAME.bed) and returns its number of samples, the line count of
%   NAME.fam beside it, and its number of SNPs, the line count of NAME.bim.
%   BED_SLICE reads its genotypes.
%
%   Checks, in this order: the magic bytes 0x6c 0x1b 0x01 (a SNP-major
%   .bed, the form plink1.9 and plink2 --make-bed write); the .fam and the
%   .bim beside it; the size, exactly 3 + NSNP * ceil(NSAMPLE / 4) bytes.
%   The sample-major form (0x6c 0x1b 0x00), files without the magic bytes
%   and PLINK 2 .pgen files are refused, each with its own message.
%
%   BED is a name as Octave's own file functions take it (a leading ~ is
%   the home folder); the companions are the name with its last extension
%   replaced by .fam and .bim.
%
%   Errors (message, identifier):
%     "bed_info takes one input"            bed_info:wrongInputCount
%     "bed_info gives at most two outputs"  bed_info:tooManyOutputs
%     "file name is not a character array"  bed_info:fileNameNotChar
%     "file name contains a NUL character"  bed_info:fileNameNul
%     "cannot open .bed file"               bed_info:cannotOpen
%         missing, unreadable, or not a regular file
%     "not a PLINK .bed file: no magic bytes 0x6c 0x1b"
%                                           bed_info:noBedMagic
%     "sample-major .bed file (magic 0x6c 0x1b 0x00): only SNP-major ..."
%                                           bed_info:sampleMajor
%         (the full message ends "files are read; convert with plink
%         --make-bed")
%     "PLINK 2 .pgen file, not a .bed: convert with plink2 --make-bed"
%                                           bed_info:pgenFile
%     "cannot open the .fam file beside the .bed"
%                                           bed_info:famMissing
%     "cannot open the .bim file beside the .bed"
%                                           bed_info:bimMissing
%     "file size is not 3 + nSnp * ceil(nSample / 4) for the .fam and ..."
%                                           bed_info:sizeMismatch
%     "2^31 or more samples, SNPs, indices or result elements"
%                                           bed_info:tooLarge
%     "cannot read file"                    bed_info:readError
%
%   Example (a .bed of 3 samples and 2 SNPs, written byte by byte):
%     f = tempname();
%     fid = fopen([f '.bed'], 'w'); fwrite(fid, [108 27 1 24 47]); fclose(fid);
%     fid = fopen([f '.fam'], 'w'); fprintf(fid, 'f%d i%d 0 0 0 -9\n', [1 1 2 2 3 3]); fclose(fid);
%     fid = fopen([f '.bim'], 'w'); fprintf(fid, '1\tsnp%d\t0\t%d\tG\tA\n', [1 100 2 200]); fclose(fid);
%     [nSample, nSnp] = bed_info([f '.bed']);
%     printf('%d samples, %d SNPs\n', nSample, nSnp)
%     delete([f '.bed'], [f '.fam'], [f '.bim']);
%   prints:
%     3 samples, 2 SNPs
%
%   See also BED_SLICE, VCF_SLICE.

%!test
%! f = tempname ();
%! fid = fopen ([f ".bed"], "w"); fwrite (fid, [108 27 1 24 47]); fclose (fid);
%! fid = fopen ([f ".fam"], "w"); fprintf (fid, "f%d i%d 0 0 0 -9\n", [1 1 2 2 3 3]); fclose (fid);
%! fid = fopen ([f ".bim"], "w"); fprintf (fid, "1\tsnp%d\t0\t%d\tG\tA\n", [1 100 2 200]); fclose (fid);
%! unwind_protect
%!   [nSample, nSnp] = bed_info ([f ".bed"]);
%!   assert ([nSample, nSnp], [3, 2]);
%!   fid = fopen ([f ".bed"], "w"); fwrite (fid, [108 27 1 24]); fclose (fid);
%!   try
%!     bed_info ([f ".bed"]);
%!   catch err
%!     assert (err.identifier, "bed_info:sizeMismatch");
%!   end_try_catch
%! unwind_protect_cleanup
%!   delete ([f ".bed"], [f ".fam"], [f ".bim"]);
%! end_unwind_protect
%!error <cannot open .bed file> bed_info (tempname ())
%!demo
%! % A .bed of 3 samples and 2 SNPs, with its .fam and .bim.
%! f = tempname ();
%! fid = fopen ([f ".bed"], "w"); fwrite (fid, [108 27 1 24 47]); fclose (fid);
%! fid = fopen ([f ".fam"], "w"); fprintf (fid, "f%d i%d 0 0 0 -9\n", [1 1 2 2 3 3]); fclose (fid);
%! fid = fopen ([f ".bim"], "w"); fprintf (fid, "1\tsnp%d\t0\t%d\tG\tA\n", [1 100 2 200]); fclose (fid);
%! [nSample, nSnp] = bed_info ([f ".bed"])
%! delete ([f ".bed"], [f ".fam"], [f ".bim"]);
