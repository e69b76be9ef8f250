#!/usr/bin/env python3
"""The net a cross-validated sweep chose, and the committee of its starts,
against scikit-learn's LogisticRegression and MLPClassifier on the same
rows: each trained on the training book's examples (the entries as the
book holds them, scaled by booktool import, the bias entry included) and
counted on the test book's. The sweep's figures are read from its
results.csv (its best and committee rows, scored as booktool score does).

    PYTHONPATH=build/python /usr/bin/python3 bench/python/sweep_compare.py TASK.ptn BOOK.pbl TEST.pbl SWEEP_DIR
"""
import argparse
import csv
import warnings

import numpy as np
from sklearn.exceptions import ConvergenceWarning
from sklearn.linear_model import LogisticRegression
from sklearn.neural_network import MLPClassifier

import teacher


def rows(task, path):
    X, blue, _ = teacher.Book.load(path, task).arrays()
    return np.asarray(X), np.asarray(blue, dtype=int)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("task")
    p.add_argument("book")
    p.add_argument("test")
    p.add_argument("sweep")
    a = p.parse_args()
    task = teacher.Task.load(a.task)
    X, y = rows(task, a.book)
    Xt, yt = rows(task, a.test)
    n = len(yt)

    with open(f"{a.sweep}/results.csv", newline="") as f:
        final = {r["row"]: r for r in csv.DictReader(f) if r["row"] in ("best", "committee")}
    print(f"{'classifier':<58} wrong on the test book (of {n})")
    b = final["best"]
    print(f"{'sweep --folds: Size %s, Time %s, Characteristic %s, %s polls' % (b['size'], b['time'], b['characteristic'], b['polls']):<58} {b['test_wrong']}")
    if "committee" in final:
        c = final["committee"]
        print(f"{'  committee of its starts ' + c['start']:<58} {c['test_wrong']}")

    models = [("LogisticRegression()", LogisticRegression(max_iter=5000))]
    for seed in range(5):
        models.append((f"MLPClassifier((100,), random_state={seed})",
                       MLPClassifier(hidden_layer_sizes=(100,), max_iter=2000, random_state=seed)))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", ConvergenceWarning)
        for name, m in models:
            m.fit(X, y)
            print(f"{name:<58} {int((m.predict(Xt) != yt).sum())}")


if __name__ == "__main__":
    main()
