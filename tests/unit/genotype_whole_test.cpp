// Genotypes that are not whole numbers: found and described, the first by
// its SNP and value; whole values of every sign and zero are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/genotype_whole.h"

namespace {

TEST(GenotypeWhole, FoundAndDescribed) {
    struct Case {
        std::vector<double> g;
        int64_t count;
        int32_t first;
        std::string text;
    } cases[] = {
        {{0, 1, 2, -0.0, 2, 0}, 0, -1, ""},
        {{}, 0, -1, ""},
        {{2, 1.97, 1},
         1,
         1,
         "1 genotype is not a whole number and counts as its whole part (SNP 2: 1.97 counts as 1)"},
        {{1, 0, 1.5, -0.5, 2.7, 0.1},
         4,
         2,
         "4 genotypes are not whole numbers and count as their whole part (the first, SNP 3: 1.5 "
         "counts as 1)"},
        {{-0.25}, 1, 0,
         "1 genotype is not a whole number and counts as its whole part (SNP 1: -0.25 counts as 0)"},
        // Shown to every digit it needs, never rounded to a whole number.
        {{1.9999999999999998}, 1, 0,
         "1 genotype is not a whole number and counts as its whole part (SNP 1: 1.9999999999999998 "
         "counts as 1)"},
    };
    for (const Case& c : cases) {
        const snp::not_whole_genotypes n =
            snp::findNotWhole(c.g.data(), static_cast<int32_t>(c.g.size()));
        EXPECT_EQ(n.count, c.count);
        EXPECT_EQ(n.first, c.first);
        if (n.count > 0) {
            EXPECT_EQ(snp::not_whole_warning(n), c.text);
        }
    }
}

}  // namespace
