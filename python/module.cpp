// teacher._core: the library's maps, tasks, books, training and scoring as
// Python objects. The package teacher (python/teacher/) re-exports them and
// adds the scikit-learn classifier.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

#include "python/edge.h"
#include "python/objects.h"
#include "python/scaling.h"
#include "python/training.h"

namespace py = pybind11;
using namespace pyteacher;
using Path = std::filesystem::path;

// Runs once, at import; the name _core must match that of the extension file, or Python does not
// find its init function. A lambda stands where the Python and C++ types differ. Paths come in as
// str or path objects and go on as strings. Map files travel as py::bytes, since a returned
// std::string would be decoded as UTF-8, which binary data may not survive. C++ exceptions cross
// over as Python ones: the runtime_error of Busy arrives as RuntimeError, py::value_error as
// ValueError.
PYBIND11_MODULE(_core, m) {
    m.doc() = "Teacher's nets, tasks and books, trained and scored by the programs' own code.";
    // Comes before the classes because Raise calls the stored type, which is null until this has
    // run.
    AddErrorType(m);

    // No constructor is bound, so Python gets a Map from load, make, from_bytes or unpickling;
    // each returns a unique_ptr, which the Python object then owns. The weights property takes
    // self as a py::object because the view needs it as its base. Pickling goes through Bytes and
    // FromBytes: it is refused with a RuntimeError while another call holds the map, and the copy
    // that comes out is bound to no file.
    py::class_<Map>(m, "Map", R"(A net as Teacher holds it (6-byte reals), read from a map file or made as
Mapsmith makes one; saved again in the encoding it was read in.)")
        .def_static(
            "load", [](const Path& p) { return Map::Load(p.string()); }, py::arg("path"),
            "Reads a map file as Teacher reads it.")
        .def_static("make", &Map::Make, py::arg("size"), py::arg("time"), py::arg("characteristic"),
                    py::arg("low") = -0.01, py::arg("high") = 0.01, py::arg("start") = 0,
                    R"(The map Mapsmith (and booktool sweep's mkmap, with start k) makes for these answers,
byte for byte, loaded as Teacher loads it. Each real is the answer typed as its
shortest text (repr) and read as Mapsmith's prompt reads it.)")
        .def_static(
            "from_bytes", [](py::bytes b) { return Map::FromBytes(std::string(b)); }, py::arg("data"),
            "A map from the bytes of a map file.")
        .def(
            "to_bytes", [](Map& self) { return py::bytes(self.Bytes()); }, "The bytes .save writes.")
        .def(
            "save", [](Map& self, const Path& p) { self.Save(p.string()); }, py::arg("path"),
            R"(Writes the map as Teacher saves it: in the encoding it was read in, to a new file
beside the old one that replaces it only when complete (a link is replaced
where it leads).)")
        .def_property_readonly(
            "size", [](const Map& self) { return int(self.net->Size); }, "Neurons.")
        .def_property_readonly(
            "time", [](const Map& self) { return int(self.net->Time); }, "States of a pass (the response time).")
        .def_property_readonly(
            "characteristic", [](const Map& self) { return self.net->Characteristic.value(); },
            "c of the response s / (|s| + c).")
        .def_property_readonly(
            "count", [](const Map& self) { return self.net->Count; }, "The operation counter the map stores.")
        .def_property_readonly(
            "weights", [](py::object self) { return self.cast<Map&>().Weights(self); },
            R"(The weights as a read-only Size x Size view: row i holds the inputs of neuron
i + 1, weights[i, j] the synapse from neuron j + 1.)")
        .def("answer", &Map::Answer, py::arg("entries"),
             R"(The outputs (x, y) of the last two neurons for each entry vector (an n x k array,
k at most size; the other inputs 0) as Teacher's walk computes them: an n x 2
array (2 values for one vector). The answer is Red when x < y.)")
        .def("train", &Train, py::arg("task"), py::arg("book"), py::arg("polls") = 300000, py::arg("holes") = 0,
             py::arg("threads") = 1, py::arg("log") = py::none(),
             R"(Trains the map in place: exactly what headless Teacher saves for the key script
"Enter Enter Enter wait POLLS Esc" on the same map, task and book. holes: the
most hole-able entries blanked out at once (Teacher's F7); threads: threads of
the walk (the same bits whatever the number). Returns the training log's rows
(the columns of teacher --train-log) as a NumPy structured array for
pandas.DataFrame; log, a callable, gets each row as a dict as it is made.
The GIL is released meanwhile; Ctrl-C (or an exception of log) stops the
training as Esc does and is raised once the map is whole.)")
        .def("score", &Score, py::arg("task"), py::arg("book"),
             R"(One walk over the book as booktool score makes it (every example once, holes off,
the class targets at their start): a dict of examples, red, blue (examples of
each class), table (table[class][answer], 0 Red, 1 Blue), wrong (Teacher's
wrong answers), average, average_red, average_blue (the averages of Teacher's
totals row; None over no example) and, per example in the book's order, x, y,
cls and answer.)")
        .def(py::pickle([](Map& self) { return py::bytes(self.Bytes()); },
                        [](py::bytes b) { return Map::FromBytes(std::string(b)); }))
        .def("__repr__", [](const Map& self) {
            // The characteristic goes through Python's repr because std::to_string gives six
            // decimals: 1e-7 would show as 0.000000.
            return "<teacher.Map size " + std::to_string(self.net->Size) + ", time " + std::to_string(self.net->Time) +
                   ", characteristic " + py::repr(py::float_(self.net->Characteristic.value())).cast<std::string>() +
                   ", count " + std::to_string(self.net->Count) + ">";
        });

    // The default for holeable is turned into a Python list when this line runs, which needs the
    // converters of pybind11/stl.h; without that header the import would fail. Unlike Map, the
    // class defines no pickling here.
    py::class_<Task>(m, "Task", "A task (pattern file) as Teacher reads it.")
        .def_static(
            "load", [](const Path& p) { return Task::Load(p.string()); }, py::arg("path"),
            "Reads a pattern file (.ptn) as Teacher reads it.")
        .def_static("make", &Task::Make, py::arg("entries"), py::arg("holeable") = std::vector<bool>{},
                    py::arg("red") = "Red", py::arg("blue") = "Blue",
                    R"(A task of `entries` entries, one field each; holeable: one mark an entry, True
where it may be blanked out as unknown.)")
        .def_property_readonly(
            "entries", [](const Task& self) { return int(self.ptn->EntrySize); }, "The entry size.")
        .def_property_readonly("holeable", &Task::Holeable,
                               "One mark an entry: True where it may be blanked out as unknown.")
        .def_property_readonly("red", &Task::RedName, "The name of the Red class.")
        .def_property_readonly("blue", &Task::BlueName, "The name of the Blue class.")
        .def("__repr__", [](const Task& self) {
            return "<teacher.Task " + std::to_string(self.ptn->EntrySize) + " entries, " +
                   std::to_string(self.ptn->HardNeurons) + " hole-able>";
        });

    // load needs a Task besides the path because the entry size comes from the task. The leading
    // underscore of _from_values marks it, by Python's convention, as internal; its four arguments
    // have no defaults, so a caller gives them all.
    py::class_<Book>(m, "Book", "A problem book as Teacher reads it.")
        .def_static(
            "load", [](const Path& p, const Task& t) { return Book::Load(p.string(), t); }, py::arg("path"),
            py::arg("task"), "Reads a problem book (.pbl) with the task's entry size, as Teacher reads it.")
        .def_static("_from_values", &Book::FromValues, py::arg("entries"), py::arg("blue"), py::arg("weights"),
                    py::arg("page_size"))
        .def_property_readonly(
            "entries", [](const Book& self) { return int(self.book.EntrySize); }, "Entries an example.")
        .def_property_readonly("pages", &Book::Pages, "The (Red, Blue) examples of each page.")
        .def("arrays", &Book::Arrays, "The examples in the book's order: (entries n x k, blue n, weights n).")
        .def("__len__", [](const Book& self) {
            // Summed over the linked pages at each call, so the cost grows with the pages and not
            // with the examples. Pages of 10, 10 and 4 examples give 24, and a book without a
            // first page gives 0.
            size_t n = 0;
            for (const vesk::TPage* p = self.book.FirstPage; p; p = p->Next) n += size_t(p->NEx);
            // Python also uses the length as the truth value, so an empty Book counts as false; a
            // test for a missing book should compare with None.
            return n;
        });

    // The bounds are arguments, so later examples can be scaled by the bounds of the data a net
    // was trained on instead of their own. The bias is on by default and takes an entry itself: 4
    // features make 5 entries, and the task has to be made for 5.
    m.def("book_values", &BookValues, py::arg("X"), py::arg("minimum"), py::arg("maximum"), py::arg("bias") = true,
          R"(booktool import's scaling: each feature mapped from [minimum, maximum] onto
[-1, 1] (0 for a constant feature), NaN as 0 (unknown), each value as the
book's text holds it and Teacher reads it back, then the bias entry 1.)");
}
