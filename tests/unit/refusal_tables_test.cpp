// The refusal tables of tests/refusal_tables (see README.txt there) through
// the stand-in host: every row's call, with each of its values, must give
// what the row says, a result or the module's own error with exactly the
// row's message and the identifier the module's failure table gives that
// message; and a failed call must leave no output, and nothing
// created, leaked or open.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/module_failures.h"
#include "tests/unit/module_calls.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace stand_in;

struct Row {
    std::string base, target, expected, where;
    std::vector<std::string> labels;
};

using module_calls::trim;

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

const std::map<std::string, std::vector<std::string>>& groups() {
    static const std::map<std::string, std::vector<std::string>> g = {
        {"@classes",
         {"int32", "single", "logical", "uint8", "complex", "sparse", "cell", "struct", "handle",
          "char"}},
        {"@empties",
         {"int32([])", "single([])", "logical([])", "uint8([])", "complex([])", "sparse([])", "{}",
          "struct([])", "''", "[]", "zeros(0,3)", "ones(3,0)"}},
        {"@numbers", {"NaN", "Inf", "-Inf", "0.5", "-1", "2^31", "1e300"}},
        {"@outsized", {"zeros(2^31,0)", "zeros(0,2^31)"}},
    };
    return g;
}

std::vector<std::string> expand(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) {
        auto g = groups().find(n);
        if (g == groups().end()) {
            out.push_back(n);
        } else {
            out.insert(out.end(), g->second.begin(), g->second.end());
        }
    }
    return out;
}

std::vector<std::string> every_label() {
    return expand({"@classes", "@empties", "zeros(2,2,2)", "@numbers", "@outsized"});
}

std::vector<Row> read_tables() {
    std::vector<Row> rows;
    for (const auto& p : module_calls::table_data().problems) ADD_FAILURE() << p;
    for (const auto& name : module_calls::table_files()) {
        std::ifstream in(module_calls::tables_folder() + "/" + name);
        std::vector<std::string> bases;
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            line = trim(line);
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("call ", 0) == 0 || line.rfind("fixture ", 0) == 0) continue;
            std::string where = name + ":" + std::to_string(number);
            if (line.compare(0, 2, "==") == 0) {
                bases = words(line.substr(2));
                continue;
            }
            size_t a = line.find('|'), b = line.find('|', a + 1);
            EXPECT_TRUE(a != std::string::npos && b != std::string::npos && !bases.empty())
                << "bad row " << where;
            if (b == std::string::npos) continue;
            std::vector<std::string> labels = expand(words(line.substr(a + 1, b - a - 1)));
            std::string expected = trim(line.substr(b + 1));
            for (const auto& base : bases)
                for (const auto& target : words(line.substr(0, a)))
                    rows.push_back(Row{base, target, expected, where, labels});
        }
    }
    return rows;
}

// A base input: an array, or a struct given by its fields (so that it can
// be remade with another number of elements or one field changed).
struct Input {
    Array value;
    std::vector<std::pair<std::string, module_calls::Field>> fields;
    bool is_struct = false;
};

Array make_struct(const std::vector<std::pair<std::string, module_calls::Field>>& fields, mwSize m, mwSize n,
                  const std::string& changed = "", const mxArray* to = nullptr) {
    std::vector<std::pair<std::string, Array>> f;
    for (const auto& [name, v] : fields)
        f.emplace_back(name, name == changed ? copy(to) : module_calls::field_array(v));
    return structure(m, n, std::move(f));
}

Input array(Array a) {
    Input in;
    in.value = std::move(a);
    return in;
}

Input fields(std::vector<std::pair<std::string, module_calls::Field>> f) {
    Input in;
    in.fields = std::move(f);
    in.is_struct = true;
    in.value = make_struct(in.fields, 1, 1);
    return in;
}

struct Base {
    std::string module;
    Entry entry;
    int nlhs;
    std::vector<Input> inputs;
};

template <class T>
Array one_of(mxClassID cls, T v) {
    Array a = of_class(cls, 1, 1);
    *static_cast<T*>(mxGetData(a.get())) = v;
    return a;
}

Array value_of(const std::string& label, const Input* base, const std::string& folder) {
    if (label == "int32") return one_of<int32_t>(mxINT32_CLASS, 1);
    if (label == "single") return one_of<float>(mxSINGLE_CLASS, 1.0f);
    if (label == "logical") return one_of<uint8_t>(mxLOGICAL_CLASS, 1);
    if (label == "uint8") return one_of<uint8_t>(mxUINT8_CLASS, 1);
    if (label == "complex") return complex_real(1, 1, {1});
    if (label == "sparse") return sparse(1, 1);
    if (label == "cell") return cell(1, 1);
    if (label == "struct") {
        std::vector<std::pair<std::string, Array>> f;
        f.emplace_back("a", scalar(1));
        return structure(1, 1, std::move(f));
    }
    if (label == "handle") return function_handle();
    // A name that can be neither read nor created, and no number format.
    if (label == "char") return text(folder + "/no_such_folder/absent.txt");
    if (label == "int32([])") return of_class(mxINT32_CLASS, 0, 0);
    if (label == "single([])") return of_class(mxSINGLE_CLASS, 0, 0);
    if (label == "logical([])") return of_class(mxLOGICAL_CLASS, 0, 0);
    if (label == "uint8([])") return of_class(mxUINT8_CLASS, 0, 0);
    if (label == "complex([])") return complex_real(0, 0);
    if (label == "sparse([])") return sparse(0, 0);
    if (label == "{}") return cell(0, 0);
    if (label == "struct([])") return structure(0, 0);
    if (label == "''") return text("");
    if (label == "[]") return real(0, 0);
    if (label == "zeros(0,3)") return real(0, 3);
    if (label == "ones(3,0)") return real(3, 0);
    if (label == "zeros(2,2,2)") return real_nd({2, 2, 2});
    if (label == "zeros(2^31,0)") return real(mwSize{1} << 31, 0);
    if (label == "zeros(0,2^31)") return real(0, mwSize{1} << 31);
    if ((label == "x0" || label == "x2") && base && base->is_struct)
        return make_struct(base->fields, label == "x0" ? 0 : 1, label == "x0" ? 0 : 2);
    if (label == "2^31") return scalar(2147483648.0);
    if (label == "NaN") return scalar(std::numeric_limits<double>::quiet_NaN());
    char* end = nullptr;
    double v = std::strtod(label.c_str(), &end);
    EXPECT_TRUE(end && *end == '\0' && end != label.c_str()) << "unknown value " << label;
    return scalar(v);
}

// The base call as its table gives it.
Base base_call(const std::string& base, const std::string& folder) {
    Base b;
    const module_calls::TableCall* t = module_calls::table_call(base);
    if (!t) {
        ADD_FAILURE() << "no call line for the base " << base;
        return b;
    }
    b.module = t->module;
    b.entry = module_calls::entry_of(t->module);
    EXPECT_TRUE(b.entry) << base << " is no module of calls/registry.txt";
    b.nlhs = t->nlhs;
    for (const auto& a : t->args)
        b.inputs.push_back(a.kind == module_calls::Arg::one_struct ? fields(a.fields)
                                                              : array(module_calls::to_array(a, folder)));
    return b;
}

// Empty when the outcome is the expected one, else what happened.
std::string judge(const Outcome& o, const std::string& module, int nlhs, const std::string& expected) {
    std::ostringstream problem;
    if (!o.clean())
        problem << "left behind: stray " << o.stray_arrays << " blocks " << o.blocks_leaked
                << " files " << o.files_leaked << " heap " << o.heap_leaked << "; ";
    int fills = -1;
    if (expected == "result") fills = nlhs;
    if (expected.compare(0, 6, "fills ") == 0) fills = std::atoi(expected.c_str() + 6);
    if (fills >= 0) {
        if (o.failed) {
            problem << "error '" << o.message << "' (" << o.identifier << ")";
        } else {
            for (int k = 0; k < nlhs; ++k)
                if ((o[k] != nullptr) != (k < fills)) problem << "output " << k + 1 << " wrongly set or unset; ";
        }
        return problem.str();
    }
    const std::string message = module_failures::without_newline(o.message);
    const std::string id = module_failures::identifier_of(module, expected);
    if (id.empty()) {
        problem << "no row of " << module << "'s failure table has the message";
    } else if (!o.failed) {
        problem << "returned instead of an error";
    } else if (o.identifier != id || message != expected) {
        problem << "error '" << o.message << "' (" << o.identifier << ")";
    } else if (!o.no_outputs()) {
        problem << "an output was left in its slot";
    }
    return problem.str();
}

// Every value at every input and named field exactly once; every input and
// output count from 0 to one past the base's.
std::vector<std::string> coverage(const std::string& name, const Base& b, const std::vector<Row>& rows) {
    std::set<std::string> targets;
    for (const auto& r : rows) targets.insert(r.target);
    for (size_t p = 1; p <= b.inputs.size(); ++p) targets.insert(std::to_string(p));
    std::vector<std::string> problems;
    for (const auto& t : targets) {
        std::vector<std::string> want;
        if (t == "inputs" || t == "outputs") {
            int top = t == "inputs" ? static_cast<int>(b.inputs.size()) + 1 : std::max(b.nlhs, 1) + 1;
            for (int k = 0; k <= top; ++k) want.push_back(std::to_string(k));
        } else {
            want = every_label();
            size_t pos = std::stoul(t);
            if (t.find('.') == std::string::npos && pos >= 1 && pos <= b.inputs.size() &&
                b.inputs[pos - 1].is_struct) {
                want.push_back("x0");
                want.push_back("x2");
            }
        }
        std::multiset<std::string> given;
        for (const auto& r : rows)
            if (r.target == t) given.insert(r.labels.begin(), r.labels.end());
        std::string missing, twice, unknown;
        for (const auto& w : want) {
            if (given.count(w) == 0) missing += " " + w;
            if (given.count(w) > 1) twice += " " + w;
        }
        for (const auto& g : std::set<std::string>(given.begin(), given.end()))
            if (std::find(want.begin(), want.end(), g) == want.end()) unknown += " " + g;
        if (!missing.empty() || !twice.empty() || !unknown.empty())
            problems.push_back(name + " " + t + ": missing{" + missing + " } twice{" + twice +
                               " } unknown{" + unknown + " }");
    }
    return problems;
}

class RefusalTables : public testing::TestWithParam<std::string> {};

TEST_P(RefusalTables, EveryRowInTheStandInHost) {
    const std::string module = GetParam();
    text_fixture::TempDir dir;
    std::string root;
    for (const auto& [name, content] : module_calls::table_data().fixtures) {
        const std::string path = dir.write(name, content);
        root = path.substr(0, path.rfind('/'));
    }
    ASSERT_FALSE(root.empty()) << "the tables name no fixture";
    const std::vector<Row> rows = read_tables();
    std::set<std::string> bases;
    for (const auto& r : rows)
        if (r.base.substr(0, r.base.find('/')) == module) bases.insert(r.base);
    ASSERT_FALSE(bases.empty()) << "no table for " << module;
    int calls = 0;
    for (const auto& name : bases) {
        const Base b = base_call(name, root);
        std::vector<Row> mine;
        for (const auto& r : rows)
            if (r.base == name) mine.push_back(r);
        for (const auto& p : coverage(name, b, mine)) ADD_FAILURE() << p;
        for (const auto& r : mine) {
            for (const auto& label : r.labels) {
                std::vector<Array> owned;
                int nlhs = b.nlhs;
                size_t count = b.inputs.size();
                if (r.target == "inputs") count = std::stoul(label);
                for (size_t k = 0; k < count; ++k)
                    owned.push_back(k < b.inputs.size() ? copy(b.inputs[k].value.get()) : scalar(1));
                if (r.target == "outputs") {
                    nlhs = std::stoi(label);
                } else if (r.target != "inputs") {
                    size_t dot = r.target.find('.');
                    size_t pos = std::stoul(r.target.substr(0, dot)) - 1;
                    const Input& in = b.inputs.at(pos);
                    if (dot == std::string::npos) {
                        owned[pos] = value_of(label, &in, root);
                    } else {
                        Array v = value_of(label, nullptr, root);
                        owned[pos] = make_struct(in.fields, 1, 1, r.target.substr(dot + 1), v.get());
                    }
                }
                std::vector<const mxArray*> args;
                for (const auto& a : owned) args.push_back(a.get());
                const long before = live_arrays();
                Outcome o = call(b.entry, nlhs, args);
                ++calls;
                std::string p = judge(o, b.module, nlhs, r.expected);
                if (o.failed && live_arrays() != before) p += "; arrays left alive";
                EXPECT_TRUE(p.empty()) << r.where << ", " << name << " " << r.target << " = " << label
                                       << ": expected '" << r.expected << "', " << p;
            }
        }
    }
    for (const auto& name : bases)
        if (const auto* t = module_calls::table_call(name))
            for (const auto& a : t->args)
                if (a.kind == module_calls::Arg::file_name) std::remove((root + "/" + a.text).c_str());
    EXPECT_GT(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Modules, RefusalTables,
                         testing::ValuesIn(module_entries::names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return std::string(info.param);
                         });

}  // namespace
