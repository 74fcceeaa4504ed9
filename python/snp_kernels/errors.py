"""Exceptions raised by the snp_kernels calls.

Every failure carries the module's fixed message (``str(err)``, the text the
Octave module shows, without a trailing newline) and its identifier
``"<module>:<reason>"`` (``err.identifier``), as ``err.identifier`` of an
Octave error. Each class also derives from the built-in exception a Python
caller would catch for that fault:

  ArgumentError          ValueError          an argument the call refuses
  ArgumentCountError     TypeError           a wrong number of arguments
  IndexTypeError         TypeError           an index that is no integer,
                                             slice or boolean mask
  FileNotFound           FileNotFoundError   no such file or folder
  FilePermissionError    PermissionError     access denied
  IsADirectory           IsADirectoryError   a folder where a file belongs
  NotADirectory          NotADirectoryError  a file where a folder belongs
  FileError              OSError             any other fault of the file
                                             system (a failed read or write)
  ContentError           ValueError          the file holds no valid table
                                             (a NUL byte, a changed file...)
  OutOfMemory            MemoryError         the call could not allocate
  Interrupted            KeyboardInterrupt   Ctrl-C ended the call

The file classes carry ``errno`` and ``filename`` (as ``open`` sets them,
where the call knows them) and ``strerror``. Every error pickles and copies
with its class, message, identifier and other attributes, so it crosses a
process pool or a Dask cluster intact.
"""
import errno as _errno
import os as _os
import sys as _sys
import warnings as _warnings


def _one_line(message):
    # Octave drops one trailing newline of a module's message; so does Python.
    return message[:-1] if message.endswith("\n") else message


def _rebuild(cls, message, identifier, errno, filename):
    return cls(message, identifier, errno=errno, filename=filename)


class SnpKernelsError(Exception):
    """Base of every error of the calls."""

    def __init__(self, message, identifier, *, errno=None, filename=None, kind=None):
        message = _one_line(message)
        super().__init__(*self._base_args(message, errno, filename))
        self.message = message
        self.identifier = identifier
        self.kind = kind  # the kind the module's table gives, where it raised the error
        if not isinstance(self, OSError):
            self.errno = errno
            self.filename = filename

    @staticmethod
    def _base_args(message, errno, filename):
        return (message,)

    def __str__(self):
        return self.message

    def __repr__(self):
        return f"{type(self).__name__}({self.message!r}, {self.identifier!r})"

    def __reduce__(self):
        state = {k: v for k, v in self.__dict__.items()
                 if k not in ("message", "identifier", "errno", "filename")}
        return (_rebuild, (type(self), self.message, self.identifier, self.errno, self.filename),
                state)


class ArgumentError(SnpKernelsError, ValueError):
    """An argument the call refuses: its class, shape or value."""


class ArgumentCountError(SnpKernelsError, TypeError):
    """A wrong number of arguments (the Octave forms count their own)."""


class IndexTypeError(SnpKernelsError, TypeError):
    """An index that is no integer, integer array, range, slice or boolean mask."""


class FileError(SnpKernelsError, OSError):
    """A file the call cannot open, read or write."""

    @staticmethod
    def _base_args(message, errno, filename):
        # OSError's own fields: errno, strerror and filename.
        if errno is None:
            return (message,) if filename is None else (None, message, filename)
        return (errno, _os.strerror(errno), filename)


class FileNotFound(FileError, FileNotFoundError):
    """No such file, or a missing folder on its path."""


class FilePermissionError(FileError, PermissionError):
    """The file or its folder does not allow the access."""


class IsADirectory(FileError, IsADirectoryError):
    """A folder where the call needs a file."""


class NotADirectory(FileError, NotADirectoryError):
    """A file where the path needs a folder."""


class ContentError(SnpKernelsError, ValueError):
    """The file opened, but what it holds is no valid table."""


class OutOfMemory(SnpKernelsError, MemoryError):
    """The call could not allocate its tables."""


class Interrupted(SnpKernelsError, KeyboardInterrupt):
    """The call was ended by Ctrl-C."""


class SnpKernelsWarning(UserWarning):
    """A warning of a call (a value read by a rule that may mislead), with
    its identifier ``"<module>:<reason>"``: ``warnings.filterwarnings``
    can select it by message, and ``err.identifier`` tells it apart."""

    def __init__(self, message, identifier):
        super().__init__(message)
        self.message = message
        self.identifier = identifier

    def __reduce__(self):
        return (type(self), (self.message, self.identifier), dict(self.__dict__))


# The one place where a failure's kind chooses its class. The modules'
# failure tables name the kind of each row (argument, file, content,
# memory, interrupt); a file fault is refined by its errno and a few
# reasons by the table below. A kind not listed raises ArgumentError.
KIND_CLASSES = {
    "argument": ArgumentError,
    "argument count": ArgumentCountError,
    "index type": IndexTypeError,
    "file": FileError,
    "file-not-found": FileNotFound,
    "permission": FilePermissionError,
    "is-a-directory": IsADirectory,
    "not-a-directory": NotADirectory,
    "content": ContentError,
    "memory": OutOfMemory,
    "interrupt": Interrupted,
}

# A file fault's kind from its errno, where the table says only "file": the
# classes open() raises for the same errno.
ERRNO_KINDS = {
    _errno.ENOENT: "file-not-found",
    _errno.EACCES: "permission",
    _errno.EPERM: "permission",
    _errno.EISDIR: "is-a-directory",
    _errno.ENOTDIR: "not-a-directory",
}

# Kinds by identifier reason, for failures that come without their kind.
REASON_KINDS = {
    "wrongInputCount": "argument count",
    "tooFewInputs": "argument count",
    "wrongOutputCount": "argument count",
    "tooManyOutputs": "argument count",
    "nulInLine": "content",
    "lineTooLong": "content",
    "emptyRow": "content",
    "differentColumns": "content",
    "fileChanged": "content",
    "notNumber": "content",
}

# Kinds of the failures the top level raises in a module's name.
KIND_OF_REASON = {"outOfMemory": "memory", "interrupted": "interrupt"}

# The kind a class stands for, for failures raised as a bare class.
_CLASS_KINDS = {cls: kind for kind, cls in KIND_CLASSES.items()}


def _refined(kind, identifier, errno):
    reason = identifier.partition(":")[2]
    if kind in ("argument", "file"):
        kind = REASON_KINDS.get(reason, kind)
    if kind == "file" and errno is not None:
        kind = ERRNO_KINDS.get(errno, kind)
    return kind


def kind_of(err):
    """The kind of a failure: its table's (``err.kind``) or its class's,
    refined by its reason and errno."""
    kind = getattr(err, "kind", None) or _CLASS_KINDS.get(type(err), "argument")
    return _refined(kind, err.identifier, err.errno)


def error(kind, message, identifier, *, errno=None, filename=None, **attributes):
    """The exception of a failure of this kind."""
    cls = KIND_CLASSES.get(_refined(kind, identifier, errno), ArgumentError)
    err = cls(message, identifier, errno=errno, filename=filename, kind=kind)
    err.__dict__.update(attributes)
    return err


def _from_host(kind, message, identifier, errno, filename, detail=None):
    """The exception of a failed call, as the extension raises it, with
    .detail: which input was refused, what was expected and what given
    (None where not known)."""
    return error(kind, message, identifier, errno=errno, filename=filename, detail=detail)


def _warn_from_host(identifier, message):
    """A call's warning, through Python's warnings module, shown at the
    caller's line (the first frame outside this package)."""
    here = _os.path.dirname(_os.path.abspath(__file__))
    level, frame = 1, _sys._getframe(0)
    while frame is not None and _os.path.dirname(_os.path.abspath(frame.f_code.co_filename)) == here:
        frame = frame.f_back
        level += 1
    _warnings.warn(SnpKernelsWarning(message, identifier), stacklevel=level)
