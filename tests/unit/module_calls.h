// One small valid call of each module through the stand-in host, for the
// cross-module tests (refusal tables, allocation failure, environment
// faults).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cctype>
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

// The base calls and fixtures of tests/refusal_tables (README.txt there):
//   call NAME | NOUT | ARG | ARG ...
//   fixture FILE | CONTENT (\n for a line end)
// An ARG is a number, a matrix [1 2; 3 4], uint8 [..], 'text', file NAME (in
// the test's folder) or struct FIELD=VALUE ... (one element), where a VALUE
// is a number or an empty RxC (say 1x0: a real matrix of those extents).
struct Field {
    double value = 0;
    size_t rows = 1, cols = 1;
};

inline Array field_array(const Field& f) {
    if (f.rows == 1 && f.cols == 1) return stand_in::scalar(f.value);
    return stand_in::real(f.rows, f.cols, {});
}

struct Arg {
    enum Kind { real_matrix, uint8_matrix, char_text, file_name, one_struct } kind = real_matrix;
    size_t rows = 0, cols = 0;
    std::vector<double> values;  // column-major
    std::string text;
    std::vector<std::pair<std::string, Field>> fields;
};

struct TableCall {
    std::string base, module;
    int nlhs = 0;
    std::vector<Arg> args;
};

struct TableData {
    std::vector<TableCall> calls;
    std::vector<std::pair<std::string, std::string>> fixtures;
    std::vector<std::string> problems;
};

inline std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(trim(part));
    return parts;
}

inline std::string tables_folder() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../refusal_tables";
}

inline std::vector<std::string> table_files() {
    std::vector<std::string> names;
    if (DIR* d = opendir(tables_folder().c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 6 && n.compare(n.size() - 6, 6, ".table") == 0) names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline bool parse_numbers(const std::string& body, Arg& a) {
    std::vector<std::vector<double>> rows;
    for (const auto& r : split(body, ';')) {
        std::istringstream in(r);
        std::vector<double> row;
        for (std::string w; in >> w;) {
            char* end = nullptr;
            row.push_back(std::strtod(w.c_str(), &end));
            if (*end) return false;
        }
        rows.push_back(row);
    }
    if (rows.size() == 1 && rows[0].empty()) rows.clear();
    a.rows = rows.size();
    a.cols = rows.empty() ? 0 : rows[0].size();
    for (size_t j = 0; j < a.cols; ++j)
        for (size_t i = 0; i < a.rows; ++i) {
            if (rows[i].size() != a.cols) return false;
            a.values.push_back(rows[i][j]);
        }
    return true;
}

inline bool parse_arg(const std::string& text, Arg& a) {
    auto starts = [&](const char* p) { return text.rfind(p, 0) == 0; };
    if (starts("'") && text.size() >= 2 && text.back() == '\'') {
        a.kind = Arg::char_text;
        a.text = text.substr(1, text.size() - 2);
        return true;
    }
    if (starts("file ")) {
        a.kind = Arg::file_name;
        a.text = trim(text.substr(5));
        return true;
    }
    if (starts("struct ")) {
        a.kind = Arg::one_struct;
        std::istringstream in(text.substr(7));
        for (std::string w; in >> w;) {
            size_t eq = w.find('=');
            if (eq == std::string::npos) return false;
            Field f;
            const std::string v = w.substr(eq + 1);
            size_t x = v.find('x');
            if (x != std::string::npos) {
                f.rows = std::stoul(v.substr(0, x));
                f.cols = std::stoul(v.substr(x + 1));
                if (f.rows * f.cols != 0) return false;
            } else {
                f.value = std::strtod(v.c_str(), nullptr);
            }
            a.fields.emplace_back(w.substr(0, eq), f);
        }
        return true;
    }
    std::string body = text;
    if (starts("uint8 ")) {
        a.kind = Arg::uint8_matrix;
        body = trim(text.substr(6));
    }
    if (!body.empty() && body.front() == '[') {
        if (body.back() != ']') return false;
        body = body.substr(1, body.size() - 2);
    }
    return parse_numbers(body, a);
}

inline std::string unescape(const std::string& s) {
    std::string out;
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '\\' && k + 1 < s.size() && s[k + 1] == 'n') {
            out += '\n';
            ++k;
        } else if (s[k] == '\\' && k + 1 < s.size() && s[k + 1] == 't') {
            out += '\t';
            ++k;
        } else if (s[k] == '\\' && k + 3 < s.size() && s[k + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[k + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(s[k + 3]))) {
            out += static_cast<char>(std::stoi(s.substr(k + 2, 2), nullptr, 16));
            k += 3;
        } else {
            out += s[k];
        }
    }
    return out;
}

inline const TableData& table_data() {
    static const TableData data = [] {
        TableData d;
        for (const auto& name : table_files()) {
            std::ifstream in(tables_folder() + "/" + name);
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                line = trim(line);
                const std::string where = name + ":" + std::to_string(number);
                if (line.rfind("fixture ", 0) == 0) {
                    size_t bar = line.find('|');
                    if (bar == std::string::npos) {
                        d.problems.push_back("bad fixture " + where);
                        continue;
                    }
                    d.fixtures.emplace_back(trim(line.substr(8, bar - 8)), unescape(trim(line.substr(bar + 1))));
                } else if (line.rfind("call ", 0) == 0) {
                    std::vector<std::string> parts = split(line.substr(5), '|');
                    TableCall c;
                    if (parts.size() < 2) {
                        d.problems.push_back("bad call " + where);
                        continue;
                    }
                    c.base = parts[0];
                    c.module = c.base.substr(0, c.base.find('/'));
                    c.nlhs = std::atoi(parts[1].c_str());
                    for (size_t k = 2; k < parts.size(); ++k) {
                        Arg a;
                        if (!parse_arg(parts[k], a)) d.problems.push_back("bad argument " + parts[k] + " " + where);
                        c.args.push_back(a);
                    }
                    d.calls.push_back(c);
                }
            }
        }
        return d;
    }();
    return data;
}

inline const TableCall* table_call(const std::string& base) {
    for (const auto& c : table_data().calls)
        if (c.base == base) return &c;
    return nullptr;
}

inline stand_in::Entry entry_of(const std::string& module) {
    for (const auto& m : module_entries::all())
        if (module == m.name) return m.entry;
    return nullptr;
}

// Writes every fixture into the folder.
inline void write_fixtures(const std::string& folder) {
    for (const auto& [name, content] : table_data().fixtures) write_file(folder + "/" + name, content);
}

inline Array to_array(const Arg& a, const std::string& folder) {
    switch (a.kind) {
        case Arg::char_text: return stand_in::text(a.text);
        case Arg::file_name: return stand_in::text(folder + "/" + a.text);
        case Arg::one_struct: {
            std::vector<std::pair<std::string, Array>> f;
            for (const auto& [name, v] : a.fields) f.emplace_back(name, field_array(v));
            return stand_in::structure(1, 1, std::move(f));
        }
        case Arg::uint8_matrix: {
            std::vector<uint8_t> v(a.values.begin(), a.values.end());
            return stand_in::uint8(a.rows, a.cols, v);
        }
        case Arg::real_matrix: break;
    }
    return stand_in::real(a.rows, a.cols, a.values);
}

// Paths used by the file modules' calls, under the test's temp folder.
struct Files {
    std::string folder = temp_dir();
    std::string numbers = temp_dir() + "/module_calls_numbers.txt";
    std::string bits = temp_dir() + "/module_calls_bits.txt";
    std::string out = temp_dir() + "/module_calls_out.txt";

    Files() {
        write_file(numbers, "1 2 3\n4.5 5 6\n7 8 9e1\n");
        write_file(bits, "# packed\n1 0 1 1 0 0 0 0 1\n0 1 0 0 0 0 0 1 1\n");
        write_fixtures(folder);
    }
    ~Files() {
        for (const auto& f : table_data().fixtures) std::remove((folder + "/" + f.first).c_str());
        for (const auto& c : table_data().calls)
            for (const auto& a : c.args)
                if (a.kind == Arg::file_name) std::remove((folder + "/" + a.text).c_str());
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
    // A module without a call of its own above gets its refusal table's base call.
    for (const auto& m : module_entries::all()) {
        bool listed = std::any_of(v.begin(), v.end(), [&](const Call& c) { return c.module == m.name; });
        const TableCall* t = table_call(m.name);
        if (listed || !t) continue;
        std::vector<Array> in;
        for (const auto& a : t->args) in.push_back(to_array(a, files.folder));
        v.push_back(make(m.name, m.entry, t->nlhs, std::move(in)));
    }
    return v;
}

}  // namespace module_calls
