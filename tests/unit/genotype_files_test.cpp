// The .bed and VCF/BCF readers: the kernels on files written byte by byte
// (every 2-bit code at every position of a byte, blocks of 1 to 9
// samples, the three index paths), their refusals in order, the change
// check, and the modules through the stand-in host against plink1.9 and
// bcftools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <ftw.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/failure.h"
#include "files/bed_file.h"
#include "files/vcf_file.h"
#include "tests/unit/module_entries.h"

namespace {

using namespace stand_in;
using snp::failure;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A private folder removed with everything in it, the tools' files too.
class Folder {
public:
    Folder() {
        const char* base = std::getenv("SNP_TEST_TMP");
        std::string t = std::string(base && *base ? base : "/tmp") + "/geno_XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = buf.data();
    }
    ~Folder() {
        nftw(dir_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    std::string operator/(const std::string& name) const { return dir_ + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(*this / name, std::ios::binary) << bytes;
        return *this / name;
    }

private:
    std::string dir_;
};

failure failure_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const snp::failure_error& e) {
        return e.code;
    }
    return failure::out_of_memory;  // stands for "none"
}

// A .bed of these 2-bit codes (codes[snp][sample]) with its .fam and .bim.
std::string write_bed(const Folder& d, const std::string& stem, const std::vector<std::vector<int>>& codes,
                      int32_t samples) {
    std::string bytes = "\x6c\x1b\x01";
    const size_t block = (static_cast<size_t>(samples) + 3) / 4;
    for (const auto& snp : codes) {
        std::string b(block, '\0');
        for (int32_t i = 0; i < samples; ++i) b[static_cast<size_t>(i / 4)] |= static_cast<char>(snp[static_cast<size_t>(i)] << (2 * (i % 4)));
        bytes += b;
    }
    std::string fam, bim;
    for (int32_t i = 0; i < samples; ++i) fam += "f i" + std::to_string(i) + " 0 0 0 -9\n";
    for (size_t j = 0; j < codes.size(); ++j) bim += "1\ts" + std::to_string(j) + "\t0\t" + std::to_string(j + 1) + "\tA\tC\n";
    d.write(stem + ".fam", fam);
    d.write(stem + ".bim", bim);
    return d.write(stem + ".bed", bytes);
}

// The counts each code means, by the format's own table.
double expected(int code, snp::files::counted_allele a) {
    const double a1[4] = {2, kNaN, 1, 0};
    const double v = a1[code];
    return a == snp::files::counted_allele::a1 || std::isnan(v) ? v : 2 - v;
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(BedFile, EveryCodeAtEveryPlaceThroughEachIndexPath) {
    std::mt19937 rng(5);
    for (int32_t n : {1, 3, 4, 5, 8, 9}) {
        Folder d;
        std::vector<std::vector<int>> codes(7, std::vector<int>(static_cast<size_t>(n)));
        for (auto& s : codes)
            for (int& c : s) c = static_cast<int>(rng() % 4);
        const std::string bed = write_bed(d, "g", codes, n);
        std::vector<std::vector<int32_t>> row_sets;
        std::vector<int32_t> all(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
        row_sets.push_back(all);                                       // whole bytes
        if (n > 4) row_sets.push_back(std::vector<int32_t>(all.begin() + 4, all.end()));  // a later byte
        if (n > 1) row_sets.push_back(std::vector<int32_t>(all.begin() + 1, all.end()));  // inside a byte
        row_sets.push_back({n - 1, 0, n - 1});                          // scattered, repeated
        const std::vector<int32_t> cols = {6, 0, 0, 3, 6};
        for (const auto& rows : row_sets)
            for (auto a : {snp::files::counted_allele::a1, snp::files::counted_allele::a2}) {
                snp::files::bed_file f = snp::files::open_bed(bed.c_str());
                ASSERT_EQ(f.size.samples, n);
                ASSERT_EQ(f.size.snps, 7);
                std::vector<double> out(rows.size() * cols.size(), -1);
                snp::files::read_bed_slice(f, rows.data(), static_cast<int32_t>(rows.size()), cols.data(),
                                           static_cast<int32_t>(cols.size()), a, out.data());
                for (size_t j = 0; j < cols.size(); ++j)
                    for (size_t i = 0; i < rows.size(); ++i)
                        EXPECT_TRUE(same(out[i + rows.size() * j],
                                         expected(codes[static_cast<size_t>(cols[j])][static_cast<size_t>(rows[i])], a)))
                            << "n " << n << " row " << rows[i] << " col " << cols[j];
            }
    }
}

TEST(BedFile, CompanionNamesAndLineCounts) {
    const std::pair<const char*, const char*> names[] = {
        {"a/b.bed", "a/b.fam"}, {"a.b/c", "a.b/c.fam"}, {"x", "x.fam"}, {"x.y.bed", "x.y.fam"}, {".bed", ".fam"}};
    for (const auto& [bed, fam] : names) EXPECT_EQ(snp::files::companion_name(bed, ".fam"), fam) << bed;
    Folder d;
    const std::pair<const char*, int32_t> texts[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"\n\n", 2}};
    for (const auto& [text, lines] : texts)
        EXPECT_EQ(snp::files::count_lines(d.write("t", text).c_str(), failure::fam_missing), lines) << text;
    EXPECT_EQ(failure_of([&] { snp::files::count_lines((d / "none").c_str(), failure::bim_missing); }),
              failure::bim_missing);
}

// Each fault of the file, with the code that must name it: the magic
// before the companions, the companions before the size.
TEST(BedFile, RefusalsInOrder) {
    const std::string fam2 = "a a 0 0 0 -9\nb b 0 0 0 -9\n", bim1 = "1 s 0 1 A C\n";
    struct Case {
        std::string bytes;
        bool fam, bim;
        failure want;
    } cases[] = {
        {"\x6c\x1b\x01\x05", true, true, failure::out_of_memory},  // fits: no failure
        {"\x6c\x1c\x01\x05", false, false, failure::no_bed_magic},
        {"\x6c\x1b", true, true, failure::no_bed_magic},
        {"", true, true, failure::no_bed_magic},
        {std::string("\x6c\x1b\x00\x05", 4), false, true, failure::bed_sample_major},
        {"\x6c\x1b\x10\x05", false, false, failure::bed_is_pgen},
        {"\x6c\x1b\x02\x05", true, true, failure::bed_is_pgen},
        {"\x6c\x1b\x01\x05", false, true, failure::fam_missing},
        {"\x6c\x1b\x01\x05", true, false, failure::bim_missing},
        {"\x6c\x1b\x01", true, true, failure::bed_size_mismatch},
        {"\x6c\x1b\x01\x05\x05", true, true, failure::bed_size_mismatch},
    };
    for (const Case& c : cases) {
        Folder d;
        const std::string bed = d.write("g.bed", c.bytes);
        if (c.fam) d.write("g.fam", fam2);
        if (c.bim) d.write("g.bim", bim1);
        EXPECT_EQ(failure_of([&] { snp::files::open_bed(bed.c_str()); }), c.want) << testing::PrintToString(c.bytes);
    }
    Folder d;
    EXPECT_EQ(failure_of([&] { snp::files::open_bed((d / "none.bed").c_str()); }), failure::cannot_open);
}

// The file changed between the check and the reads: cut short (a block
// read comes back short), or rewritten in place with the same size.
TEST(BedFile, ChangedWhileReadIsRefused) {
    for (int kind = 0; kind < 2; ++kind) {
        Folder d;
        const std::string bed = write_bed(d, "g", {{0, 1, 2, 3, 0}, {3, 3, 3, 3, 3}}, 5);
        snp::files::bed_file f = snp::files::open_bed(bed.c_str());
        if (kind == 0) {
            ASSERT_EQ(truncate(bed.c_str(), 5), 0);
        } else {
            usleep(20000);  // a later modification time
            std::fstream(bed, std::ios::in | std::ios::out | std::ios::binary).seekp(4).put('\x55');
        }
        const int32_t rows[] = {0, 4}, cols[] = {1};
        double out[2];
        EXPECT_EQ(failure_of([&] { snp::files::read_bed_slice(f, rows, 2, cols, 1, snp::files::counted_allele::a1, out); }),
                  failure::file_changed)
            << kind;
    }
}

// Large slices are read by several threads (SNP_THREADS caps them): the
// same result for every count, and a block cut short in any thread's share
// refused.
TEST(BedFile, ThreadCountsGiveOneResult) {
    Folder d;
    const int32_t n = 1024, m = 4096;
    std::mt19937 rng(9);
    std::vector<std::vector<int>> codes(static_cast<size_t>(m), std::vector<int>(static_cast<size_t>(n)));
    for (auto& s : codes)
        for (int& c : s) c = static_cast<int>(rng() % 4);
    const std::string bed = write_bed(d, "big", codes, n);
    std::vector<int32_t> rows(static_cast<size_t>(n)), cols(static_cast<size_t>(m));
    for (int32_t i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = i;
    for (int32_t j = 0; j < m; ++j) cols[static_cast<size_t>(j)] = (j * 7) % m;
    std::vector<double> first;
    for (const char* threads : {"1", "2", "3", "4"}) {
        setenv("SNP_THREADS", threads, 1);
        snp::files::bed_file f = snp::files::open_bed(bed.c_str());
        std::vector<double> out(static_cast<size_t>(n) * static_cast<size_t>(m));
        snp::files::read_bed_slice(f, rows.data(), n, cols.data(), m, snp::files::counted_allele::a2, out.data());
        if (first.empty()) {
            first = out;
            for (size_t j = 0; j < cols.size(); j += 511)
                for (size_t i = 0; i < rows.size(); i += 97)
                    ASSERT_TRUE(same(out[i + rows.size() * j],
                                     expected(codes[static_cast<size_t>(cols[j])][i], snp::files::counted_allele::a2)));
        } else {
            EXPECT_EQ(std::memcmp(out.data(), first.data(), out.size() * sizeof(double)), 0) << threads;
        }
        // The last SNP's block gone: only a later thread's share reads it.
        snp::files::bed_file g = snp::files::open_bed(bed.c_str());
        ASSERT_EQ(truncate(bed.c_str(), 3 + int64_t{m - 1} * (n / 4)), 0);
        std::vector<int32_t> two_cols(static_cast<size_t>(m), 0);
        two_cols.back() = m - 1;
        EXPECT_EQ(failure_of([&] {
                      snp::files::read_bed_slice(g, rows.data(), n, two_cols.data(), m,
                                                 snp::files::counted_allele::a1, out.data());
                  }),
                  failure::file_changed)
            << threads;
        write_bed(d, "big", codes, n);
    }
    unsetenv("SNP_THREADS");
}

TEST(BedFile, IndexRules) {
    const struct {
        double v;
        failure want;
    } cases[] = {{1, failure::out_of_memory}, {3, failure::out_of_memory}, {0, failure::row_index_out_of_range},
                 {4, failure::row_index_out_of_range}, {-1, failure::row_index_out_of_range},
                 {kNaN, failure::row_index_out_of_range}, {1e300, failure::row_index_out_of_range},
                 {std::numeric_limits<double>::infinity(), failure::row_index_out_of_range},
                 {2.5, failure::not_whole_row}, {0.5, failure::not_whole_row}, {3.5, failure::not_whole_row},
                 {4.5, failure::row_index_out_of_range}};
    for (const auto& c : cases) {
        int32_t out = -1;
        EXPECT_EQ(failure_of([&] {
                      snp::files::zero_based_indices(&c.v, 1, 3, failure::not_whole_row, failure::row_index_out_of_range, &out);
                  }),
                  c.want)
            << c.v;
        if (c.want == failure::out_of_memory) {
            EXPECT_EQ(out, static_cast<int32_t>(c.v) - 1);
        }
    }
}

// A plain VCF written here, read by the kernel: diploid, haploid, phased,
// half-missing and absent calls, DS, a region scan, and the refusals that
// name their place.
TEST(VcfFile, CallsDosagesAndPlaces) {
    if (!snp::files::vcf_supported()) GTEST_SKIP() << "built without htslib";
    Folder d;
    const std::string vcf = d.write(
        "v.vcf",
        "##fileformat=VCFv4.2\n##contig=<ID=2>\n"
        "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n"
        "##FORMAT=<ID=DS,Number=A,Type=Float,Description=\"DS\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\tc\n"
        "2\t5\t.\tA\tG\t.\t.\t.\tGT:DS\t0/1:0.5\t1:1\t./1:.\n"
        "2\t9\t.\tA\tG\t.\t.\t.\tGT:DS\t1|1:2\t0:0\t.:0.25\n"
        "2\t70\t.\tA\tG,T\t.\t.\t.\tGT\t1/2\t0\t0/0\n");
    snp::files::vcf_reader r(vcf.c_str());
    ASSERT_EQ(r.samples(), 3);
    EXPECT_STREQ(r.sample_name(2), "c");
    const int32_t samples[] = {2, 0, 1};
    const int32_t records[] = {1, 0, 1};
    std::vector<double> out(9);
    r.read_numbered(samples, 3, records, 3, snp::files::vcf_field::gt, out.data());
    const double want[] = {kNaN, 2, 0, kNaN, 1, 1, kNaN, 2, 0};
    for (size_t k = 0; k < 9; ++k) EXPECT_TRUE(same(out[k], want[k])) << k;

    snp::files::vcf_reader again(vcf.c_str());
    std::vector<double> ds;
    EXPECT_EQ(again.read_region("2:6-9", samples, 3, snp::files::vcf_field::ds, ds), 1);
    ASSERT_EQ(ds.size(), 3u);
    EXPECT_EQ(ds[0], 0.25);
    EXPECT_EQ(ds[1], 2.0);
    EXPECT_EQ(ds[2], 0.0);

    try {
        snp::files::vcf_reader third(vcf.c_str());
        const int32_t last[] = {2};
        third.read_numbered(samples, 3, last, 1, snp::files::vcf_field::gt, out.data());
        ADD_FAILURE() << "multi-allelic record read";
    } catch (const snp::failure_error& e) {
        EXPECT_EQ(e.code, failure::multi_allelic);
        EXPECT_STREQ(e.where, "2:70");
    }
    snp::files::vcf_reader fourth(vcf.c_str());
    const int32_t beyond[] = {3};
    EXPECT_EQ(failure_of([&] { fourth.read_numbered(samples, 3, beyond, 1, snp::files::vcf_field::gt, out.data()); }),
              failure::record_index_out_of_range);
    snp::files::vcf_reader fifth(vcf.c_str());
    std::vector<double> none;
    EXPECT_EQ(failure_of([&] { fifth.read_region("7:1-9", samples, 3, snp::files::vcf_field::gt, none); }),
              failure::region_not_found);
    EXPECT_EQ(failure_of([&] { snp::files::vcf_reader bad(d.write("x.vcf", "1 2 3\n").c_str()); }),
              failure::vcf_unreadable);
    EXPECT_EQ(failure_of([&] { snp::files::vcf_reader bad((d / "none.vcf").c_str()); }), failure::cannot_open);
    EXPECT_EQ(failure_of([&] { snp::files::vcf_reader bad((d / "").c_str()); }), failure::cannot_open);
}

// The modules as a host calls them, against the field's tools: plink1.9's
// --recode A for bed_slice, bcftools query for vcf_slice.
bool tool(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

std::vector<std::vector<std::string>> table_of(const std::string& file, char sep) {
    std::vector<std::vector<std::string>> t;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, sep);)
            if (!c.empty()) cells.push_back(c);
        t.push_back(cells);
    }
    return t;
}

TEST(GenotypeModules, AgainstPlinkAndBcftools) {
    Folder d;
    const std::string stem = d / "s";
    if (!tool("plink1.9 --dummy 13 40 0.05 acgt --seed 11 --make-bed --out " + stem) ||
        !tool("plink1.9 --bfile " + stem + " --recode A --out " + stem) ||
        !tool("awk 'BEGIN{OFS=\"\\t\"}{$4=NR; print}' " + stem + ".bim > " + stem + ".pos && mv " + stem + ".pos " + stem + ".bim") ||
        !tool("plink1.9 --bfile " + stem + " --recode vcf-iid --out " + stem) ||
        !tool("bcftools view -Ob -o " + stem + ".bcf " + stem + ".vcf") ||
        !tool("bcftools query -f '[%GT\\t]\\n' -o " + stem + ".gt " + stem + ".bcf"))
        GTEST_SKIP() << "plink1.9 or bcftools missing";
    const auto raw = table_of(stem + ".raw", ' ');
    ASSERT_EQ(raw.size(), 14u);
    const std::vector<double> rows = {13, 1, 4, 4, 7}, cols = {40, 1, 2, 2, 33};
    Array name = text(stem + ".bed"), r = row(rows), c = row(cols);
    Outcome o = call(mex_bed_slice, 1, {name.get(), r.get(), c.get()});
    ASSERT_FALSE(o.failed) << o.message;
    const std::vector<double> g = doubles(o[0]);
    for (size_t j = 0; j < cols.size(); ++j)
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string& cell = raw[static_cast<size_t>(rows[i])][6 + static_cast<size_t>(cols[j]) - 1];
            EXPECT_TRUE(same(g[i + rows.size() * j], cell == "NA" ? kNaN : std::stod(cell))) << i << " " << j;
        }
    EXPECT_TRUE(o.clean());

    const auto gt = table_of(stem + ".gt", '\t');
    ASSERT_EQ(gt.size(), 40u);
    if (!snp::files::vcf_supported()) GTEST_SKIP() << "built without htslib";
    for (const char* ext : {".vcf", ".bcf"}) {
        Array v = text(stem + ext);
        Outcome ov = call(mex_vcf_slice, 2, {v.get(), r.get(), c.get()});
        ASSERT_FALSE(ov.failed) << ov.message;
        const std::vector<double> got = doubles(ov[0]);
        for (size_t j = 0; j < cols.size(); ++j)
            for (size_t i = 0; i < rows.size(); ++i) {
                const std::string& call_text = gt[static_cast<size_t>(cols[j]) - 1][static_cast<size_t>(rows[i]) - 1];
                const double want = call_text.find('.') != std::string::npos
                                        ? kNaN
                                        : (call_text[0] != '0') + (call_text.size() > 2 && call_text[2] != '0');
                EXPECT_TRUE(same(got[i + rows.size() * j], want)) << ext << " " << i << " " << j;
            }
        ASSERT_TRUE(mxIsCell(ov[1]));
        EXPECT_EQ(mxGetNumberOfElements(ov[1]), rows.size());
        char* first = mxArrayToString(mxGetCell(ov[1], 0));
        EXPECT_STREQ(first, "per12");
        mxFree(first);
        EXPECT_TRUE(ov.clean());
    }
}

// Through the host: a pending interrupt ends each call with its own
// identifier and leaves nothing; a .bed cut short between the checks and
// the reads (just before the result is made) is refused, not read as
// zeros.
TEST(GenotypeModules, InterruptedAndChangedWhileRead) {
    Folder d;
    const std::string bed = write_bed(d, "g", {{0, 1, 2}, {3, 3, 0}}, 3);
    const std::string vcf = d.write("v.vcf",
                                    "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
                                    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n"
                                    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\n"
                                    "1\t5\t.\tA\tG\t.\t.\t.\tGT\t0/1\n");
    Array b = text(bed), v = text(vcf), rows = row({1, 3}), cols = row({2, 1}), one = scalar(1), region = text("1");
    const struct {
        const char* module;
        Entry entry;
        int nlhs;
        std::vector<const mxArray*> in;
    } cases[] = {{"bed_slice", mex_bed_slice, 1, {b.get(), rows.get(), cols.get()}},
                 {"vcf_slice", mex_vcf_slice, 2, {v.get(), one.get(), one.get()}},
                 {"vcf_slice", mex_vcf_slice, 2, {v.get(), one.get(), region.get()}}};
    for (const auto& c : cases) {
        if (std::string(c.module) == "vcf_slice" && !snp::files::vcf_supported()) continue;
        interrupt_after(0);
        Outcome o = call(c.entry, c.nlhs, c.in);
        interrupt_after(-1);
        EXPECT_EQ(o.identifier, std::string(c.module) + ":interrupted");
        EXPECT_TRUE(o.no_outputs());
        EXPECT_TRUE(o.clean());
        Outcome again = call(c.entry, c.nlhs, c.in);
        EXPECT_FALSE(again.failed) << again.message;
    }
    at_host_allocation(1, [&] { ASSERT_EQ(truncate(bed.c_str(), 4), 0); });
    Outcome o = call(mex_bed_slice, 1, {b.get(), rows.get(), cols.get()});
    EXPECT_EQ(o.identifier, "bed_slice:fileChanged");
    EXPECT_EQ(o.message, "file changed while reading");
    EXPECT_TRUE(o.no_outputs());
    EXPECT_TRUE(o.clean());
}

}  // namespace
