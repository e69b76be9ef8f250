// booktool import's scaling of a feature table, as a routine of the module:
// the entries a book imported from the same rows holds.
#pragma once
#include <pybind11/numpy.h>

namespace pyteacher {

namespace py = pybind11;

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Each feature x of X (n x f) mapped from [minimum, maximum] onto [-1, 1]
// (0 for a constant feature; beyond the range beyond [-1, 1]), a NaN (a
// missing value) as 0, written as booktool writes it into a book (at most
// ten decimals) and read back by Teacher's book reader; then, with bias,
// the constant entry 1. ValueError for a value that scales beyond 1e30, as
// booktool refuses it.
py::array BookValues(Doubles X, Doubles minimum, Doubles maximum, bool bias);

}  // namespace pyteacher
