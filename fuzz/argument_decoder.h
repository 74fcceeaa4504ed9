// Turns fuzzer bytes into a host argument set for the stand-in host: any
// number of inputs of any class, shape and value (generic form), or an
// argument set whose shapes mostly agree (structured forms), so that the
// fuzzer reaches the numeric code as well as the refusals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mex/stand_in/harness.h"

namespace fuzz {

class ByteStream {
public:
    ByteStream(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    uint8_t byte() { return p_ == end_ ? 0 : *p_++; }
    unsigned below(unsigned n) { return n ? byte() % n : 0; }
    double value();  // mostly from a table of telling values
    std::string rest() { std::string s(p_, end_); p_ = end_; return s; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

struct ArgumentSet {
    int nlhs = 1;
    std::vector<stand_in::Array> inputs;
    std::vector<const mxArray*> pointers() const;
};

// Any class, any shape: every refusal path.
ArgumentSet decode_generic(ByteStream& in);

// Shapes derived from a few small counts, with an occasional one-off
// perturbation: the genotype model's five inputs.
ArgumentSet decode_genotype_model(ByteStream& in);

// The HMM's five or six inputs.
ArgumentSet decode_hmm(ByteStream& in);

// A real double array of the given extents, values from the stream.
stand_in::Array doubles_from(ByteStream& in, mwSize m, mwSize n);

}  // namespace fuzz
