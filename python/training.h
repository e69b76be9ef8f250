// Training and scoring a map through the library: bfgs::Train with a
// keyboard that stops as Esc after a number of polls or when Python has a
// signal pending (Ctrl-C), the training log's rows as they are made, and
// one walk over a book as booktool score makes it.
#pragma once
#include <pybind11/pybind11.h>

#include "python/objects.h"

namespace pyteacher {

namespace py = pybind11;

// Trains m in place as headless Teacher trains it for the key script
// "Enter Enter Enter wait polls Esc"; log (None or a callable) is given
// each row as it is made. Gives the rows as a NumPy structured array. An
// exception of Python's (Ctrl-C, or one the log raised) stops the training
// as Esc does and is raised once the map is whole.
py::object Train(Map& m, Task& task, Book& book, long polls, int holes, int threads, py::object log);

// One walk over the book, every example presented once with holes off and
// the class targets at their start: the tallies booktool score prints and
// each example's answer. Count stays.
py::dict Score(Map& m, Task& task, Book& book);

}  // namespace pyteacher
