// The values the module hands to Python: a map (Teacher's net of 6-byte
// reals), a task (a pattern file as Teacher reads it) and a book (the
// examples as Teacher's reader holds them). Each owns its blocks and gives
// them back when it goes.
#pragma once
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "net/net.h"
#include "problem/ptn.h"

namespace pyteacher {

namespace py = pybind11;

struct Map {
    std::unique_ptr<net::Net6> net = std::make_unique<net::Net6>();
    std::atomic<bool> busy{false};

    // Read as Teacher reads a map; teacher.Error (or OSError) when refused.
    static std::unique_ptr<Map> Load(const std::string& path);
    // A map as Mapsmith makes it from these answers (start k of mkmap),
    // loaded as Teacher loads it; ValueError for an answer Mapsmith refuses.
    static std::unique_ptr<Map> Make(int size, int time, double characteristic, double low, double high, long start);
    // The map as the bytes of its file, and back.
    static std::unique_ptr<Map> FromBytes(const std::string& bytes);
    std::string Bytes();
    // Written as Teacher saves it: in the encoding it was read in, to a new
    // file that replaces the old one when complete.
    void Save(const std::string& path);

    // The weights, row i the inputs of neuron i + 1, as a read-only view.
    py::array Weights(py::object self);
    // The outputs x and y of the last two neurons for each entry vector
    // (n x k, k at most Size; the other inputs 0), as Teacher's walk
    // computes them; Count stays.
    py::array Answer(py::array_t<double, py::array::c_style | py::array::forcecast> entries);
};

struct Task {
    probl::TPtn* ptn = nullptr;
    ~Task() {
        if (ptn) ptn->Done();
    }

    static std::unique_ptr<Task> Load(const std::string& path);
    // A task of `entries` entries of one field each; holeable[i]: entry i
    // may be blanked out as unknown. The class names in UTF-8.
    static std::unique_ptr<Task> Make(int entries, const std::vector<bool>& holeable, const std::string& red,
                                      const std::string& blue);
    std::vector<bool> Holeable() const;
    std::string RedName() const;
    std::string BlueName() const;
};

struct Book {
    vesk::Book book;
    std::atomic<bool> busy{false};

    // Read with the task's entry size, as Teacher reads it.
    static std::unique_ptr<Book> Load(const std::string& path, const Task& task);
    // A book of these entries (n x k), classes (true: Blue) and weight
    // digits (0 .. 9), laid out in pages of at most pageSize examples of a
    // class, as booktool import lays out its books.
    static std::unique_ptr<Book> FromValues(py::array_t<double, py::array::c_style | py::array::forcecast> entries,
                                            py::array_t<bool, py::array::c_style | py::array::forcecast> blue,
                                            py::array_t<int, py::array::c_style | py::array::forcecast> weights,
                                            size_t pageSize);
    // The examples in the order of the book: entries, class (true: Blue),
    // weight digit.
    py::tuple Arrays() const;
    // The Red and Blue examples of each page.
    std::vector<std::pair<int, int>> Pages() const;
};

// A real as Teacher's net holds it, or ValueError (NaN, infinite, beyond
// the 6-byte real); what names the value in the message.
net::RealType RealOf(double v, const char* what);

}  // namespace pyteacher
