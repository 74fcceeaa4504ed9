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


class ArgumentError(SnpKernelsError, ValueError):
    """An argument the call refuses: wrong count, class, shape or value."""


class FileError(SnpKernelsError, OSError):
    """A file that cannot be opened, read or written, or holds no valid table."""


class OutOfMemory(SnpKernelsError, MemoryError):
    """The call could not allocate its tables."""


class Interrupted(SnpKernelsError, KeyboardInterrupt):
    """The call was ended by Ctrl-C."""
