#!/usr/bin/env python3
"""A whole training on the breast-cancer example through the Python module
against headless Teacher, each from reading the map, the task and the book
to the saved map (Teacher: its process from start to end, key script
`Enter Enter Enter wait N Esc`). Both save the same bytes; the script
checks that. Prints the median and the quickest of the runs and the
presentations (keyboard tests) per second.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/train_bench.py [--polls N] [--runs R] [--threads T]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

import teacher

ROOT = Path(__file__).resolve().parents[2]
FILES = ("breast-cancer.map", "breast-cancer.ptn", "breast-cancer.pbl")


def module_run(src, out, polls, threads):
    start = time.perf_counter()
    task = teacher.Task.load(src / FILES[1])
    book = teacher.Book.load(src / FILES[2], task)
    net = teacher.Map.load(src / FILES[0])
    rows = net.train(task, book, polls=polls, threads=threads)
    net.save(out)
    return time.perf_counter() - start, round(rows["seconds"][-1] * 1e6)


def teacher_run(work, fresh, polls, threads, binary):
    shutil.copy(fresh, work / FILES[0])
    keys = work.parent / "train.keys"
    keys.write_text(f"Enter Enter Enter\nwait {polls}\nEsc\n")
    start = time.perf_counter()
    subprocess.run([binary, "--keys", str(keys), "--threads", str(threads)], cwd=work, check=True)
    return time.perf_counter() - start


def report(name, seconds, tests):
    med, best = statistics.median(seconds), min(seconds)
    print(f"{name:<22} median {med * 1e3:8.1f} ms   quickest {best * 1e3:8.1f} ms   "
          f"{tests / med / 1e6:6.2f} M presentations/s (median)")
    return med


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--polls", type=int, default=300000)
    p.add_argument("--runs", type=int, default=11)
    p.add_argument("--threads", type=int, default=1)
    p.add_argument("--teacher", default=str(ROOT / "build" / "bin" / "teacher"))
    a = p.parse_args()
    src = ROOT / "examples" / "breast-cancer"
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        work = tmp / "teacher"
        work.mkdir()
        for f in FILES:
            shutil.copy(src / f, work)
        mine, theirs = [], []
        tests = 0
        for _ in range(a.runs):  # interleaved, so that both see the same machine
            seconds, tests = module_run(src, tmp / "module.map", a.polls, a.threads)
            mine.append(seconds)
            theirs.append(teacher_run(work, src / FILES[0], a.polls, a.threads, a.teacher))
        same = (tmp / "module.map").read_bytes() == (work / FILES[0]).read_bytes()
    print(f"breast-cancer: Size 33, Time 2, 398 examples; polls {a.polls}, threads {a.threads}, {a.runs} runs each; "
          f"{tests} presentations; same map: {same}")
    m = report("module (teacher.Map)", mine, tests)
    t = report("headless Teacher", theirs, tests)
    print(f"Teacher takes {t / m:.2f} times as long as the module")
    if not same:
        raise SystemExit("the module and Teacher saved different maps")


if __name__ == "__main__":
    main()
