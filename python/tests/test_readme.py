"""Every code block of the README runs as pasted: the Python ones in a fresh
interpreter, the Octave ones in a fresh octave-cli with only the modules on
the path, each section's blocks in order in one session in an empty folder,
and a block that says what it prints ("# prints:" or "% prints:") prints
exactly that (blank runs folded). Shell commands (the build and test
commands, the examples' command lines) are not run here: the test command
runs them itself. A block after a "<!-- not run: why -->" line is not run."""
import os
import re
import subprocess
import sys

import pytest

from conftest import REPO

SHELL_WORDS = ("make", "cmake", "cd", "octave", "octave-cli", "/usr/bin/python3", "~/snp-venv/",
               "PYTHONPATH=", "examples/", "bench/", "BENCH=", "pip", "sudo", "apt-get", "tests/",
               "SNP_", "git")
MARK = "@@ block end @@"


def blocks(text):
    """(section, language, code, first line number) of every indented block."""
    out, section, top, skip_next = [], "", "", False
    lines = text.splitlines()
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("#"):
            section = line.lstrip("#").strip()
            if line.startswith("## "):
                top = section
        elif line.startswith("<!-- not run:"):
            skip_next = True
        elif line.startswith("    ") and (k == 0 or not lines[k - 1].strip()
                                            or lines[k - 1].startswith("<!-- not run:")):
            start = k
            body = []
            while k < len(lines) and (lines[k].startswith("    ") or not lines[k].strip()):
                body.append(lines[k])
                k += 1
            while body and not body[-1].strip():
                body.pop()
            indent = min(len(b) - len(b.lstrip()) for b in body if b.strip())
            code = "\n".join(b[indent:] for b in body)
            first = code.split(None, 1)[0]
            if skip_next:
                language = "not run"
            elif first.startswith(SHELL_WORDS) or first.startswith("%"):
                language = "shell"
            else:
                language = "python" if top == "Python" else "octave"
            out.append((section, language, code, start + 1))
            skip_next = False
            continue
        k += 1
    return out


def expected_output(code, comment):
    """The lines after "<comment> prints:", without the comment mark."""
    lines = code.splitlines()
    for k, line in enumerate(lines):
        if line.strip() == f"{comment} prints:":
            return [l.strip()[len(comment):].strip() for l in lines[k + 1:]
                    if l.strip().startswith(comment)]
    return None


def folded(text):
    return [" ".join(l.split()) for l in text.splitlines() if l.strip()]


README = (REPO / "README.md").read_text()
BLOCKS = blocks(README)


def pieces(code, comment):
    """The block cut after each of its "prints:" comments: each piece's
    output is compared with its own."""
    out, current, in_prints = [], [], False
    for line in code.splitlines():
        if in_prints and not line.strip().startswith(comment):
            out.append("\n".join(current))
            current, in_prints = [], False
        current.append(line)
        if line.strip() == f"{comment} prints:":
            in_prints = True
    out.append("\n".join(current))
    return [p for p in out if p.strip()]


def sections(language):
    comment = "#" if language == "python" else "%"
    out = {}
    for section, lang, code, line in BLOCKS:
        if lang == language:
            out.setdefault(section, []).extend((p, line) for p in pieces(code, comment))
    return sorted(out.items(), key=lambda item: item[1][0][1])


def test_blocks_are_found_and_sorted():
    kinds = {lang for _, lang, _, _ in BLOCKS}
    assert {"python", "octave", "shell"} <= kinds
    assert sum(lang == "python" for _, lang, _, _ in BLOCKS) >= 2
    assert sum(lang == "octave" for _, lang, _, _ in BLOCKS) >= 10
    # Every shell block is a command line, never code of the modules' calls.
    for section, lang, code, line in BLOCKS:
        if lang == "shell":
            assert not re.search(r"\b(text_slice|allele_cost|hmm_smooth)\(", code), (section, line)


def check_outputs(where, blocks_of_section, comment, output):
    parts = output.split(MARK)
    assert len(parts) >= len(blocks_of_section), f"{where}: the session ended early"
    for (code, line), printed in zip(blocks_of_section, parts):
        want = expected_output(code, comment)
        if want is not None:
            assert folded(printed) == [" ".join(w.split()) for w in want if w], \
                f"README line {line} prints\n{printed}"


@pytest.mark.parametrize("section,found", sections("python"), ids=lambda v: v if isinstance(v, str) else "")
def test_python_blocks_run_as_pasted(tmp_path, section, found):
    script = "\n".join(f"{code}\nprint({MARK!r}, flush=True)" for code, _ in found)
    out = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, capture_output=True,
                         text=True, timeout=300, env=dict(os.environ))
    assert out.returncode == 0, f"{section} (README line {found[0][1]}):\n{out.stderr}"
    check_outputs(section, found, "#", out.stdout)


@pytest.mark.parametrize("section,found", sections("octave"), ids=lambda v: v if isinstance(v, str) else "")
def test_octave_blocks_run_as_pasted(tmp_path, section, found):
    cli, mex = os.environ.get("SNP_OCTAVE_CLI"), os.environ.get("SNP_MEX_DIR")
    if not cli or not mex:
        pytest.skip("no Octave build (SNP_OCTAVE_CLI, SNP_MEX_DIR)")
    script = tmp_path.parent / f"{tmp_path.name}_readme.m"
    script.write_text(f"addpath('{mex}');\n" + "\n".join(
        f"{code}\nprintf('\\n{MARK}\\n');" for code, _ in found) + "\n")
    try:
        out = subprocess.run([cli, "-q", "-H", "--no-window-system", str(script)], cwd=tmp_path,
                             capture_output=True, text=True, timeout=300)
    finally:
        script.unlink()
    assert out.returncode == 0, f"{section} (README line {found[0][1]}):\n{out.stdout}\n{out.stderr}"
    check_outputs(section, found, "%", out.stdout)
