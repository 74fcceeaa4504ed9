// [nSample, nSnp] = bed_info(BED): the sample and SNP counts of a PLINK .bed
// file (the line counts of the .fam and .bim beside it), after checking its
// magic bytes and its size.
#pragma once

#include "calls/inputs.h"
#include "files/bed_file.h"

namespace snp::calls {

// The .bed's own faults, shared with bed_slice.
#define SNP_BED_FILE_FAILURES                                                                          \
    {failure::not_char, "fileNameNotChar", "file name is not a character array"},                     \
    {failure::name_nul, "fileNameNul", "file name contains a NUL character"},                          \
    {failure::cannot_open, "cannotOpen", "cannot open .bed file", failure_kind::file},                 \
    {failure::no_bed_magic, "noBedMagic", "not a PLINK .bed file: no magic bytes 0x6c 0x1b",           \
     failure_kind::content},                                                                           \
    {failure::bed_sample_major, "sampleMajor",                                                         \
     "sample-major .bed file (magic 0x6c 0x1b 0x00): only SNP-major files are read; convert with plink --make-bed", \
     failure_kind::content},                                                                           \
    {failure::bed_is_pgen, "pgenFile", "PLINK 2 .pgen file, not a .bed: convert with plink2 --make-bed", \
     failure_kind::content},                                                                           \
    {failure::fam_missing, "famMissing", "cannot open the .fam file beside the .bed", failure_kind::file}, \
    {failure::bim_missing, "bimMissing", "cannot open the .bim file beside the .bed", failure_kind::file}, \
    {failure::bed_size_mismatch, "sizeMismatch",                                                       \
     "file size is not 3 + nSnp * ceil(nSample / 4) for the .fam and .bim line counts",               \
     failure_kind::content},                                                                           \
    {failure::too_large, "tooLarge", "2^31 or more samples, SNPs, indices or result elements"},         \
    {failure::read_error, "readError", "cannot read file", failure_kind::file}

struct bed_info {
    static constexpr const char* name = "bed_info";
    enum { IN_FILE };

    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "bed_info takes one input"},
        {failure::too_many_outputs, "tooManyOutputs", "bed_info gives at most two outputs"},
        SNP_BED_FILE_FAILURES,
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 1) raise(failure::wrong_input_count);
        if (v.outputs() > 2) raise(failure::too_many_outputs);
        const std::string file = file_name_input(v, IN_FILE, failure::not_char, failure::name_nul);
        files::bed_size size;
        v.compute([&] { size = files::open_bed(file.c_str()).size; });
        *v.create_doubles(0, 1, 1) = size.samples;
        if (v.outputs() < 2) return;
        *v.create_doubles(1, 1, 1) = size.snps;
    }
};

}  // namespace snp::calls
