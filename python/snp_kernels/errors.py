"""Exceptions raised by the snp_kernels calls.

Every failure carries the module's fixed message (``str(err)``, exactly the
text the Octave module raises) and its identifier ``"<module>:<reason>"``
(``err.identifier``), as ``err.identifier`` of an Octave error.
"""


class SnpKernelsError(Exception):
    """Base of every error of the nine calls."""

    def __init__(self, message, identifier):
        super().__init__(message)
        self.message = message
        self.identifier = identifier

    # The module's message exactly, whatever OSError would make of the
    # errno and filename attributes.
    def __str__(self):
        return self.message


class ArgumentError(SnpKernelsError, ValueError):
    """An argument the call refuses: wrong count, class, shape or value."""


class FileError(SnpKernelsError, OSError):
    """A file that cannot be opened, read or written, or holds no valid table."""


class OutOfMemory(SnpKernelsError, MemoryError):
    """The call could not allocate its tables."""


class Interrupted(SnpKernelsError, KeyboardInterrupt):
    """The call was ended by Ctrl-C."""


class SnpKernelsWarning(UserWarning):
    """A warning of a call, with its identifier ``"<module>:<reason>"``."""

    def __init__(self, message, identifier):
        super().__init__(message)
        self.message = message
        self.identifier = identifier


# The class of each kind of failure the modules' tables name.
_CLASS_OF_KIND = {
    "argument": ArgumentError,
    "file": FileError,
    "content": FileError,
    "memory": OutOfMemory,
    "interrupt": Interrupted,
}


def _from_host(kind, message, identifier, errno, filename):
    """The exception for a failed call, as the extension raises it: the
    class its table's kind names, with .kind, .errno and .filename (None
    where not known)."""
    err = _CLASS_OF_KIND.get(kind, ArgumentError)(message, identifier)
    err.kind = kind
    err.errno = errno
    err.filename = filename
    return err


def _warn_from_host(identifier, message):
    """A call's warning, through Python's warnings module."""
    import warnings
    warnings.warn(SnpKernelsWarning(message, identifier), stacklevel=3)
