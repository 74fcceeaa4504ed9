// Genotypes that are not whole numbers: the model counts each as its value
// truncated toward zero (1.97 as 1), which is the written rule, but an
// imputed dosage read that way gives a wrong answer. The modules keep the
// rule and say how many there were and where the first was.
#pragma once

#include <cstdint>
#include <string>

namespace snp {

struct not_whole_genotypes {
    int64_t count = 0;
    int32_t first = -1;        // 0-based SNP
    double first_value = 0.0;  // its value
};

// Over the genotype values of a call, each already known to truncate to 0,
// 1 or 2.
not_whole_genotypes findNotWhole(const double* genotype, int32_t nSnp);

// The warning text: how many, and the first SNP (1-based) with its value
// and what it counts as.
std::string not_whole_warning(const not_whole_genotypes& n);

}  // namespace snp
