// Test-side view of the stand-in host: build input arrays, call a module's
// entry point as a host would, and see what it left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mex/stand_in/stand_in_mex.h"

namespace stand_in {

// What the stand-in's error calls throw; fixed buffers so that raising it
// allocates nothing the leak count would see.
struct HostError {
    char id[128];
    char message[1024];
};

using Entry = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

struct ArrayDeleter {
    void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// A warning the call raised (mexWarnMsgIdAndTxt), as the host shows it.
struct Warning {
    std::string identifier;
    std::string message;
};

struct Outcome {
    bool failed = false;
    std::string identifier;
    std::string message;     // exactly as the module raised it
    std::vector<Array> out;  // one per slot (at least one); null = unset
    int stray_arrays = 0;    // created by the call, not handed over
    int blocks_leaked = 0;   // mxMalloc/mxArrayToString blocks never freed
    int files_leaked = 0;    // descriptors the call left open
    long long heap_leaked = 0;  // bytes still held after a failed call
    std::vector<Warning> warnings;  // in the order raised

    // Nothing of the call survives but its outputs.
    bool clean() const {
        return stray_arrays == 0 && blocks_leaked == 0 && files_leaked == 0 &&
               heap_leaked == 0;
    }
    // No output slot was filled.
    bool no_outputs() const {
        for (const auto& a : out)
            if (a) return false;
        return true;
    }
    const mxArray* operator[](size_t i) const { return out.at(i).get(); }
};

// Calls the entry point with nlhs output slots (the host always gives at
// least one) and the inputs. On a host error, frees what the call created,
// as MATLAB and Octave do.
Outcome call(Entry entry, int nlhs, const std::vector<const mxArray*>& inputs);

// Input constructors. Values are column-major.
Array real(mwSize m, mwSize n, const std::vector<double>& values = {});
Array real_nd(const std::vector<mwSize>& dims, const std::vector<double>& values = {});
Array scalar(double v);
Array row(const std::vector<double>& values);
Array column(const std::vector<double>& values);
Array uint8(mwSize m, mwSize n, const std::vector<uint8_t>& values = {});
Array text(const std::string& s);
Array text_rows(const std::vector<std::string>& rows);  // char matrix, equal lengths
Array of_class(mxClassID cls, mwSize m, mwSize n);      // zero-filled numeric/logical
Array complex_real(mwSize m, mwSize n, const std::vector<double>& values = {});
Array sparse(mwSize m, mwSize n);
Array cell(mwSize m, mwSize n);
Array function_handle();
// Struct array of m x n elements; every element gets a copy of each field.
Array structure(mwSize m, mwSize n,
                std::vector<std::pair<std::string, Array>> fields = {});
Array copy(const mxArray* a);

// Elements of an output, for assertions.
std::vector<double> doubles(const mxArray* a);
std::vector<uint8_t> bytes(const mxArray* a);
std::vector<mwSize> dims(const mxArray* a);

// Warnings raise a host error instead, as after warning('error', id) (for
// fault tests); off after each call.
void warnings_as_errors(bool on);

// Console text written by mexPrintf since the last clear.
const std::string& console();
void clear_console();

// Whether heap_leaked can see the heap here (not under valgrind).
bool heap_counted();

// Arrays alive in the process (inputs included).
long live_arrays();

// The next host allocation after `count` more succeed fails as a host out of
// memory error would (count < 0: never). For fault tests.
void fail_host_allocation_after(long count);

// Runs the action, once, just before the host allocation after `count` more
// (count < 0: never): a fault of the environment at a chosen point of a
// call, such as a file that changes between the two passes of a reader.
void at_host_allocation(long count, std::function<void()> action);

// Arms a pending interrupt that the module sees from its polls-th look on
// (0: at once); negative disarms. Disarmed after each call.
void interrupt_after(long long polls);

}  // namespace stand_in
