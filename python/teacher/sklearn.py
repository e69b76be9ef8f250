"""TeacherClassifier: Teacher's net as a scikit-learn classifier.

fit scales the features as booktool import does, makes the net as Mapsmith
makes it and trains it as headless Teacher trains it; the fitted state is
the trained map's bytes and the scaling, so a fitted classifier answers as
`booktool score` answers with that map.
"""
import numbers

import numpy as np
from sklearn.base import BaseEstimator, ClassifierMixin
from sklearn.utils.multiclass import check_classification_targets
from sklearn.utils.validation import check_is_fitted

from . import Book, Map, Task, book_values

MAX_ENTRIES = 64  # the most entries a net takes (its most neurons)


class TeacherClassifier(ClassifierMixin, BaseEstimator):
    """A small fully connected recurrent net, trained by Teacher's own code.

    fit(X, y) scales each feature as ``booktool import`` does: mapped from
    its minimum and maximum over the rows of X onto -1 .. 1 (a constant
    feature becomes 0, a value beyond the range later lands beyond -1 .. 1),
    each value as the book's text holds it, and the bias entry 1 added
    last. It makes the net with ``Map.make(size, time, characteristic, low,
    high, start)``, exactly as Mapsmith (or ``booktool sweep``'s start k)
    makes it, and trains it with ``Map.train(polls=polls, holes=holes,
    threads=threads)``, exactly as headless Teacher trains it for ``Enter
    Enter Enter wait POLLS Esc``. The examples of the book are laid out in
    pages as booktool lays them out.

    Two classes: one net; Red is ``red`` (booktool import's ``--red``), or
    the first of ``classes_``. More classes: one net per class, that class
    Red against all others, each made and trained as above; the answer is the
    class whose net scores highest, as ``OneVsRestClassifier`` would give.

    Parameters
    ----------
    size : int or None
        Neurons, the entries (features + bias) to 64; None: entries + 2 (at
        most 64), so that the two outputs are neurons of their own.
    time, characteristic, low, high, start
        Mapsmith's answers: the response time (1 .. 10), c of the response
        s / (|s| + c), the bounds of the random weights and mkmap's start.
    polls : int
        Presentations to train for (tests of Teacher's keyboard).
    holes : int
        The most hole-able entries blanked out at once in training (F7).
    threads : int
        Threads of each walk over the book (the same bits whatever the number).
    holeable : None, "all", or a mask or indices of features
        Features that may miss a value: NaN there is a hole (entry 0,
        unknown, as booktool import's --holes makes it). NaN elsewhere is a
        ValueError.
    red : label or None
        With two classes, the class trained as Red.

    Attributes
    ----------
    classes_, n_features_in_, feature_names_in_ (for a DataFrame)
    maps_ : list of bytes, the trained maps (one per class with more than two)
    minimum_, maximum_ : the range of each feature over the training rows
    holeable_ : the mask of hole-able features
    size_ : the nets' size
    train_logs_ : the training log of each net (Map.train's rows)

    Scores
    ------
    decision_function: with two classes, the margin of Teacher's answer
    (x, y), the outputs of the last two neurons: x - y when classes_[1] is
    Blue, y - x when it is Red, so that its sign is the class ``predict``
    gives (positive: classes_[1]); Teacher counts x = y as Blue, and such a
    tie is given the least positive or negative value accordingly. With more
    classes, column k is y - x of class k's net (positive: the net answers
    Red, class k). Its values lie in (-2, 2).

    predict_proba: the score s mapped monotonically onto (0, 1) as
    0.5 + s / 4 (for classes_[1] with two classes, classes_[0] gets the
    rest); with more classes each class's value normalised over all.
    """

    def __init__(self, size=None, time=2, characteristic=1.0, low=-0.01, high=0.01, start=0,
                 polls=300000, holes=0, threads=1, holeable=None, red=None):
        self.size = size
        self.time = time
        self.characteristic = characteristic
        self.low = low
        self.high = high
        self.start = start
        self.polls = polls
        self.holes = holes
        self.threads = threads
        self.holeable = holeable
        self.red = red

    def _more_tags(self):
        return {"allow_nan": self.holeable is not None}

    # --- input ------------------------------------------------------------

    def _table(self, X, *y, reset=True):
        """X (and y) validated: numbers, NaN allowed here (checked against holeable_ later)."""
        if not hasattr(X, "dtypes") and not hasattr(X, "tocsr") and np.asarray(X).dtype.kind in "US":
            raise ValueError("X holds text; TeacherClassifier takes numbers (NaN for a missing value)")
        return self._validate_data(X, *y, reset=reset, dtype=np.float64, force_all_finite="allow-nan")

    def _holeable_mask(self, features):
        h = self.holeable
        if h is None:
            return np.zeros(features, dtype=bool)
        if isinstance(h, str):
            if h != "all":
                raise ValueError(f'holeable {h!r}: None, "all", or a mask or indices of the features')
            return np.ones(features, dtype=bool)
        a = np.asarray(h)
        if a.dtype == bool:
            if a.shape != (features,):
                raise ValueError(f"holeable: {a.size} marks for {features} features")
            return a.copy()
        if a.dtype.kind in "iu" and a.ndim == 1 and np.all((a >= 0) & (a < features)):
            mask = np.zeros(features, dtype=bool)
            mask[a] = True
            return mask
        raise ValueError(f"holeable {h!r}: None, \"all\", a mask of {features} features or indices 0 .. {features - 1}")

    @staticmethod
    def _check_missing(X, holeable):
        bad = np.isnan(X) & ~holeable
        if bad.any():
            row, col = np.argwhere(bad)[0]
            raise ValueError(f"X holds NaN (a missing value) in row {row}, feature {col}, which is not hole-able; "
                             f"name the features that may miss a value with holeable=")

    def _entries(self, X):
        """X's rows scaled as booktool import scales them, the bias added."""
        self._check_missing(X, self.holeable_)
        return book_values(X, self.minimum_, self.maximum_)

    # --- fit --------------------------------------------------------------

    def fit(self, X, y):
        """Scales X, makes and trains the net(s); returns self."""
        X, y = self._table(X, y)
        check_classification_targets(y)
        classes, index = np.unique(y, return_inverse=True)
        if len(classes) < 2:
            raise ValueError(f"TeacherClassifier needs two classes or more; y holds one class only: {classes[0]!r}")
        features = X.shape[1]
        entries = features + 1
        if entries > MAX_ENTRIES:
            raise ValueError(f"X has {features} features: with the bias {entries} entries, more than the "
                             f"{MAX_ENTRIES} a net takes")
        size = self._net_size(entries)
        if len(classes) == 2:
            red = 0 if self.red is None else self._class_index(classes, self.red)
            reds = [red]
        elif self.red is not None:
            raise ValueError(f"red {self.red!r}: with {len(classes)} classes each is Red in a net of its own")
        else:
            reds = list(range(len(classes)))

        holeable = self._holeable_mask(features)
        self._check_missing(X, holeable)
        known = np.where(np.isnan(X), np.inf, X).min(axis=0)
        minimum = np.where(np.isinf(known), 0.0, known)  # a feature with no value at all is constant
        known = np.where(np.isnan(X), -np.inf, X).max(axis=0)
        maximum = np.where(np.isinf(known), 0.0, known)
        values = book_values(X, minimum, maximum)
        task = Task.make(entries, list(holeable) + [False])
        weights = np.ones(len(y), dtype=np.intc)
        maps, logs = [], []
        for k in reds:
            book = Book._from_values(values, index != k, weights, 20)
            net = Map.make(size, self.time, self.characteristic, self.low, self.high, self.start)
            logs.append(net.train(task, book, polls=self.polls, holes=self.holes, threads=self.threads))
            maps.append(net.to_bytes())

        self.classes_ = classes
        self.minimum_, self.maximum_ = minimum, maximum
        self.holeable_ = holeable
        self.size_ = size
        self.maps_ = maps
        self.train_logs_ = logs
        self._red = reds[0] if len(classes) == 2 else None
        return self

    def _net_size(self, entries):
        if self.size is None:
            return min(entries + 2, MAX_ENTRIES)
        if (not isinstance(self.size, numbers.Integral) or isinstance(self.size, bool)
                or not entries <= self.size <= MAX_ENTRIES):
            raise ValueError(f"size {self.size!r}: the net takes {entries} entries (the features and the bias), "
                             f"so its size is {entries} .. {MAX_ENTRIES}")
        return int(self.size)

    @staticmethod
    def _class_index(classes, label):
        found = [i for i, c in enumerate(classes.tolist()) if c == label]
        if len(found) != 1:
            raise ValueError(f"red {label!r} is not one of the classes {list(classes)}")
        return int(found[0])

    # --- answers ----------------------------------------------------------

    def nets(self):
        """The trained maps as teacher.Map values (one per class with more than two)."""
        check_is_fitted(self)
        return [Map.from_bytes(b) for b in self.maps_]

    def decision_function(self, X):
        """The score whose sign is the class (see the class's notes)."""
        check_is_fitted(self)
        entries = self._entries(self._table(X, reset=False))
        answers = [net.answer(entries) for net in self.nets()]
        if self._red is None:
            return np.column_stack([a[:, 1] - a[:, 0] for a in answers])
        x, y = answers[0][:, 0], answers[0][:, 1]
        blue = x - y
        blue[blue == 0] = np.nextafter(0.0, 1.0)  # a tie is Blue, as Teacher counts it
        return blue if self._red == 0 else -blue

    def predict(self, X):
        """The class of Teacher's answer (Red when x < y), or of the net that scores highest."""
        s = self.decision_function(X)
        if s.ndim == 1:
            return self.classes_[(s > 0).astype(int)]
        return self.classes_[np.argmax(s, axis=1)]

    def predict_proba(self, X):
        """0.5 + score / 4, normalised over the classes (see the class's notes)."""
        s = self.decision_function(X)
        p = np.clip(0.5 + s / 4, 0.0, 1.0)
        if s.ndim == 1:
            # The side of 0.5 stays the side of the score, also where s / 4 is below 0.5's precision.
            p = np.where(s > 0, np.maximum(p, np.nextafter(0.5, 1.0)), np.minimum(p, 0.5))
            return np.column_stack([1 - p, p])
        return p / p.sum(axis=1, keepdims=True)
