"""Training: the map and the log rows of headless Teacher for the same map,
task, book and key script; Ctrl-C and a failing log stop as Esc does;
scoring as one walk of Teacher's."""
import csv
import os
import signal
import threading

import numpy as np
import pytest

import teacher
from conftest import copy_example, example, run_teacher

LOG_COLUMNS = "seconds,count,walk,error,wrong,average,average_red,average_blue,page,holes,event"


def log_text(rows):
    """The rows as teacher --train-log writes them (reals with 17 digits)."""
    def real(v):
        return "" if np.isnan(v) else format(v, ".17g")

    def whole(v):
        return "" if np.isnan(v) else str(int(v))

    lines = [LOG_COLUMNS]
    for r in rows:
        lines.append(",".join([f"{r['seconds']:.6f}", str(r["count"]), r["walk"], real(r["error"]), whole(r["wrong"]),
                               real(r["average"]), real(r["average_red"]), real(r["average_blue"]), whole(r["page"]),
                               whole(r["holes"]), r["event"]]))
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("name,polls,threads", [
    ("breast-cancer", 300000, 1), ("breast-cancer", 300000, 4), ("iris", 300000, 1), ("iris", 5000, 2),
    ("separable", 20000, 1), ("separable", 1, 1),
])
def test_train_saves_the_map_and_log_of_headless_teacher(tmp_path, name, polls, threads):
    map_path, task_path, book_path = copy_example(name, tmp_path)
    task = teacher.Task.load(task_path)
    book = teacher.Book.load(book_path, task)
    m = teacher.Map.load(map_path)
    rows = m.train(task, book, polls=polls, threads=threads)
    mine = tmp_path / "mine"
    mine.mkdir()
    m.save(mine / "trained.map")

    run_teacher(tmp_path, polls, threads=threads, train_log=tmp_path / "log.csv")
    assert (mine / "trained.map").read_bytes() == map_path.read_bytes()
    assert log_text(rows) == (tmp_path / "log.csv").read_text()


def test_the_log_gets_each_row_as_it_is_made(breast_cancer):
    m, task, book = breast_cancer
    got = []
    rows = m.train(task, book, polls=20000, log=got.append)
    assert len(got) == len(rows) > 3
    for d, r in zip(got, rows):
        assert d["count"] == r["count"] and d["seconds"] == r["seconds"]
        assert (d["event"] or "") == r["event"] and (d["walk"] or "") == r["walk"]
        if d["walk"]:
            assert d["error"] == r["error"] and d["wrong"] == r["wrong"] and d["average"] == r["average"]
    assert got[-1]["event"] == "quit" and got[-1]["error"] is None
    assert set(got[0]) == set(LOG_COLUMNS.split(","))


def test_the_log_as_a_data_frame_is_what_pandas_reads_from_teachers_log(tmp_path):
    pd = pytest.importorskip("pandas")
    map_path, task_path, book_path = copy_example("iris", tmp_path)
    task = teacher.Task.load(task_path)
    rows = teacher.Map.load(map_path).train(task, teacher.Book.load(book_path, task), polls=30000)
    run_teacher(tmp_path, 30000, train_log=tmp_path / "log.csv")
    read = pd.read_csv(tmp_path / "log.csv", float_precision="round_trip", keep_default_na=False,
                       na_values={c: [""] for c in LOG_COLUMNS.split(",") if c not in ("walk", "event")})
    pd.testing.assert_frame_equal(pd.DataFrame(rows), read, check_dtype=False, rtol=0, atol=5e-7)


class Stop(Exception):
    pass


def test_a_log_that_raises_stops_the_training_as_esc_and_the_map_is_whole(breast_cancer):
    m, task, book = breast_cancer
    seen = []

    def log(row):
        seen.append(row)
        if len(seen) == 3:
            raise Stop("enough")

    with pytest.raises(Stop, match="enough"):
        m.train(task, book, polls=10**9, log=log)
    assert len(seen) == 3
    # Esc lets the walk and the line search in progress finish: the net is one the training reached.
    assert m.count >= seen[-1]["count"]
    assert teacher.Map.from_bytes(m.to_bytes()).to_bytes() == m.to_bytes()
    assert m.score(task, book)["wrong"] < 248


@pytest.fixture
def ctrl_c_raises():
    """Python's own Ctrl-C handler, also where the run started with SIGINT ignored."""
    before = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, before)


def test_ctrl_c_stops_the_training_as_esc_and_the_map_is_whole(breast_cancer, ctrl_c_raises):
    m, task, book = breast_cancer
    threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
    with pytest.raises(KeyboardInterrupt):
        m.train(task, book, polls=10**9)
    assert m.count > 0 and np.all(np.isfinite(m.weights))
    assert teacher.Map.from_bytes(m.to_bytes()).to_bytes() == m.to_bytes()
    assert m.score(task, book)["wrong"] < 248


def test_the_gil_is_free_while_training_and_the_map_is_held(breast_cancer):
    m, task, book = breast_cancer
    ticks, seen, refused = [0], [], []

    def log(row):
        seen.append(ticks[0])
        if len(seen) == 2:
            try:
                m.score(task, book)
            except RuntimeError as e:
                refused.append(str(e))

    done = threading.Event()
    t = threading.Thread(target=lambda: (m.train(task, book, polls=40000, log=log), done.set()))
    t.start()
    while not done.is_set():
        ticks[0] += 1
    t.join()
    assert seen[-1] > seen[0]  # this thread ran between the rows of the training
    assert refused and "in use" in refused[0]


def test_holes_blank_out_hole_able_entries(tmp_path):
    rng = np.random.default_rng(3)
    X = rng.uniform(-1, 1, size=(40, 4))
    y = X[:, 0] + X[:, 1] > 0
    task = teacher.Task.make(4, [True, True, False, False])
    book = teacher.Book.from_arrays(X, y)
    plain = teacher.Map.make(6, 2, 0.5).train(task, book, polls=3000)
    holed = teacher.Map.make(6, 2, 0.5).train(task, book, polls=3000, holes=1)
    assert set(holed["holes"][:-1]) == {1} and set(plain["holes"][:-1]) == {0}

    # A walk presents each example once, and once more with each of its 2
    # hole-able entries blanked out: a keyboard test (a microsecond) each.
    def presentations(rows):
        return round((rows["seconds"][1] - rows["seconds"][0]) * 1e6)

    assert presentations(holed) == 3 * presentations(plain) == 3 * len(book)


@pytest.mark.parametrize("kwargs,error", [
    (dict(polls=-1), ValueError), (dict(holes=1), ValueError), (dict(holes=-1), ValueError),
    (dict(threads=0), ValueError), (dict(log="rows.csv"), TypeError),
])
def test_train_refuses_bad_arguments(breast_cancer, kwargs, error):
    m, task, book = breast_cancer
    with pytest.raises(error):
        m.train(task, book, **kwargs)
    assert m.count == 0


def test_a_task_larger_than_the_net_is_teachers_conflict(breast_cancer):
    _, task, book = breast_cancer
    small = teacher.Map.make(20, 2, 1.0)
    for call in (lambda: small.train(task, book), lambda: small.score(task, book)):
        with pytest.raises(teacher.Error) as e:
            call()
        assert e.value.message == "Problem and Net Sizes are in conflict."


@pytest.mark.parametrize("name", ["breast-cancer", "iris"])
def test_score_is_the_first_walk_of_teachers_training(tmp_path, name):
    map_path, task_path, book_path = copy_example(name, tmp_path)
    task = teacher.Task.load(task_path)
    book = teacher.Book.load(book_path, task)
    s = teacher.Map.load(map_path).score(task, book)
    run_teacher(tmp_path, 1, train_log=tmp_path / "log.csv")
    first = next(csv.DictReader(open(tmp_path / "log.csv")))
    assert first["walk"] == "G"
    assert s["wrong"] == int(first["wrong"])
    for k in ("average", "average_red", "average_blue"):
        assert s[k] == float(first[k])
    _, blue, _ = book.arrays()
    assert (s["red"], s["blue"]) == (np.sum(~blue), np.sum(blue))
    assert s["examples"] == len(book) and np.array_equal(s["cls"], blue)
    table = np.zeros((2, 2), int)
    np.add.at(table, (s["cls"], s["answer"]), 1)
    assert s["table"] == tuple(map(tuple, table))
    assert s["wrong"] == table[0, 1] + table[1, 0]
    np.testing.assert_array_equal(s["answer"], ~(s["x"] < s["y"]))
