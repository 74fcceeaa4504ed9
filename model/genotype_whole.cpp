#include "model/genotype_whole.h"

#include <cstdio>
#include <cstdlib>

namespace snp {

not_whole_genotypes findNotWhole(const double* genotype, int32_t nSnp) {
    not_whole_genotypes n;
    for (int32_t i = 0; i < nSnp; ++i) {
        const double v = genotype[i];
        // Known to lie in (-1, 3): the conversion is defined.
        if (v == static_cast<double>(static_cast<int32_t>(v))) continue;
        if (n.count++ == 0) {
            n.first = i;
            n.first_value = v;
        }
    }
    return n;
}

namespace {

// The shortest %g form that reads back as v, so 1.97 shows as 1.97.
std::string shortest(double v) {
    char text[40];
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

}  // namespace

std::string not_whole_warning(const not_whole_genotypes& n) {
    char text[200];
    const std::string value = shortest(n.first_value);
    const int whole = static_cast<int>(static_cast<int32_t>(n.first_value));
    if (n.count == 1)
        std::snprintf(text, sizeof text,
                      "1 genotype is not a whole number and counts as its whole part (SNP %d: "
                      "%s counts as %d)",
                      n.first + 1, value.c_str(), whole);
    else
        std::snprintf(text, sizeof text,
                      "%lld genotypes are not whole numbers and count as their whole part (the "
                      "first, SNP %d: %s counts as %d)",
                      static_cast<long long>(n.count), n.first + 1, value.c_str(), whole);
    return text;
}

}  // namespace snp
