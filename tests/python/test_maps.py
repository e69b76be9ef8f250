"""Maps: made byte for byte as Mapsmith and mkmap make them, read and saved as
Teacher reads and saves them, and answering as Teacher's walk answers."""
import os
import pickle
import subprocess

import numpy as np
import pytest

import teacher
from conftest import EXAMPLES, MAPSMITH, MKMAP, example

# (size, time, characteristic, low, high, start)
ANSWERS = [
    (33, 2, 1.0, -0.01, 0.01, 0),
    (7, 2, 0.3, -0.01, 0.01, 0),
    (64, 10, 0.1, -0.01, 0.01, 0),
    (2, 1, 2.5, -1.0, 1.0, 0),
    (5, 3, 0.7, -0.5, 0.25, 1),
    (40, 3, 3.0, -0.01, 0.01, 2),
    (12, 4, 0.01, 0.02, 0.05, 7),
]


@pytest.mark.parametrize("size,time,char,low,high,start", ANSWERS)
def test_make_is_mkmap_byte_for_byte(tmp_path, size, time, char, low, high, start):
    out = tmp_path / "mkmap.map"
    subprocess.run([MKMAP, "--size", str(size), "--time", str(time), "--characteristic", repr(char),
                    "--low", repr(low), "--high", repr(high), "--start", str(start), "-o", str(out)],
                   check=True, timeout=60)
    made = teacher.Map.make(size, time, char, low, high, start)
    assert made.to_bytes() == out.read_bytes()
    assert (made.size, made.time, made.count) == (size, time, 0)
    assert made.characteristic == float(np.float32(char))


@pytest.mark.parametrize("size,time,char,low,high", [(33, 2, "1", "-0.01", "0.01"), (6, 5, "0.25", "-0.3", "0.4")])
def test_make_is_mapsmith_byte_for_byte(tmp_path, size, time, char, low, high):
    keys = tmp_path / "answers.keys"
    keys.write_text(f'Space "net" Enter "{size}" Enter "{time}" Enter "{char}" Enter "{low}" Enter "{high}" Enter '
                    "Enter Enter\n")
    work = tmp_path / "work"
    work.mkdir()
    subprocess.run([MAPSMITH, "--keys", str(keys)], cwd=work, check=True, timeout=60, capture_output=True)
    made = teacher.Map.make(size, time, float(char), float(low), float(high))
    assert made.to_bytes() == (work / "net.map").read_bytes()


@pytest.mark.parametrize("answers,word", [
    ((1, 2, 1.0), "size"), ((65, 2, 1.0), "size"), ((10, 0, 1.0), "time"), ((10, 11, 1.0), "time"),
    ((10, 2, 0.0), "characteristic"), ((10, 2, -1.0), "characteristic"), ((10, 2, float("nan")), "characteristic"),
    ((10, 2, 1e39), "characteristic"), ((10, 2, 1.0, -1.5), "low"), ((10, 2, 1.0, 0.02, 0.02), "high"),
    ((10, 2, 1.0, -0.01, 1.5), "high"), ((10, 2, 1.0, -0.01, 0.01, -1), "start"),
])
def test_make_refuses_what_mapsmith_refuses(answers, word):
    with pytest.raises(ValueError, match=word):
        teacher.Map.make(*answers)


@pytest.mark.parametrize("name", ["breast-cancer", "iris", "separable"])
def test_load_then_save_gives_the_file_back(tmp_path, name):
    path = example(name)[0]
    out = tmp_path / "out.map"
    teacher.Map.load(path).save(out)
    assert out.read_bytes() == path.read_bytes()


def test_save_over_a_link_replaces_its_target_and_keeps_the_link(tmp_path):
    target = tmp_path / "real.map"
    target.write_bytes(b"old")
    link = tmp_path / "link.map"
    link.symlink_to(target)
    m = teacher.Map.make(5, 2, 1.0)
    m.save(link)
    assert link.is_symlink() and target.read_bytes() == m.to_bytes()


def test_a_longer_file_is_kept_beside_at_the_first_save(tmp_path):
    path = tmp_path / "long.map"
    original = teacher.Map.make(5, 2, 1.0).to_bytes() + b"tail"
    path.write_bytes(original)
    m = teacher.Map.load(path)
    m.save(path)
    assert (tmp_path / "long.map~").read_bytes() == original
    assert path.read_bytes() == original[:-4]


def test_save_into_a_missing_directory_fails_and_says_so(tmp_path):
    with pytest.raises(OSError):
        teacher.Map.make(5, 2, 1.0).save(tmp_path / "none" / "x.map")


@pytest.mark.parametrize("content,what", [(b"", "shorter"), (b"\x00" * 40, ""), (b"\x81\x00" + b"\x00" * 30, "")])
def test_a_refused_map_raises_teachers_message(tmp_path, content, what):
    path = tmp_path / "bad.map"
    path.write_bytes(content)
    with pytest.raises(teacher.Error, match=what) as e:
        teacher.Map.load(path)
    assert e.value.message == "Incorrect map." and e.value.path == str(path)


def test_weights_are_the_files_singles_row_by_neuron():
    path = EXAMPLES / "iris" / "iris.map"
    m = teacher.Map.load(path)
    raw = np.frombuffer(path.read_bytes()[16:16 + 4 * m.size * m.size], dtype="<f4").reshape(m.size, m.size)
    w = m.weights
    assert w.shape == (m.size, m.size) and not w.flags.writeable
    np.testing.assert_array_equal(w, raw.astype(float))
    with pytest.raises(ValueError):
        w[0, 0] = 1.0


def test_a_view_of_the_weights_follows_the_training_and_outlives_the_map(breast_cancer):
    m, task, book = breast_cancer
    view = m.weights
    before = view.copy()
    m.train(task, book, polls=2000)
    assert not np.array_equal(view, before)
    np.testing.assert_array_equal(view, m.weights)
    after = view.copy()
    del m
    np.testing.assert_array_equal(view, after)


def test_answer_is_the_walks_answer_and_keeps_count(breast_cancer):
    m, task, book = breast_cancer
    m.train(task, book, polls=5000)
    count = m.count
    entries = book.arrays()[0]
    s = m.score(task, book)
    a = m.answer(entries)
    assert m.count == count
    np.testing.assert_array_equal(a[:, 0], s["x"])
    np.testing.assert_array_equal(a[:, 1], s["y"])
    np.testing.assert_array_equal(m.answer(entries[3]), a[3])
    # The entries the task does not fill are 0.
    np.testing.assert_array_equal(m.answer(np.hstack([entries[:5], np.zeros((5, 2))])), a[:5])


@pytest.mark.parametrize("entries,error", [
    (np.zeros((2, 34)), "more than the net's 33"), (np.full((1, 31), np.nan), "NaN"),
    (np.full((1, 3), np.inf), "beyond"), (np.zeros((2, 2, 2)), "dimensions"),
])
def test_answer_refuses_bad_entries(entries, error):
    m = teacher.Map.load(example("breast-cancer")[0])
    with pytest.raises(ValueError, match=error):
        m.answer(entries)


def test_pickled_map_is_the_same_map(breast_cancer):
    m, task, book = breast_cancer
    m.train(task, book, polls=3000)
    back = pickle.loads(pickle.dumps(m))
    assert back.to_bytes() == m.to_bytes() and back.count == m.count
    assert teacher.Map.from_bytes(m.to_bytes()).to_bytes() == m.to_bytes()
