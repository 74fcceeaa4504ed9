// A module's Python form: its contract run over the NumPy view, each of our
// failures turned into the module's error, warnings shown once the call has
// succeeded.
#pragma once

#include <pybind11/pybind11.h>

#include <new>
#include <string>

#include "core/failure.h"
#include "python/src/errors.h"
#include "python/src/interrupt.h"
#include "python/src/numpy_view.h"

namespace snp::python {

// takes_nargout: the Octave form looks at the number of outputs, and the
// Python form takes it as the keyword nargout.
template <class Call>
py::object run_call(const py::args& args, int nargout, bool takes_nargout) {
    numpy_view view(Call::name, args, nargout);
    try {
        Call::run(view);
    } catch (const failure_error& f) {
        if (f.code == failure::interrupted) rethrow_handler_exception();
        throw_row(Call::name, Call::failures, f, view.file());
    } catch (const std::bad_alloc&) {
        throw_row(Call::name, Call::failures, failure_error{failure::out_of_memory, 0}, view.file());
    }
    // Where Octave's host would complain of an output left unset.
    const int made = view.filled();
    if (takes_nargout && made > 0 && nargout > made)
        throw py::type_error(std::string(Call::name) + " returns at most " + std::to_string(made) +
                             " outputs");
    show_warnings(view.warnings());
    return view.result();
}

}  // namespace snp::python
