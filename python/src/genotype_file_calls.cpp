// bed_info, bed_slice, vcf_slice: the arguments read as the Octave modules
// read them, then the files/ kernels with the GIL released.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/bed_file.h"
#include "files/vcf_file.h"
#include "modules/bed_info.h"
#include "modules/bed_slice.h"
#include "modules/vcf_slice.h"
#include "python/src/calls.h"
#include "python/src/errors.h"
#include "python/src/numpy_args.h"

namespace snp::python {

namespace {

using release_gil = py::gil_scoped_release;

std::string text_arg(py::handle obj, failure not_text, failure nul) {
    std::string s;
    if (!as_text(obj, &s)) raise(not_text);
    if (std::memchr(s.data(), '\0', s.size())) raise(nul);
    return s;
}

struct index_list {
    dense d;
    int32_t count = 0;
};

index_list index_list_of(py::handle obj) {
    index_list l;
    if (!as_dense(obj, &l.d)) raise(failure::not_real_double);
    if (!fits_int32(l.d.rows) || !fits_int32(l.d.cols) || l.d.rows * l.d.cols > INT32_MAX)
        raise(failure::too_large);
    l.count = static_cast<int32_t>(l.d.rows * l.d.cols);
    return l;
}

py::object info_call(const py::args& args) {
    if (args.size() != 1) raise(failure::wrong_input_count);
    const std::string name = text_arg(args[0], failure::not_char, failure::name_nul);
    files::bed_size size;
    {
        release_gil nogil;
        size = files::open_bed(name.c_str()).size;
    }
    auto n = zeros(1, 1), m = zeros(1, 1);
    *n.mutable_data() = size.samples;
    *m.mutable_data() = size.snps;
    return py::make_tuple(n, m);
}

py::object bed_call(const py::args& args) {
    if (args.size() != 3 && args.size() != 4) raise(failure::wrong_input_count);
    const std::string name = text_arg(args[0], failure::not_char, failure::name_nul);
    const index_list rows = index_list_of(args[1]);
    const index_list cols = index_list_of(args[2]);
    files::counted_allele allele = files::counted_allele::a1;
    if (args.size() == 4) {
        const std::string count = text_arg(args[3], failure::bad_count_option, failure::bad_count_option);
        if (count == "A2") allele = files::counted_allele::a2;
        else if (count != "A1") raise(failure::bad_count_option);
    }
    std::unique_ptr<files::bed_file> bed;
    std::vector<int32_t> row0(static_cast<size_t>(rows.count)), col0(static_cast<size_t>(cols.count));
    {
        release_gil nogil;
        bed = std::make_unique<files::bed_file>(files::open_bed(name.c_str()));
        files::zero_based_indices(rows.d.data, rows.count, bed->size.samples, failure::not_whole_row,
                                  failure::row_index_out_of_range, row0.data());
        files::zero_based_indices(cols.d.data, cols.count, bed->size.snps, failure::not_whole_column,
                                  failure::column_index_out_of_range, col0.data());
    }
    if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::too_large);
    auto out = zeros(rows.count, cols.count);
    double* o = out.mutable_data();
    {
        release_gil nogil;
        files::read_bed_slice(*bed, row0.data(), rows.count, col0.data(), cols.count, allele, o);
    }
    return std::move(out);
}

py::object vcf_call(const py::args& args) {
    if (args.size() != 3 && args.size() != 4) raise(failure::wrong_input_count);
    const std::string name = text_arg(args[0], failure::not_char, failure::name_nul);
    const index_list samples = index_list_of(args[1]);
    std::string region;
    const bool by_region = as_text(args[2], &region);
    if (by_region && std::memchr(region.data(), '\0', region.size())) raise(failure::region_nul);
    index_list records;
    if (!by_region) records = index_list_of(args[2]);
    files::vcf_field field = files::vcf_field::gt;
    if (args.size() == 4) {
        const std::string f = text_arg(args[3], failure::bad_field_option, failure::bad_field_option);
        if (f == "DS") field = files::vcf_field::ds;
        else if (f != "GT") raise(failure::bad_field_option);
    }
    std::unique_ptr<files::vcf_reader> reader;
    std::vector<int32_t> sample0(static_cast<size_t>(samples.count));
    std::vector<int32_t> record0(static_cast<size_t>(records.count));
    std::vector<double> values;
    int32_t n = records.count;
    {
        release_gil nogil;
        reader = std::make_unique<files::vcf_reader>(name.c_str());
        files::zero_based_indices(samples.d.data, samples.count, reader->samples(), failure::not_whole_sample,
                                  failure::sample_index_out_of_range, sample0.data());
        if (by_region) n = reader->read_region(region.c_str(), sample0.data(), samples.count, field, values);
        else
            files::zero_based_indices(records.d.data, records.count, INT32_MAX, failure::not_whole_record,
                                      failure::record_index_out_of_range, record0.data());
    }
    if (int64_t{samples.count} * n > INT32_MAX) raise(failure::too_large);
    auto out = zeros(samples.count, n);
    double* o = out.mutable_data();
    if (by_region) {
        if (!values.empty()) std::memcpy(o, values.data(), values.size() * sizeof(double));
    } else {
        release_gil nogil;
        reader->read_numbered(sample0.data(), samples.count, record0.data(), records.count, field, o);
    }
    py::list names;
    for (int32_t i = 0; i < samples.count; ++i) names.append(py::str(reader->sample_name(sample0[static_cast<size_t>(i)])));
    return py::make_tuple(out, names);
}

}  // namespace

py::object bed_info(const py::args& args) {
    return run_call("bed_info", kBedInfoFailures, [&] { return info_call(args); });
}

py::object bed_slice(const py::args& args) {
    return run_call("bed_slice", kBedSliceFailures, [&] { return bed_call(args); });
}

py::object vcf_slice(const py::args& args) {
    return run_call("vcf_slice", kVcfSliceFailures, [&] { return vcf_call(args); });
}

}  // namespace snp::python
