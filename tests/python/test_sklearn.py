"""TeacherClassifier as scikit-learn sees it: its estimator checks, missing
values, bad input, pickling, one net per class, and grid searches on this
machine and on a Dask cluster."""
import pickle

import numpy as np
import pytest
from sklearn.base import clone
from sklearn.datasets import load_breast_cancer
from sklearn.feature_selection import SelectKBest
from sklearn.model_selection import GridSearchCV, cross_val_score
from sklearn.pipeline import Pipeline
from sklearn.utils.estimator_checks import parametrize_with_checks

import teacher
from teacher.sklearn import TeacherClassifier

# Every check of scikit-learn's passes: none is left out or expected to fail.
# (Training polls are few, so that the checks stay quick; their data sets
# are small and easy.)
@parametrize_with_checks([TeacherClassifier(polls=20000), TeacherClassifier(polls=20000, holeable="all", time=3)])
def test_scikit_learn_estimator_checks(estimator, check):
    check(estimator)


@pytest.fixture(scope="module")
def cancer():
    """A part of scikit-learn's breast-cancer data: quick to train on."""
    X, y = load_breast_cancer(return_X_y=True)
    return X[::3], y[::3]


def blobs(classes, n=90, features=3, seed=0):
    rng = np.random.default_rng(seed)
    y = np.arange(n) % classes
    X = rng.normal(size=(n, features)) + y[:, None] * 3.0
    return X, y


def test_nan_is_a_hole_where_the_feature_is_hole_able(cancer):
    X, y = cancer
    X = X[:, :5].copy()
    X[::4, 1] = np.nan
    X[1::5, 3] = np.nan
    clf = TeacherClassifier(polls=5000, holeable=[1, 3], holes=1).fit(X, y)
    np.testing.assert_array_equal(clf.holeable_, [False, True, False, True, False])
    # The ranges are those of the known values.
    np.testing.assert_array_equal(clf.minimum_, np.nanmin(X, axis=0))
    np.testing.assert_array_equal(clf.maximum_, np.nanmax(X, axis=0))
    # A missing value is the entry 0 (unknown), whatever stands there.
    net = clf.nets()[0]
    filled = teacher.book_values(np.nan_to_num(X, nan=0.0), clf.minimum_, clf.maximum_)
    filled[np.isnan(np.hstack([X, np.zeros((len(X), 1))]))] = 0
    a = net.answer(filled)
    np.testing.assert_array_equal(clf.decision_function(X), a[:, 0] - a[:, 1])
    assert np.all(clf.train_logs_[0]["holes"][:-1] == 1)


@pytest.mark.parametrize("fit_nan,holeable", [(True, None), (True, [0]), (False, [1])])
def test_nan_elsewhere_is_a_value_error(cancer, fit_nan, holeable):
    X, y = cancer
    X = X[:, :3].copy()
    bad = X.copy()
    bad[5, 2] = np.nan
    clf = TeacherClassifier(polls=2000, holeable=holeable)
    with pytest.raises(ValueError, match="NaN.*row 5, feature 2"):
        clf.fit(bad, y) if fit_nan else clf.fit(X, y).predict(bad)


@pytest.mark.parametrize("X,y,error", [
    (np.zeros(10), np.arange(10) % 2, "2D array"),
    (np.zeros((10, 3)), np.arange(9) % 2, "inconsistent numbers of samples"),
    (np.zeros((10, 3)), np.zeros(10), "one class only"),
    (np.array([["a", "b"]] * 10), np.arange(10) % 2, "text"),
    (np.array([["1.5", "2"]] * 10), np.arange(10) % 2, "text"),
    (np.full((10, 3), np.inf), np.arange(10) % 2, "infinity"),
    (np.zeros((10, 64)), np.arange(10) % 2, "65 entries, more than the 64"),
    (np.zeros((10, 3)), np.linspace(0, 1, 10), "Unknown label type"),
])
def test_bad_input_is_a_clear_value_error(X, y, error):
    with pytest.raises(ValueError, match=error):
        TeacherClassifier(polls=1000).fit(X, y)


@pytest.mark.parametrize("params,error", [
    (dict(size=3), "size 3: the net takes 4 entries"), (dict(size=65), r"4 \.\. 64"), (dict(size=8.0), "size"),
    (dict(time=0), "time"), (dict(characteristic=0), "characteristic"), (dict(holes=1), "holes"),
    (dict(polls=-5), "polls"), (dict(red="nope"), "not one of the classes"), (dict(holeable="some"), "holeable"),
    (dict(holeable=[3]), "holeable"), (dict(holeable=[True]), "holeable"),
])
def test_bad_parameters_are_value_errors(params, error):
    X, y = blobs(2, features=3)
    with pytest.raises(ValueError, match=error):
        TeacherClassifier(**{"polls": 1000, **params}).fit(X, y)


def test_predict_checks_the_features(cancer):
    X, y = cancer
    clf = TeacherClassifier(polls=2000).fit(X[:, :4], y)
    for bad, error in [(X[:, :3], "4 features"), (X[0, :4], "2D array"), (np.full((2, 4), np.inf), "infinity")]:
        with pytest.raises(ValueError, match=error):
            clf.predict(bad)


def test_the_most_features_a_net_takes(cancer):
    X, y = cancer
    X = np.hstack([X, X, X[:, :3]])  # 63 features: with the bias the 64 entries of the largest net
    clf = TeacherClassifier(polls=1000).fit(X, y)
    assert clf.size_ == 64 and teacher.Map.from_bytes(clf.maps_[0]).size == 64


def test_scores_are_teachers_answers(cancer):
    X, y = cancer
    for red in (None, 1):
        clf = TeacherClassifier(polls=10000, red=red).fit(X, y)
        a = clf.nets()[0].answer(teacher.book_values(X, clf.minimum_, clf.maximum_))
        blue = ~(a[:, 0] < a[:, 1])  # Teacher: Red when x < y
        red_index = 0 if red is None else 1
        np.testing.assert_array_equal(clf.predict(X), clf.classes_[np.where(blue, 1 - red_index, red_index)])
        d = clf.decision_function(X)
        np.testing.assert_array_equal(d, (a[:, 0] - a[:, 1]) * (1 if red is None else -1))
        p = clf.predict_proba(X)
        np.testing.assert_allclose(p[:, 1], 0.5 + d / 4, rtol=0, atol=1e-15)
        np.testing.assert_array_equal(np.argmax(p, axis=1), (d > 0).astype(int))
        assert clf.score(X, y) == np.mean(clf.predict(X) == y) > 0.85


def test_more_classes_are_one_net_per_class_against_the_rest():
    X, y = blobs(3, features=2)
    labels = np.array(["a", "b", "c"])[y]
    clf = TeacherClassifier(polls=8000, time=3).fit(X, labels)
    assert list(clf.classes_) == ["a", "b", "c"] and len(clf.maps_) == 3
    d = clf.decision_function(X)
    for k, name in enumerate(clf.classes_):
        # The same as a net of two classes: this one Red against all others.
        alone = TeacherClassifier(polls=8000, time=3, red=True).fit(X, labels == name)
        assert alone.maps_[0] == clf.maps_[k]
        np.testing.assert_array_equal(d[:, k], alone.decision_function(X))
    np.testing.assert_array_equal(clf.predict(X), clf.classes_[np.argmax(d, axis=1)])
    p = clf.predict_proba(X)
    np.testing.assert_allclose(p, (0.5 + d / 4) / (0.5 + d / 4).sum(axis=1, keepdims=True), rtol=0, atol=1e-15)
    assert clf.score(X, labels) > 0.8


def test_pickled_and_cloned(cancer):
    X, y = cancer
    clf = TeacherClassifier(polls=4000, time=3, characteristic=0.5).fit(X, y)
    back = pickle.loads(pickle.dumps(clf))
    assert back.maps_ == clf.maps_
    np.testing.assert_array_equal(back.decision_function(X), clf.decision_function(X))
    fresh = clone(clf)
    assert fresh.get_params() == clf.get_params() and not hasattr(fresh, "maps_")
    assert fresh.fit(X, y).maps_ == clf.maps_


def test_cross_validation_grid_search_and_pipeline(cancer):
    X, y = cancer
    scores = cross_val_score(TeacherClassifier(polls=20000), X, y, cv=5)
    assert scores.shape == (5,) and scores.min() > 0.8
    grid = GridSearchCV(TeacherClassifier(polls=20000), {"time": [2, 3], "characteristic": [0.3, 1.0]}, cv=5,
                        n_jobs=-1).fit(X, y)
    alone = GridSearchCV(TeacherClassifier(polls=20000), {"time": [2, 3], "characteristic": [0.3, 1.0]}, cv=5,
                         n_jobs=1).fit(X, y)
    np.testing.assert_array_equal(grid.cv_results_["mean_test_score"], alone.cv_results_["mean_test_score"])
    assert grid.best_params_ == alone.best_params_ and grid.best_score_ > 0.85
    pipe = Pipeline([("select", SelectKBest(k=8)), ("net", TeacherClassifier(polls=20000))]).fit(X, y)
    assert pipe.named_steps["net"].size_ == 11 and pipe.score(X, y) > 0.85


def test_the_grid_search_on_a_dask_cluster_gives_the_local_scores(cancer):
    distributed = pytest.importorskip("dask.distributed")
    import joblib

    X, y = cancer
    grid = {"time": [2, 3], "characteristic": [0.3, 1.0]}
    local = GridSearchCV(TeacherClassifier(polls=5000), grid, cv=3).fit(X, y)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  host="127.0.0.1") as cluster, distributed.Client(cluster) as client:
        with joblib.parallel_backend("dask"):
            remote = GridSearchCV(TeacherClassifier(polls=5000), grid, cv=3).fit(X, y)
        workers = client.run(lambda: __import__("os").getpid())
    assert len(workers) == 2
    for key in ("mean_test_score", "split0_test_score", "split1_test_score", "split2_test_score"):
        np.testing.assert_array_equal(remote.cv_results_[key], local.cv_results_[key])
    assert remote.best_estimator_.maps_ == local.best_estimator_.maps_
