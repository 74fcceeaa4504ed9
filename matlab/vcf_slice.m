%VCF_SLICE  Samples and records of a VCF or BCF file as allele counts.
%
%   [G, NAMES] = VCF_SLICE(FILE, SAMPLES, RECORDS) reads the VCF, bgzipped
%   VCF (.vcf.gz) or BCF file FILE through htslib and returns the
%   numel(SAMPLES) x (number of records) double matrix whose element (k, m)
%   is the count of non-reference alleles in the GT call of sample
%   SAMPLES(k) at the m-th chosen record: 0, 1 or 2 for a diploid call, 0
%   or 1 for a haploid one, NaN where any allele of the call is missing
%   (./., ./1, .). NAMES is a 1 x numel(SAMPLES) cell array of the chosen
%   samples' names.
%
%   SAMPLES: a real double array of any shape, 1-based positions in the
%   header's sample list, whole numbers, in any order and with repeats.
%
%   RECORDS is either a real double array of 1-based record numbers in
%   file order (whole numbers, any order, repeats allowed; the file is
%   read once and reading stops after the last wanted record), or a region
%   text 'chr', 'chr:beg' or 'chr:beg-end' (1-based, inclusive), giving
%   every record that overlaps it, in file order. A region needs the
%   file's index where the format has one: .tbi or .csi beside a .vcf.gz
%   (tabix -p vcf), .csi beside a BCF (bcftools index); a plain .vcf is
%   scanned.
%
%   [G, NAMES] = VCF_SLICE(FILE, SAMPLES, RECORDS, FIELD) with FIELD 'DS'
%   reads the DS (dosage) field instead, as a double of its stored float
%   (values need not be whole; NaN where missing); 'GT' is the default.
%
%   Only biallelic records are read: a record with two or more ALT
%   alleles is refused with its place named (split such records first,
%   bcftools norm -m-).
%
%   Errors (message, identifier):
%     "vcf_slice takes three or four inputs"  vcf_slice:wrongInputCount
%     "vcf_slice gives at most two outputs"   vcf_slice:tooManyOutputs
%     "file name is not a character array"  vcf_slice:fileNameNotChar
%     "file name contains a NUL character"  vcf_slice:fileNameNul
%     "Index is not a real double array"    vcf_slice:notRealDouble
%     "region contains a NUL character"     vcf_slice:regionNul
%     "the fourth input must be 'GT' or 'DS'"  vcf_slice:badField
%     "vcf_slice was built without htslib (install libhts-dev and rebuild)"
%                                           vcf_slice:noHtslib
%     "cannot open file"                    vcf_slice:cannotOpen
%     "not a readable VCF or BCF file"      vcf_slice:notVcf
%         not VCF/BCF, a broken header or record
%     "sample index is not a whole number"  vcf_slice:sampleIndexNotWhole
%     "sample index out of range"           vcf_slice:sampleIndexOutOfRange
%     "record index is not a whole number"  vcf_slice:recordIndexNotWhole
%     "record index out of range"           vcf_slice:recordIndexOutOfRange
%         below 1, or beyond the last record (found at the end of the file)
%     "a region needs the file's index (.tbi or .csi for .vcf.gz, ..."
%                                           vcf_slice:noIndex
%     "region not understood or its sequence not in the file"
%                                           vcf_slice:regionNotFound
%     "multi-allelic record (split it with bcftools norm -m-)"
%                                           vcf_slice:multiAllelic
%     "record has no GT field"              vcf_slice:noGt
%     "record has no DS field"              vcf_slice:noDs
%         these three followed by ": " and the record's CHROM:POS
%     "2^31 or more indices or result elements"  vcf_slice:tooLarge
%
%   Example (a VCF of 3 samples and 2 records):
%     f = [tempname() '.vcf'];
%     fid = fopen(f, 'w');
%     fprintf(fid, '##fileformat=VCFv4.2\n##contig=<ID=1>\n');
%     fprintf(fid, '##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">\n');
%     fprintf(fid, '#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tann\tbob\tcy\n');
%     fprintf(fid, '1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t./.\n');
%     fprintf(fid, '1\t200\trs2\tC\tT\t.\t.\t.\tGT\t0|0\t1|0\t0/1\n');
%     fclose(fid);
%     [G, names] = vcf_slice(f, [3 1], 1:2);
%     disp(G); disp(strjoin(names, ' '))
%     disp(vcf_slice(f, 2, '1:150-250'))
%     delete(f);
%   prints:
%     NaN     1
%     1     0
%     cy ann
%     1
%
%   See also BED_SLICE, BED_INFO.

%!test
%! f = [tempname() ".vcf"];
%! fid = fopen (f, "w");
%! fprintf (fid, "##fileformat=VCFv4.2\n##contig=<ID=1>\n");
%! fprintf (fid, "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n");
%! fprintf (fid, "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tann\tbob\tcy\n");
%! fprintf (fid, "1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t./.\n");
%! fprintf (fid, "1\t200\trs2\tC\tT\t.\t.\t.\tGT\t0|0\t1|0\t0/1\n");
%! fclose (fid);
%! unwind_protect
%!   [G, names] = vcf_slice (f, [3 1], 1:2);
%!   assert (G, [NaN 1; 1 0]);
%!   assert (names, {"cy", "ann"});
%!   assert (vcf_slice (f, 2, "1:150-250"), 1);
%!   assert (vcf_slice (f, 1:3, [2 1 2]), [0 1 0; 1 2 1; 1 NaN 1]);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
%!demo
%! % Non-reference allele counts of a small VCF; NaN where a call is missing.
%! f = [tempname() ".vcf"];
%! fid = fopen (f, "w");
%! fprintf (fid, "##fileformat=VCFv4.2\n##contig=<ID=1>\n");
%! fprintf (fid, "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n");
%! fprintf (fid, "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tann\tbob\tcy\n");
%! fprintf (fid, "1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t./.\n");
%! fprintf (fid, "1\t200\trs2\tC\tT\t.\t.\t.\tGT\t0|0\t1|0\t0/1\n");
%! fclose (fid);
%! [G, names] = vcf_slice (f, 1:3, 1:2)
%! delete (f);
