"""Teacher's nets from Python, computed by the programs' own code.

Map: a net as Teacher holds it (load, make as Mapsmith makes it, save, answer,
train, score). Task and Book: a pattern file and a problem book as Teacher
reads them, or made from values. teacher.sklearn.TeacherClassifier: a
scikit-learn classifier that imports, trains and answers as booktool and
Teacher do.
"""
import numpy as _np

from ._core import Book, Error, Map, Task, book_values

__all__ = ["Book", "Error", "Map", "Task", "book_values"]


def _book_from_arrays(cls, X, y, weights=None, page_size=20, red=None):
    """A book of the examples X (n x k, the entries as given: the caller scales)
    of the classes y, two labels: Red is `red`, or the first of the two in
    sorted order, Blue the other. weights: an example's weight digit 0 .. 9
    (Teacher's F4), 1 when None. The examples are laid out in pages of at most
    page_size (1 .. 20) examples of a class, each class spread evenly over the
    pages, as booktool import lays out its books."""
    X = _np.asarray(X)
    if X.dtype.kind in "USO" and X.size and not all(
            isinstance(v, (int, float, _np.number)) for v in X.flat):
        raise ValueError("X holds text; a book holds numbers")
    y = _np.asarray(y)
    if y.ndim != 1 or (X.ndim >= 1 and len(y) != len(X)):
        raise ValueError("y: one class label for each example of X")
    labels = _np.unique(y)
    if len(labels) != 2:
        raise ValueError(f"y: a book holds two classes, y holds {len(labels)}: {list(labels)[:5]}")
    if red is None:
        red = labels[0]
    elif red not in labels:
        raise ValueError(f"red {red!r} is not one of the classes {list(labels)}")
    w = _np.ones(len(y), dtype=_np.intc) if weights is None else _np.asarray(weights)
    if w.dtype.kind not in "iub" or w.shape != y.shape:
        raise ValueError("weights: one whole number 0 .. 9 for each example")
    return cls._from_values(_np.asarray(X, dtype=float), y != red, w.astype(_np.intc), int(page_size))


Book.from_arrays = classmethod(_book_from_arrays)
