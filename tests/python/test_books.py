"""Tasks and books as Teacher reads them, books made from arrays as booktool
import lays them out, and booktool import's scaling."""
import csv

import numpy as np
import pytest

import teacher
from conftest import EXAMPLES, copy_example, run_teacher
from teacher.sklearn import TeacherClassifier

# The examples' CSV files, their class column and Red, as imported into
# examples/, and the answers their maps were made with.
IMPORTS = [("breast-cancer", "diagnosis", "M", (33, 2, 1.0)), ("iris", "species", "versicolor", (7, 2, 0.3))]


def read_csv(name, class_column):
    rows = list(csv.DictReader(open(EXAMPLES / name / f"{name}.csv", newline="")))
    features = [c for c in rows[0] if c != class_column]
    return np.array([[float(r[c]) for c in features] for r in rows]), np.array([r[class_column] for r in rows])


def read_scale(name):
    rows = [r for r in csv.DictReader(open(EXAMPLES / name / f"{name}.scale")) if r["role"] == "feature"]
    return np.array([float(r["minimum"]) for r in rows]), np.array([float(r["maximum"]) for r in rows])


def split_rows(name, values):
    """Which rows the imported training book holds: each row of the CSV file,
    scaled with the import's ranges, is an example of the training book or
    of the test book."""
    task = teacher.Task.load(EXAMPLES / name / f"{name}.ptn")
    train = teacher.Book.load(EXAMPLES / name / f"{name}.pbl", task)
    test = teacher.Book.load(EXAMPLES / name / "test" / f"{name}.pbl", task)
    held = [{e.tobytes() for e in book.arrays()[0]} for book in (train, test)]
    where = np.array([[v.tobytes() in h for h in held] for v in values])
    assert np.all(where.sum(axis=1) == 1), "a row is in neither book, or in both"
    return where[:, 0], train, test


@pytest.mark.parametrize("name,class_column,red,answers", IMPORTS)
def test_classifier_imports_makes_and_trains_as_booktool_mapsmith_and_teacher(tmp_path, name, class_column, red,
                                                                              answers):
    X, labels = read_csv(name, class_column)
    minimum, maximum = read_scale(name)
    in_train, train, test = split_rows(name, teacher.book_values(X, minimum, maximum))
    assert in_train.sum() == len(train)

    size, time, char = answers
    clf = TeacherClassifier(size=size, time=time, characteristic=char, red=red, polls=300000)
    clf.fit(X[in_train], labels[in_train])
    np.testing.assert_array_equal(clf.minimum_, minimum)
    np.testing.assert_array_equal(clf.maximum_, maximum)

    map_path, _, _ = copy_example(name, tmp_path)
    run_teacher(tmp_path, 300000)
    assert clf.maps_[0] == map_path.read_bytes()

    # The classifier answers the held-back rows as the trained map answers the test book.
    task = teacher.Task.load(EXAMPLES / name / f"{name}.ptn")
    s = teacher.Map.load(map_path).score(task, test)
    predicted = clf.predict(X[~in_train]) == red
    actual = labels[~in_train] == red
    table = ((np.sum(actual & predicted), np.sum(actual & ~predicted)),
             (np.sum(~actual & predicted), np.sum(~actual & ~predicted)))
    assert table == s["table"]


def test_book_values_hole_and_bias_and_ten_decimals():
    X = np.array([[0.0, 5.0, np.nan], [10.0, 5.0, 2.0], [2.5, 5.0, 4.0], [1 / 3, 5.0, -2.0]])
    v = teacher.book_values(X, np.array([0.0, 5.0, -2.0]), np.array([10.0, 5.0, 4.0]))
    assert v.shape == (4, 4)
    np.testing.assert_array_equal(v[:, 3], 1)  # the bias
    np.testing.assert_array_equal(v[:, 1], 0)  # a constant feature
    assert v[0, 2] == 0  # a missing value: unknown
    np.testing.assert_array_equal(v[:3, 0], [-1, 1, -0.5])
    assert v[3, 0] == float("%.10f" % (2 * (1 / 3) / 10 - 1))
    assert teacher.book_values(X[:1, :1], np.zeros(1), np.ones(1), bias=False).shape == (1, 1)


@pytest.mark.parametrize("value,ok", [(1e29, True), (1e31, False), (np.inf, False), (-np.inf, False)])
def test_book_values_refuse_what_booktool_refuses(value, ok):
    X = np.array([[value]])
    if ok:
        assert teacher.book_values(X, np.array([-1.0]), np.array([1.0]))[0, 0] == 2 * (value + 1) / 2 - 1
    else:
        with pytest.raises(ValueError, match="beyond"):
            teacher.book_values(X, np.array([-1.0]), np.array([1.0]))


def test_a_book_from_arrays_is_the_book_teacher_reads_from_its_text(tmp_path):
    rng = np.random.default_rng(7)
    X = np.round(rng.uniform(-1, 1, size=(50, 3)), 4)
    y = np.where(rng.uniform(size=50) < 0.4, "sick", "well")
    weights = rng.integers(0, 10, size=50)
    book = teacher.Book.from_arrays(X, y, weights=weights, red="well", page_size=7)
    # The same pages written as a book file and read by Teacher's reader.
    entries, blue, w = book.arrays()
    text, at = [], 0
    for red_count, blue_count in book.pages:
        text.append(f"{red_count} {blue_count}")
        for e, b in zip(entries[at:at + red_count + blue_count], blue[at:at + red_count + blue_count]):
            text.append(" ".join(repr(v) for v in e))
            text.append("L" if b else "R")
        at += red_count + blue_count
    (tmp_path / "b.pbl").write_text("\n".join(text) + "\n")
    task = teacher.Task.make(3)
    read = teacher.Book.load(tmp_path / "b.pbl", task)
    np.testing.assert_array_equal(read.arrays()[0], entries)
    np.testing.assert_array_equal(read.arrays()[1], blue)
    assert read.pages == book.pages
    # Red is "well"; each class spread evenly over pages of at most 7 of a class.
    assert sorted(map(tuple, entries.tolist())) == sorted(map(tuple, X.tolist()))
    assert sum(r for r, _ in book.pages) == np.sum(y == "well") and max(max(p) for p in book.pages) <= 7
    order = {row.tobytes(): i for i, row in enumerate(X)}
    np.testing.assert_array_equal(w, weights[[order[e.tobytes()] for e in entries]])
    np.testing.assert_array_equal(blue, y[[order[e.tobytes()] for e in entries]] == "sick")


@pytest.mark.parametrize("args,kwargs,error", [
    ((np.zeros(5), [0, 1, 0, 1, 0]), {}, "2-dimensional"),
    ((np.zeros((5, 2)), [0, 1, 0, 1]), {}, "one class label"),
    ((np.zeros((6, 2)), [0, 1, 2, 0, 1, 2]), {}, "two classes"),
    ((np.zeros((4, 2)), [1, 1, 1, 1]), {}, "two classes"),
    ((np.full((4, 2), np.nan), [0, 1, 0, 1]), {}, "NaN"),
    ((np.full((4, 2), np.inf), [0, 1, 0, 1]), {}, "beyond"),
    ((np.zeros((4, 65)), [0, 1, 0, 1]), {}, "1 to 64"),
    ((np.array([["a", "b"]] * 4), [0, 1, 0, 1]), {}, "text"),
    ((np.zeros((4, 2)), [0, 1, 0, 1]), {"weights": [1, 10, 1, 1]}, "digit"),
    ((np.zeros((4, 2)), [0, 1, 0, 1]), {"page_size": 0}, "1 to 20"),
    ((np.zeros((4, 2)), [0, 1, 0, 1]), {"page_size": 21}, "1 to 20"),
    ((np.zeros((4, 2)), [0, 1, 0, 1]), {"red": 5}, "not one of the classes"),
    ((np.zeros((43, 2)), [0] * 42 + [1]), {}, "cannot stand on each of the 3 pages"),
])
def test_book_from_arrays_refuses_bad_input(args, kwargs, error):
    with pytest.raises(ValueError, match=error):
        teacher.Book.from_arrays(*args, **kwargs)


def test_task_make_and_load_agree(tmp_path):
    task = teacher.Task.make(4, [False, True, False, True], red="Злокач", blue="benign")
    assert (task.entries, task.holeable, task.red, task.blue) == (4, [False, True, False, True], "Злокач", "benign")
    (tmp_path / "t.ptn").write_text("R B\nf 2 first two\n* 1 third\n")
    read = teacher.Task.load(tmp_path / "t.ptn")
    assert (read.entries, read.holeable, read.red, read.blue) == (3, [False, False, True], "R", "B")


@pytest.mark.parametrize("text,line", [("R\nB\n\nf x label\n", 4), ("R\nB\n\nf 70 too many\n", 4),
                                      ("R\nB\n\nf 1 a\n\nf 1 b\n", 5)])
def test_a_refused_task_says_where(tmp_path, text, line):
    (tmp_path / "t.ptn").write_text(text)
    with pytest.raises(teacher.Error) as e:
        teacher.Task.load(tmp_path / "t.ptn")
    assert e.value.message == "Incorrect Ptn-file" and e.value.line == line


@pytest.mark.parametrize("text,line,column", [("1 1\n0.5\nR\n0.25\nX\n", 5, 1), ("1 1\n0.5\nR\nabc\nL\n", 4, 1),
                                              ("0 1\n0.5\nL\n", 1, 1)])
def test_a_refused_book_says_where(tmp_path, text, line, column):
    (tmp_path / "b.pbl").write_text(text)
    with pytest.raises(teacher.Error) as e:
        teacher.Book.load(tmp_path / "b.pbl", teacher.Task.make(1))
    assert e.value.message == "Incorrect pbl-file." and (e.value.line, e.value.column) == (line, column)


@pytest.mark.parametrize("entries,holeable,error", [(0, [], "1 to 64"), (65, [], "1 to 64"),
                                                    (3, [True], "marks")])
def test_task_make_refuses_bad_shapes(entries, holeable, error):
    with pytest.raises(ValueError, match=error):
        teacher.Task.make(entries, holeable)
