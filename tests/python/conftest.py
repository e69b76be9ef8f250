"""The programs the module is compared with, and how to run them headless.

CTest passes the built programs and the examples in TEACHER_BIN,
MAPSMITH_BIN, MKMAP_BIN and EXAMPLES_DIR; run by hand from the project's
root, build/bin/ and examples/ are taken.
"""
import os
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = Path(os.environ.get("EXAMPLES_DIR", ROOT / "examples"))
BIN = ROOT / "build" / "bin"
TEACHER = os.environ.get("TEACHER_BIN", str(BIN / "teacher"))
MAPSMITH = os.environ.get("MAPSMITH_BIN", str(BIN / "mapsmith"))
MKMAP = os.environ.get("MKMAP_BIN", str(BIN / "mkmap"))

# The examples' map, task and training book.
EXAMPLE_FILES = {
    "breast-cancer": ("breast-cancer/breast-cancer.map", "breast-cancer/breast-cancer.ptn",
                      "breast-cancer/breast-cancer.pbl"),
    "iris": ("iris/iris.map", "iris/iris.ptn", "iris/iris.pbl"),
    "separable": ("separable.map", "separable.ptn", "separable.pbl"),
}


def example(name):
    """The paths of an example's map, task and book."""
    return tuple(EXAMPLES / f for f in EXAMPLE_FILES[name])


def run_teacher(directory, polls, threads=None, train_log=None):
    """Headless Teacher in directory (which holds one map, one task and one
    book) with the key script Enter Enter Enter wait POLLS Esc."""
    keys = Path(directory) / "train.keys"
    keys.write_text(f"Enter Enter Enter\nwait {polls}\nEsc\n")
    cmd = [TEACHER, "--keys", str(keys)]
    if threads is not None:
        cmd += ["--threads", str(threads)]
    if train_log is not None:
        cmd += ["--train-log", str(train_log)]
    done = subprocess.run(cmd, cwd=directory, capture_output=True, timeout=240)
    assert done.returncode == 0, done.stderr.decode(errors="replace")


def copy_example(name, directory):
    """The example's three files copied into directory; their new paths."""
    out = []
    for f in example(name):
        shutil.copy(f, directory)
        out.append(Path(directory) / f.name)
    return tuple(out)


@pytest.fixture
def breast_cancer():
    import teacher
    m, t, b = example("breast-cancer")
    task = teacher.Task.load(t)
    return teacher.Map.load(m), task, teacher.Book.load(b, task)
