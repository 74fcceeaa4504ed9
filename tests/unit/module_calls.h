// One small valid call of each module through the stand-in host, for the
// cross-module tests (refusal tables, allocation failure, environment
// faults).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/unit/module_entries.h"

namespace module_calls {

using stand_in::Array;

struct Call {
    std::string module;
    stand_in::Entry entry;
    int nlhs;
    std::vector<Array> in;

    std::vector<const mxArray*> list() const {
        std::vector<const mxArray*> v;
        for (const auto& a : in) v.push_back(a.get());
        return v;
    }
};

inline std::string temp_dir() {
    const char* d = std::getenv("SNP_TEST_TMP");
    return d ? d : "/tmp";
}

inline void write_file(const std::string& path, const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

inline std::string read_file(const std::string& path, bool* exists = nullptr) {
    std::string s;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (exists) *exists = f != nullptr;
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

inline Array named_struct(std::vector<std::pair<std::string, double>> values) {
    std::vector<std::pair<std::string, Array>> f;
    for (auto& v : values) f.emplace_back(v.first, stand_in::scalar(v.second));
    return stand_in::structure(1, 1, std::move(f));
}

inline Array genotype_param() {
    return named_struct({{"nSnp", 3}, {"nDim", 1}, {"nPaternal", 1}, {"nMaternal", 1}, {"isSame", 0}});
}

inline Array genotype_coef() {
    std::vector<std::pair<std::string, Array>> f;
    f.emplace_back("A", stand_in::column({1, 0.5, -1}));
    f.emplace_back("B", stand_in::column({0, 0.1, 0.2}));
    return stand_in::structure(1, 1, std::move(f));
}

// Paths used by the file modules' calls, under the test's temp folder.
struct Files {
    std::string numbers = temp_dir() + "/module_calls_numbers.txt";
    std::string bits = temp_dir() + "/module_calls_bits.txt";
    std::string out = temp_dir() + "/module_calls_out.txt";

    Files() {
        write_file(numbers, "1 2 3\n4.5 5 6\n7 8 9e1\n");
        write_file(bits, "# packed\n1 0 1 1 0 0 0 0 1\n0 1 0 0 0 0 0 1 1\n");
    }
    ~Files() {
        std::remove(numbers.c_str());
        std::remove(bits.c_str());
        std::remove(out.c_str());
    }
};

inline Call make(const std::string& module, stand_in::Entry entry, int nlhs, std::vector<Array> in) {
    Call c{module, entry, nlhs, {}};
    c.in = std::move(in);
    return c;
}

// Every genotype value (0, 1, 2) and every HMM step kind are reached, so
// that the kernels' allocations and loops all run.
inline std::vector<Call> valid_calls(const Files& files) {
    using namespace stand_in;
    std::vector<Call> v;
    {
        std::vector<Array> in;
        in.push_back(row({0, 1, -2.5}));
        v.push_back(make("lse_combine", mex_lse_combine, 1, std::move(in)));
    }
    for (auto [name, entry, nlhs] : {std::make_tuple("allele_cost", mex_allele_cost, 1),
                                     std::make_tuple("allele_slope", mex_allele_slope, 2)}) {
        std::vector<Array> in;
        in.push_back(real(1, 2, {0.1, -0.2}));
        in.push_back(row({0, 1, 2}));
        in.push_back(genotype_coef());
        in.push_back(real(1, 3, {1, 1, 1}));
        in.push_back(genotype_param());
        v.push_back(make(name, entry, nlhs, std::move(in)));
    }
    for (auto [name, entry, nlhs] : {std::make_tuple("hmm_smooth", mex_hmm_smooth, 4),
                                     std::make_tuple("hmm_decode", mex_hmm_decode, 2)}) {
        std::vector<Array> in;
        in.push_back(real(2, 3, {0.2, 0.8, 0.5, 0.5, 0.9, 0.1}));
        in.push_back(real(2, 4, {1, 0, 0, 1, 0, 1, 1, 0}));
        in.push_back(real(2, 2, {0.9, 0.8, 0.1, 0.2}));
        in.push_back(scalar(2));
        in.push_back(scalar(3));
        in.push_back(scalar(0));
        v.push_back(make(name, entry, nlhs, std::move(in)));
    }
    {
        std::vector<Array> in;
        in.push_back(text(files.numbers));
        in.push_back(row({1, 3}));
        in.push_back(row({1, 3}));
        v.push_back(make("text_slice", mex_text_slice, 1, std::move(in)));
    }
    {
        std::vector<Array> in;
        in.push_back(text(files.bits));
        v.push_back(make("text_to_bits", mex_text_to_bits, 3, std::move(in)));
    }
    {
        std::vector<Array> in;
        in.push_back(uint8(2, 2, {13, 5, 1, 0}));
        in.push_back(row({1, 2}));
        in.push_back(row({1, 9, 16}));
        v.push_back(make("bits_slice", mex_bits_slice, 1, std::move(in)));
    }
    {
        std::vector<Array> in;
        in.push_back(real(2, 2, {1, 3, 2, 4}));
        in.push_back(text(files.out));
        in.push_back(text("%g "));
        v.push_back(make("text_dump", mex_text_dump, 0, std::move(in)));
    }
    return v;
}

}  // namespace module_calls
