"""Failures as Python reports them: each file fault as the class open()
raises for it, with errno and filename; content faults as ValueErrors;
messages without a trailing newline and identifiers on every one; file
names in every form open() takes; and errors that cross process boundaries
(pickle, copy, a process pool, a Dask cluster) with class, message and
identifier intact."""
import copy
import errno
import multiprocessing
import os
import pathlib
import pickle
import subprocess
import sys

import numpy as np
import pytest

import snp_kernels as sk
from conftest import REPO

M = np.array([[1.0, 2.0], [3.0, 4.0]])


class Name:
    """An os.PathLike of the caller's own."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


def write(path, data):
    pathlib.Path(path).write_bytes(data)
    return path


# (what to prepare, the call, the built-in class, our class, identifier, errno)
FAULTS = [
    (None, lambda d: sk.text_slice(d / "absent.txt", [0], [0]), FileNotFoundError, sk.FileNotFound,
     "text_slice:cannotOpen", errno.ENOENT),
    (None, lambda d: sk.text_to_bits(d / "absent.txt"), FileNotFoundError, sk.FileNotFound,
     "text_to_bits:cannotOpen", errno.ENOENT),
    (None, lambda d: sk.text_dump(M, d / "no_folder" / "m.txt", " %d"), FileNotFoundError,
     sk.FileNotFound, "text_dump:cannotOpen", errno.ENOENT),
    (None, lambda d: sk.text_slice(d, [0], [0]), IsADirectoryError, sk.IsADirectory,
     "text_slice:cannotOpen", errno.EISDIR),
    (None, lambda d: sk.text_to_bits(d), IsADirectoryError, sk.IsADirectory,
     "text_to_bits:cannotOpen", errno.EISDIR),
    (None, lambda d: sk.text_dump(M, d, " %d"), IsADirectoryError, sk.IsADirectory,
     "text_dump:cannotOpen", errno.EISDIR),
    ("m.txt", lambda d: sk.text_slice(d / "m.txt" / "x", [0], [0]), NotADirectoryError,
     sk.NotADirectory, "text_slice:cannotOpen", errno.ENOTDIR),
    ("m.txt", lambda d: sk.text_dump(M, d / "m.txt" / "x", " %d"), NotADirectoryError,
     sk.NotADirectory, "text_dump:cannotOpen", errno.ENOTDIR),
    ("nul.txt", lambda d: sk.text_slice(d / "nul.txt", [1], [0]), ValueError, sk.ContentError,
     "text_slice:nulInLine", None),
    ("nul.txt", lambda d: sk.text_to_bits(d / "nul.txt"), ValueError, sk.ContentError,
     "text_to_bits:nulInLine", None),
    ("ragged.txt", lambda d: sk.text_to_bits(d / "ragged.txt"), ValueError, sk.ContentError,
     "text_to_bits:differentColumns", None),
    ("empty_row.txt", lambda d: sk.text_to_bits(d / "empty_row.txt"), ValueError, sk.ContentError,
     "text_to_bits:emptyRow", None),
]
FIXTURES = {"m.txt": b"1 2\n3 4\n", "nul.txt": b"1 0\n0 \x00 1\n", "ragged.txt": b"1 0\n1\n",
            "empty_row.txt": b"1 0\n\n0 1\n"}


@pytest.mark.parametrize("fixture,call,builtin,cls,identifier,number", FAULTS)
def test_file_faults_raise_the_class_open_raises(tmp_path, fixture, call, builtin, cls, identifier,
                                                 number):
    if fixture:
        write(tmp_path / fixture, FIXTURES[fixture])
    with pytest.raises(builtin) as e:
        call(tmp_path)
    err = e.value
    assert type(err) is cls and isinstance(err, sk.SnpKernelsError)
    assert err.identifier == identifier
    assert not str(err).endswith("\n") and str(err) == err.message
    assert err.errno == number
    if number is not None:
        assert isinstance(err, OSError) and err.strerror == os.strerror(number)
    # The name as the caller gave it (os.fspath of it), whichever form.
    assert err.filename is not None and str(tmp_path) in err.filename


# Runs as an unprivileged user (root reads anything): the class, errno and
# filename of reading an unreadable file and writing into a locked folder.
PERMISSION_CHILD = r"""
import os, sys
import numpy as np
import snp_kernels as sk
folder = sys.argv[1]
if os.geteuid() == 0:
    os.setgid(65534)
    os.setuid(65534)
for call in (lambda: sk.text_slice(os.path.join(folder, "locked.txt"), [0], [0]),
             lambda: sk.text_dump(np.ones((1, 1)), os.path.join(folder, "locked", "m.txt"), " %d")):
    try:
        call()
        print("returned")
    except Exception as e:
        print(type(e).__name__, isinstance(e, PermissionError), e.identifier, e.errno,
              os.path.basename(e.filename))
"""


def test_permission_faults(tmp_path):
    folder = tmp_path / "open"
    folder.mkdir()
    write(folder / "locked.txt", b"1\n").chmod(0)
    (folder / "locked").mkdir()
    (folder / "locked").chmod(0o555)
    folder.chmod(0o755)
    tmp_path.chmod(0o755)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    out = subprocess.run([sys.executable, "-c", PERMISSION_CHILD, str(folder)], env=env,
                         capture_output=True, text=True, timeout=60, cwd="/")
    if "Permission denied" in out.stderr and "snp_kernels" in out.stderr:
        pytest.skip("the unprivileged user cannot read the build tree")
    assert out.stdout.splitlines() == [
        f"FilePermissionError True text_slice:cannotOpen {errno.EACCES} locked.txt",
        f"FilePermissionError True text_dump:cannotOpen {errno.EACCES} m.txt",
    ], out.stderr


@pytest.mark.parametrize("form", [
    str, os.fsencode, pathlib.Path, lambda p: Name(str(p)), lambda p: Name(os.fsencode(p)),
])
def test_names_in_every_form_open_takes(tmp_path, form):
    f = write(tmp_path / "m \xe9\u4e2d.txt", FIXTURES["m.txt"])
    np.testing.assert_array_equal(sk.text_slice(form(f), [1], [0, 1]), [[3, 4]])
    out = tmp_path / "out \xe9.txt"
    sk.text_dump(M, form(out), " %d")
    assert out.read_bytes() == b" 1 2\n 3 4\n"
    with pytest.raises(FileNotFoundError) as e:
        sk.text_to_bits(form(tmp_path / "absent.txt"))
    assert e.value.filename == os.fspath(form(tmp_path / "absent.txt"))


def test_names_that_are_no_utf8(tmp_path):
    name = os.fsencode(tmp_path) + b"/\xff\xfe.txt"
    sk.text_dump(M, name, " %d")
    assert sk.text_to_bits(name).cols == 2
    with open(name, "rb") as f:
        assert f.read() == b" 1 2\n 3 4\n"


def test_a_leading_tilde_is_a_folder_named_so(tmp_path, monkeypatch):
    home = tmp_path / "home"
    work = tmp_path / "work"
    for d in (home, work / "~"):
        d.mkdir(parents=True)
    write(home / "m.txt", b"9 9\n")
    write(work / "~" / "m.txt", FIXTURES["m.txt"])
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.chdir(work)
    # As open() reads it: the folder "~" under the working folder.
    with open("~/m.txt") as f:
        assert f.read() == "1 2\n3 4\n"
    np.testing.assert_array_equal(sk.text_slice("~/m.txt", [0], [0, 1]), [[1, 2]])
    np.testing.assert_array_equal(sk.text_slice(b"~/m.txt", [0], [0, 1]), [[1, 2]])
    sk.text_dump(M, "~/out.txt", " %d")
    assert (work / "~" / "out.txt").exists() and not (home / "out.txt").exists()
    with pytest.raises(FileNotFoundError) as e:
        sk.text_to_bits("~/absent.txt")
    assert e.value.filename == "~/absent.txt"
    # The Octave form keeps Octave's rule: the home folder.
    np.testing.assert_array_equal(sk.octave.text_slice("~/m.txt", [1], [1, 2]), [[9, 9]])


def made_errors(tmp_path):
    """Errors as the calls raise them, and as a caller builds them."""
    out = []
    for call in (lambda: sk.text_slice(tmp_path / "absent.txt", [0], [0]),
                 lambda: sk.text_slice(tmp_path, [0], [0]),
                 lambda: sk.allele_cost([0, 0], [3], [[1]], [0], np.ones((1, 1, 1))),
                 lambda: sk.allele_cost([0, 0], [0], [[1]], [0], np.ones(1)),
                 lambda: sk.octave.text_slice("x"),
                 lambda: sk.text_slice("x", [0.5], [0]),
                 lambda: sk.text_to_bits(write(tmp_path / "nul.txt", FIXTURES["nul.txt"]))):
        try:
            call()
        except sk.SnpKernelsError as e:
            out.append(e)
    out.append(sk.OutOfMemory("Out of memory\n", "hmm_smooth:outOfMemory"))
    out.append(sk.Interrupted("Interrupted by the user", "hmm_smooth:interrupted"))
    out.append(sk.FileError("cannot read file\n", "text_slice:readError", errno=errno.EIO,
                            filename=b"f\xff"))
    return out


def same_error(a, b):
    return (type(a) is type(b) and str(a) == str(b) and a.args == b.args
            and a.identifier == b.identifier and a.errno == b.errno and a.filename == b.filename
            and getattr(a, "detail", None) == getattr(b, "detail", None))


@pytest.mark.parametrize("round_trip", [
    lambda e: pickle.loads(pickle.dumps(e)), lambda e: pickle.loads(pickle.dumps(e, protocol=0)),
    copy.copy, copy.deepcopy,
], ids=["pickle", "pickle0", "copy", "deepcopy"])
def test_errors_survive_pickle_and_copy(tmp_path, round_trip):
    errors = made_errors(tmp_path)
    assert len(errors) == 10
    assert {type(e) for e in errors} >= {sk.FileNotFound, sk.IsADirectory, sk.ArgumentError,
                                         sk.ArgumentCountError, sk.IndexTypeError, sk.ContentError}
    for e in errors:
        e.note = "kept"  # the caller's own attributes travel too
        back = round_trip(e)
        assert same_error(e, back), (e, back)
        assert back.note == "kept"


def failing_task(k):
    if k == 0:
        sk.text_slice(f"/nonexistent-{os.getpid()}/m.txt", [0], [0])
    return sk.lse_combine([k, "x"])


def test_errors_cross_a_process_pool():
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        for k, cls, identifier in [(0, sk.FileNotFound, "text_slice:cannotOpen"),
                                   (1, sk.ArgumentError, "lse_combine:notRealDouble")]:
            with pytest.raises(cls) as e:
                pool.map_async(failing_task, [k]).get(timeout=120)
            assert e.value.identifier == identifier
            if k == 0:
                assert e.value.errno == errno.ENOENT and e.value.filename.endswith("/m.txt")


DASK_CHILD = r"""
import sys
from dask.distributed import Client, LocalCluster
import snp_kernels as sk
from place_many_dask import place_rows

with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, host="127.0.0.1",
                  dashboard_address=None) as cluster, Client(cluster) as client:
    for future in (client.submit(place_rows, sys.argv[1], 1, 2, 10, pure=False),
                   client.submit(sk.bits_slice, [[1]], [0], [0], pure=False)):
        try:
            future.result(timeout=120)
            print("returned")
        except Exception as e:
            print(type(e).__module__, type(e).__name__, e.identifier, repr(str(e)),
                  getattr(e, "filename", None) is not None)
"""


def test_errors_cross_a_dask_cluster(tmp_path):
    pytest.importorskip("dask.distributed")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [str(REPO / "examples")] + [p for p in sys.path if p]))
    out = subprocess.run([sys.executable, "-c", DASK_CHILD, str(tmp_path / "no_study")], env=env,
                         capture_output=True, text=True, timeout=300, cwd=tmp_path)
    assert out.stdout.splitlines() == [
        "snp_kernels.errors FileNotFound text_slice:cannotOpen 'cannot open file' True",
        "snp_kernels.errors ArgumentError bits_slice:notUint8 "
        "'Packed matrix is not a real uint8 array' False",
    ], out.stderr[-3000:]


def test_fault_of_a_name_that_is_no_utf8(tmp_path):
    name = os.fsencode(tmp_path) + b"/\xff/absent.txt"
    with pytest.raises(FileNotFoundError) as e:
        sk.text_slice(name, [0], [0])
    assert e.value.filename == name                     # as given, as open() keeps it
    with pytest.raises(FileNotFoundError) as e:
        sk.octave.text_slice(name, [1], [1])
    assert os.fsencode(e.value.filename) == name


def test_warnings_point_at_the_callers_line():
    # A frame inside the package (as a call's wrapper is) is skipped: the
    # warning names the line that called into the package.
    package = pathlib.Path(sk.__file__).parent
    code = compile("def inner():\n    errors._warn_from_host('text_slice:notNumber', '2 tokens')\n",
                   str(package / "wrapper_frame.py"), "exec")
    scope = {"errors": sk.errors}
    exec(code, scope)
    with pytest.warns(sk.SnpKernelsWarning) as caught:
        scope["inner"]()
    assert caught[0].filename == __file__
    assert caught[0].message.identifier == "text_slice:notNumber"
