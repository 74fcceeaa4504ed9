// Genotypes of a VCF, bgzipped VCF or BCF file, read through htslib: per
// record, for each chosen sample, the count of non-reference alleles of its
// GT call (a haploid call counts 0 or 1; NaN where any allele is missing),
// or its DS dosage. Only biallelic records are read: a record with two or
// more alternative alleles is refused with its place named.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace snp::files {

enum class vcf_field { gt, ds };

// Whether this build reads VCF/BCF at all (false without htslib).
bool vcf_supported();

class vcf_reader {
public:
    // Opens a regular file and reads its header: cannot_open, vcf_unreadable
    // (not a VCF/BCF, or a broken header); no_htslib in a build without it.
    explicit vcf_reader(const char* path);
    ~vcf_reader();
    vcf_reader(const vcf_reader&) = delete;
    vcf_reader& operator=(const vcf_reader&) = delete;

    int32_t samples() const;
    const char* sample_name(int32_t i) const;

    // The records numbered records[m] (0-based, file order; any order, with
    // repeats) at the 0-based samples, into out (nS x nRec, column-major).
    // One pass that stops after the last wanted record; a number beyond the
    // last record raises record_index_out_of_range.
    void read_numbered(const int32_t* samples, int32_t nS, const int32_t* records, int32_t nRec,
                       vcf_field field, double* out);

    // The records overlapping a region "chr", "chr:beg" or "chr:beg-end"
    // (1-based, inclusive), appended record by record (nS values each) to
    // out. A bgzipped VCF needs its .tbi or .csi index and a BCF its .csi
    // (region_needs_index); a plain VCF is scanned. region_not_found when
    // the text does not parse or names no sequence of the file.
    int32_t read_region(const char* region, const int32_t* samples, int32_t nS, vcf_field field,
                        std::vector<double>& out);

private:
    struct state;
    std::unique_ptr<state> s_;
};

}  // namespace snp::files
