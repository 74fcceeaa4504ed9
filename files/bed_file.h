// PLINK's binary genotype table: NAME.bed beside NAME.fam (one line per
// sample) and NAME.bim (one line per SNP). After three magic bytes
// 0x6c 0x1b 0x01 (SNP-major), each SNP is one block of ceil(nSample / 4)
// bytes; sample i's call is bits 2(i mod 4) and 2(i mod 4) + 1 of byte
// i / 4: 00 both alleles A1 (.bim column 5), 10 one of each, 11 both A2
// (column 6), 01 missing.
#pragma once

#include <cstdint>
#include <string>

#include "core/failure.h"
#include "files/bit_table.h"
#include "files/line_reader.h"

namespace snp::files {

struct bed_size {
    int32_t samples = 0;
    int32_t snps = 0;
    int64_t block = 0;  // bytes per SNP
};

// NAME.ext for a name NAME.bed (any last extension replaced; one is added
// to a name without).
std::string companion_name(const char* bed, const char* ext);

// Lines of a text file, a last line without newline included; raises the
// code given when it cannot be opened, too_large past 2^31 - 1 lines.
int32_t count_lines(const char* path, failure cannot_open);

// The magic bytes of an open file: no_bed_magic, bed_sample_major or
// bed_is_pgen unless they are a SNP-major .bed's.
void check_bed_magic(std::FILE* file);

// An open .bed with its counts checked against its size.
struct bed_file {
    file_handle file;
    file_stamp before;
    bed_size size;
};

// Opens and checks in this order: the .bed (cannot_open), its magic, the
// .fam (fam_missing), the .bim (bim_missing), the size (bed_size_mismatch).
bed_file open_bed(const char* path);

enum class counted_allele { a1, a2 };

// 1-based index values as 0-based rows below bound: raises not_whole for a
// value with a fraction, out_of_range for one outside 1 .. bound (NaN, Inf).
void zero_based_indices(const double* values, int32_t count, int32_t bound, failure not_whole,
                        failure out_of_range, int32_t* out);

// out (nR x nC, column-major) = the counts of the allele chosen at the
// 0-based samples rows and SNPs cols, NaN for a missing call. Reads only
// the wanted SNP blocks, each once per run of equal neighbours, into one
// block of scratch; a block cut short or a file changed meanwhile raises
// file_changed.
void read_bed_slice(bed_file& bed, const int32_t* rows, int32_t nR, const int32_t* cols, int32_t nC,
                    counted_allele allele, double* out);

}  // namespace snp::files
