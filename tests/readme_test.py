#!/usr/bin/env python3
"""README.md and docs/*.md work as written, and the claims of docs/ a script
can check.

usage: readme_test.py SOURCE_DIR BUILD_DIR

Every command block of README.md and of each page of docs/ runs from the
root of a scratch copy of SOURCE_DIR whose `build` is BUILD_DIR: `sh` blocks
in /bin/sh with the PATH of a bare Debian, `matlab` blocks in octave-cli,
`python` blocks in /usr/bin/python3 with PYTHONPATH=build/python. The matlab
blocks of docs/ find the module on Octave's path, as after `make install`
(the README's add the build folder themselves). Each must exit 0, and a
block that runs Octave must print no warning. A `text` block is the output
of the command block before it: its lines other than `...` must come, in
that order, in what that block printed. A block with the line SKIP right
above its fence is not run (it installs or builds, or it shows a call's form
with names that stand for the caller's own); in docs/, so is a block with no
language (text that is no output).
"""
import importlib.util
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = "<!-- readme-test: skip -->"
OCTAVE_EXIT_LINE = "error: ignoring const execution_exception& while preparing to exit"
DEBIAN_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"

top = pathlib.Path(sys.argv[1]).resolve()
build = pathlib.Path(sys.argv[2]).resolve()
readme = (top / "README.md").read_text()


def read(path):
    return (top / path).read_text()


def blocks(text):
    """(language, body, skipped, line number) of each fenced block."""
    found = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        fence = re.match(r"^```(\w*)\s*$", lines[i])
        if not fence:
            i += 1
            continue
        start = i
        i += 1
        body = []
        while i < len(lines) and lines[i] != "```":
            body.append(lines[i])
            i += 1
        above = next((line for line in reversed(lines[:start]) if line.strip()), "")
        found.append((fence.group(1), "\n".join(body) + "\n", above.strip() == SKIP, start + 1))
        i += 1
    return found


def scratch_copy(where):
    """The source tree without its build folders and git data; its `build` a
    folder of its own (as a relative path, Octave keeps it relative) whose
    entries link to those of BUILD_DIR, and where the blocks' results go."""
    root = where / "lpstage"
    shutil.copytree(top, root, symlinks=True,
                    ignore=shutil.ignore_patterns(".git", "build", "build-*"))
    (root / "build").mkdir()
    for entry in build.iterdir():
        (root / "build" / entry.name).symlink_to(entry)
    (where / "home").mkdir()
    return root


def run(language, body, root, module_on_path=False):
    env = dict(os.environ, PATH=DEBIAN_PATH, HOME=str(root.parent / "home"))
    if language == "sh":
        command = ["/bin/sh", "-e", "-c", body]
    elif language == "matlab":
        on_path = ["--path", str(root / "build")] if module_on_path else []
        command = ["octave-cli", "--norc", *on_path, "--eval", body]
    elif language == "python":
        command = ["/usr/bin/python3", "-c", body]
        env.update(PYTHONPATH="build/python")
    else:
        return None
    return subprocess.run(command, cwd=root, env=env, capture_output=True, text=True,
                          errors="replace", timeout=600)


def holds_in_order(output, expected):
    """Each expected line but `...` is part of a line of output, in order."""
    lines = iter(output.splitlines())
    for want in expected.splitlines():
        if want.strip() in ("", "..."):
            continue
        if not any(want.strip() in line for line in lines):
            return False
    return True


def octave_exit_is_last(language, body, done):
    """Octave's exit line, where it comes, comes after everything else."""
    if language != "matlab" and "octave-cli" not in body:
        return True
    errors = [line for line in done.stderr.splitlines() if line.strip()]
    return OCTAVE_EXIT_LINE not in errors or errors.index(OCTAVE_EXIT_LINE) == len(errors) - 1


def octave_warns(language, body, done):
    """Whether a block that runs Octave printed a warning (a load_path one, say)."""
    if language != "matlab" and "octave-cli" not in body:
        return False
    return any(line.startswith("warning:") for line in done.stderr.splitlines())


def page_blocks(root, page, text, in_docs):
    cases = []
    last = None  # the last command block run: (what, its output)
    for language, body, skipped, line in blocks(text):
        what = f"{page} line {line} ({language or 'no language'})"
        if language == "text":
            if last:
                cases.append((f"{what}: the output of {last[0]}", holds_in_order(last[1], body)))
            continue
        if skipped or (in_docs and not language):
            last = None
            continue
        done = run(language, body, root, module_on_path=in_docs)
        if done is None:
            cases.append((f"{what}: a block of a language the test cannot run", False))
            continue
        ok = done.returncode == 0 and octave_exit_is_last(language, body, done)
        ok = ok and not octave_warns(language, body, done)
        if not ok:
            print(f"--- {what} exited {done.returncode}\n{body}--- stdout\n{done.stdout}--- stderr\n{done.stderr}")
        cases.append((f"{what} runs", ok))
        last = (what, done.stdout)
    return cases


def same_answers_example(root):
    """The same_answers example of docs/performance.md, with this build as both commands."""
    example = re.search(r"^bench/same_answers\.sh old/lpstage build/lpstage (.*)$",
                        read("docs/performance.md"), re.M)
    if not example:
        return [("docs/performance.md has the same_answers example", False)]
    done = run("sh", f"bench/same_answers.sh build/lpstage build/lpstage {example.group(1)}\n", root)
    mps = [p for p in (root / "tests/fixtures/netlib").iterdir() if re.search(r"\.mps(\.gz)?$", p.name)]
    return [("the same_answers example stages each MPS file and nothing else",
             done.returncode == 0 and f"{len(mps)} files give the same answers, 0 differ" in done.stdout)]


def make_targets():
    """Every `make TARGET` the README and docs/ name is a target of the Makefile."""
    targets = set(re.findall(r"^([a-z]+):", read("Makefile"), re.M))
    text = readme + "".join(p.read_text() for p in sorted((top / "docs").glob("*.md")))
    named = set(re.findall(r"`make ([a-z]+)", text))
    return [(f"make {name} exists", name in targets) for name in sorted(named)]


def code_without_comments(path):
    return "\n".join(line.split("%")[0] for line in read(path).splitlines())


def matlab_snippet():
    """The loading snippet under "Octave or MATLAB" of docs/equality-form.md, without comments."""
    block = re.search(r"Octave or MATLAB:\n\n(?:<!-- readme-test: skip -->\n)?```matlab\n(.*?)```", read("docs/equality-form.md"), re.S)
    return "\n".join(line.split("%")[0] for line in block.group(1).splitlines()) if block else ""


def bench_figures():
    loader = importlib.util.spec_from_file_location("bench_run", top / "bench" / "run.py")
    bench = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(bench)
    page = read("docs/performance.md")
    begin, end = page.find(bench.README_BEGIN), page.find(bench.README_END)
    block = page[begin + len(bench.README_BEGIN):end] if 0 <= begin < end else ""
    header = next((line for line in block.splitlines() if line.startswith("| ")), "")
    columns = [cell.strip() for cell in header.strip("|").split("|")]
    return [("the bench table has bench/run.py's columns", columns == bench.COLUMNS),
            ("the bench figures say their rounds", bool(re.search(r"Medians of \d+ alternating rounds", block)))]


def docs_claims():
    snippet = matlab_snippet()
    return [
        ("help lpstage gives ifree as 2k-by-1", "ifree (2k-by-1" in read("src/mex/lpstage.m")),
        ("docs/equality-form.md gives ifree as 2k × 1",
         bool(re.search(r"\| `ifree` +\| double +\| 2k × 1", read("docs/equality-form.md")))),
        ("the Octave example prints with fprintf, which MATLAB has",
         not re.search(r"(?<![fs])printf\(", code_without_comments("examples/solve_octave.m"))),
        ("the snippet for MATLAB uses no Octave-only rows or columns",
         bool(snippet) and not re.search(r"\b(rows|columns)\(", snippet)),
        ("the snippet for MATLAB has a MATLAB solver", "linprog(" in snippet),
        ("every page the README links exists",
         all((top / link).is_file() for link in re.findall(r"\]\((docs/[^)#]+)", readme))),
    ]


with tempfile.TemporaryDirectory() as where:
    root = scratch_copy(pathlib.Path(where))
    cases = page_blocks(root, "README", readme, False)
    for doc in sorted((top / "docs").glob("*.md")):
        cases += page_blocks(root, f"docs/{doc.name}", doc.read_text(), True)
    cases += same_answers_example(root) + make_targets() + bench_figures() + docs_claims()
failed = 0
for what, ok in cases:
    print(f"{'ok' if ok else 'FAIL'} {what}")
    failed += not ok
sys.exit(1 if failed else 0)
