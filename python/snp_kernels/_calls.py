"""What every wrapper of an extension call shares: the failure raised as its
class, file names as ``open`` takes them, and indices as NumPy takes them."""
import contextlib
import functools
import operator
import os

import numpy as np

from . import errors


@contextlib.contextmanager
def raised_as_kind(file=None):
    """Re-raises a failure of the extension as the class of its kind, with
    ``filename`` the name as the caller gave it (file) for a file fault."""
    try:
        yield
    except errors.SnpKernelsError as raw:
        kind = errors.kind_of(raw)
        # The name as the caller gave it, where the wrapper knows it.
        on_file = kind not in ("argument", "argument count", "index type", "memory", "interrupt")
        filename = file if file is not None and on_file else raw.filename
        extra = {k: v for k, v in raw.__dict__.items()
                 if k not in ("message", "identifier", "errno", "filename", "kind")}
        err = errors.error(raw.kind or kind, raw.message, raw.identifier, errno=raw.errno,
                           filename=filename, **extra)
        if type(err) is type(raw) and err.errno == raw.errno and err.filename == raw.filename:
            raise
        raise err.with_traceback(raw.__traceback__) from None


def file_name(name):
    """(what the module opens, the name as the caller gave it): str, bytes or
    os.PathLike as ``open`` takes them, a leading "~" a folder of that name
    (the modules would read it as the home folder, ``open`` does not)."""
    try:
        given = os.fspath(name)
    except TypeError:
        return name, None  # the module refuses it with its own message
    if isinstance(given, str) and given.startswith("~"):
        return "./" + given, given
    if isinstance(given, bytes) and given.startswith(b"~"):
        return b"./" + given, given
    return given, given


def as_array(value):
    """np.asarray, and an object array for what NumPy cannot stack (the
    module then refuses it with its own message)."""
    try:
        return np.asarray(value)
    except (ValueError, TypeError):
        a = np.empty(1, dtype=object)
        a[0] = value
        return a


def positions(value, module, what, extent=None, too_large=None):
    """0-based positions, as float64 1-based indices for the module: an
    integer, a sequence or array of integers, a range, a slice or a boolean
    mask (the positions where it is True). Negative integers are not counted
    from the end: the module refuses them as out of range. A slice with a
    negative or missing stop needs the extent, where the call knows one
    (extent: a count, or a function giving it, called only for a slice).
    too_large: a call the module refuses as too large, for 2^31 or more
    indices (refused before they are copied)."""
    if isinstance(value, slice):
        if callable(extent):
            extent = extent()  # only a slice needs it
        if extent is None:
            start, stop, step = value.start, value.stop, value.step
            if stop is None or (start or 0) < 0 or stop < 0:
                raise errors.ArgumentError(
                    f"a slice of {what} needs a stop and no negative bounds here (the extent "
                    "is known only once the file is read)", f"{module}:openSlice")
            value = range(operator.index(start or 0), operator.index(stop),
                          operator.index(step if step is not None else 1))
        else:
            value = range(*value.indices(extent))
    count = len(value) if isinstance(value, range) else np.size(value) \
        if isinstance(value, np.ndarray) else 0
    if too_large is not None:
        check_size(count, too_large, what)
    if isinstance(value, range):
        p = np.arange(value.start, value.stop, value.step, dtype=np.int64)
    else:
        a = as_array(value)
        if a.size == 0 and a.dtype.kind in "fO" and not isinstance(value, np.ndarray):
            a = a.astype(np.int64)  # [] and () are empty integer lists
        if a.dtype.kind == "b":
            if a.ndim == 0:
                raise errors.IndexTypeError(
                    f"{what}: a boolean index must be a mask (an array), not one value",
                    f"{module}:indexNotInteger")
            p = np.flatnonzero(a)
        elif a.dtype.kind in "iu":
            p = a.reshape(-1)
        else:
            raise errors.IndexTypeError(
                f"{what} must be integers, a range, a slice or a boolean mask, not {a.dtype}",
                f"{module}:indexNotInteger")
    # Past 2^53 the float rounds, but every such index is out of range anyway.
    return p.astype(np.float64) + 1.0



def refusal(failing_call, **attributes):
    """The module's own refusal, as failing_call (a call the module refuses
    for this reason) raises it, with attributes added (detail: what is
    wrong): refusals of the top level's own shape rules keep the module's
    message and identifier."""
    try:
        with raised_as_kind():
            failing_call()
    except errors.SnpKernelsError as err:
        err.__dict__.update(attributes)
        err.__traceback__ = None
        return err
    raise AssertionError("the module accepted a call it refuses")


# The modules' limit on element counts and extents (signed 32 bits).
LIMIT = 2**31


def huge():
    """A float64 array of LIMIT elements that takes no memory: the modules
    refuse it on its shape, before any copy."""
    return np.broadcast_to(np.float64(0.0), (LIMIT,))


def check_size(count, failing_call, what):
    """Refuses count elements, before a wrapper copies them, as the module
    refuses an input that large (failing_call makes the module do so)."""
    if count >= LIMIT:
        raise refusal(failing_call, detail=f"{what} has {count} elements, 2^31 or more")


def top_level(module):
    """A top-level call of the module: NumPy's allocation failures in the
    wrapper's own conversions become the module's OutOfMemory."""
    def wrap(f):
        @functools.wraps(f)
        def call(*args, **keywords):
            try:
                return f(*args, **keywords)
            except MemoryError as e:
                if isinstance(e, errors.SnpKernelsError):
                    raise
                raise errors.error("memory", "Out of memory", f"{module}:outOfMemory") from None
        return call
    return wrap


def module_error(module, reason, **attributes):
    """The module's own failure for this reason, as its table gives it (the
    extension's help lists each row as "message"  module:reason)."""
    from . import _kernels
    identifier = f"{module}:{reason}"
    for line in getattr(_kernels, module).__doc__.splitlines():
        text, _, ident = line.strip().rpartition("  ")
        if ident == identifier and text.startswith('"') and text.endswith('"'):
            err = errors.error(errors.KIND_OF_REASON.get(reason, "argument"), text[1:-1],
                               identifier)
            err.__dict__.update(attributes)
            return err
    raise AssertionError(f"{identifier} is no failure of {module}")
