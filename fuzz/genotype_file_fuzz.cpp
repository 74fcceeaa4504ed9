// libFuzzer target for the genotype readers on fuzzer-made files, built once
// as bed_slice_file_fuzz (FUZZ_BED defined) and once as vcf_slice_file_fuzz.
// The first bytes give the counts (.fam and .bim lines), the index lists and
// the options; the rest is the .bed's bytes after its magic, or the VCF's
// records after a valid header (now and then the whole file). Each call
// must return results or its own error, and leave nothing behind.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/argument_decoder.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox.h"

extern "C" void mex_bed_slice(int, mxArray*[], int, const mxArray*[]);
extern "C" void mex_vcf_slice(int, mxArray*[], int, const mxArray*[]);

namespace {

void write(const std::string& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string folder() {
    const std::string& data = fuzz::sandbox_data_path();
    return data.substr(0, data.find_last_of('/'));
}

// Small 1-based indices in any order, now and then a telling value.
stand_in::Array index_list(fuzz::ByteStream& in, unsigned top) {
    std::vector<double> v(in.below(6));
    for (double& x : v) x = in.below(8) == 0 ? in.value() : 1 + in.below(top);
    return stand_in::row(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteStream in(data, size);
    const std::string dir = folder();
#if defined(FUZZ_BED)
    const unsigned samples = in.below(12), snps = in.below(6);
    std::string fam, bim;
    for (unsigned i = 0; i < samples; ++i) fam += "f i 0 0 0 -9\n";
    for (unsigned j = 0; j < snps; ++j) bim += "1 s 0 1 A C\n";
    write(dir + "/g.fam", fam);
    write(dir + "/g.bim", bim);
    stand_in::Array rows = index_list(in, samples + 1);
    stand_in::Array cols = index_list(in, snps + 1);
    const unsigned option = in.below(4);
    const bool magic = in.below(4) != 0;
    write(dir + "/g.bed", (magic ? std::string("\x6c\x1b\x01") : std::string()) + in.rest());
    stand_in::Array name = stand_in::text(dir + "/g.bed");
    stand_in::Array count = stand_in::text(option == 1 ? "A1" : option == 2 ? "A2" : "A3");
    std::vector<const mxArray*> args = {name.get(), rows.get(), cols.get()};
    if (option != 0) args.push_back(count.get());
    fuzz::expect_own_outcome("bed_slice", stand_in::call(mex_bed_slice, 1, args));
#else
    stand_in::Array samples = index_list(in, 3);
    const unsigned form = in.below(4);
    stand_in::Array records = form == 0 ? stand_in::text(in.below(2) ? "1:2-20" : "2") : index_list(in, 4);
    const bool ds = in.below(3) == 0;
    const bool header = in.below(8) != 0;
    const std::string head =
        "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
        "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n"
        "##FORMAT=<ID=DS,Number=A,Type=Float,Description=\"DS\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\n";
    write(dir + "/v.vcf", (header ? head : std::string()) + in.rest());
    stand_in::Array name = stand_in::text(dir + "/v.vcf");
    stand_in::Array field = stand_in::text("DS");
    std::vector<const mxArray*> args = {name.get(), samples.get(), records.get()};
    if (ds) args.push_back(field.get());
    fuzz::expect_own_outcome("vcf_slice", stand_in::call(mex_vcf_slice, 2, args));
#endif
    return 0;
}
