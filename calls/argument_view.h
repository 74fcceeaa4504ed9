// The argument view: what a module's contract (calls/<name>.h) asks of the
// host that called it. Each host implements it once, as a class with these
// members (mex/mex_view.h for Octave, MATLAB and the stand-in host;
// python/src/numpy_view.h for NumPy); the contracts are templates over it
// and never see a host type.
//
// An input is named by an `arg`: its position (0-based, the contract's
// IN_* names) or a struct field handed out by field(). Reading:
//   int  inputs()                      how many inputs the call has
//   int  outputs()                     how many outputs were asked for
//   bool is_real_double(arg)           readable as real doubles (a host may
//                                      convert classes it holds exactly)
//   bool is_uint8(arg)                 a real uint8 array
//   bool is_record(arg)                a struct (mapping) with an element
//   arg  field(arg, name)              that element's field, or kNoArg
//   bool number(arg, double*)          the first element of a real, full,
//                                      non-empty numeric or logical input
//   text_status text(arg, std::string*)   a char input as bytes
//   int64_t rows(arg), cols(arg)       extents as the MEX host sees them
//                                      (columns: the trailing extents side
//                                      by side), saturated far above 2^31
//   const double*  doubles(arg)        the values, read in place where the
//                                      host allows; valid for the call
//   const double*  checked_doubles(arg)  the same, but values no other
//                                      thread can change during the call:
//                                      for values that are checked, then
//                                      used as indices or codes
//   const uint8_t* bytes(arg)          the bytes of a uint8 input
//   void note_file(const std::string&) the file the call works on, for
//                                      hosts that name it in an error
// Results, each created zero-filled and put in its slot at once (on a
// failure the host frees it with the call):
//   double*  create_doubles(slot, rows, cols)
//   uint8_t* create_bytes(slot, rows, cols)
//   void     create_texts(slot, texts)  a 1 x n list of texts (a cell
//                                      array of char rows; a Python list
//                                      of str), from a std::vector of
//                                      std::string
// Running:
//   void warn(reason, text)            a warning "<module>:<reason>" with
//                                      the text as data; shown when the
//                                      call has returned
//   void compute(fn)                   runs the kernel: the host may let
//                                      other threads run meanwhile, so fn
//                                      touches no host object
// Failures are raised, never returned: snp::raise(failure) with a code of
// the contract's table.
#pragma once

#include <cstdint>

namespace snp::calls {

using arg = int;
inline constexpr arg kNoArg = -1;

enum class text_status { ok, not_text, has_nul };

}  // namespace snp::calls
