/*
 * Turns failures of the library and of the file system into Python exceptions, and gives the
 * bindings their guard and their temporary files. Raise sorts a net::Error: one with an Errno goes
 * through RaiseErrno as an OSError, any other calls the type that AddErrorType stored, so
 * AddErrorType has to run first. The scratch directory and the file helpers report through
 * RaiseErrno as well.
 */
#include "python/edge.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace pyteacher {

namespace {

// teacher.Error, made once when the module is imported.
PyObject* ErrorType = nullptr;

// OSError called with an errno picks its own subclass, ENOENT giving FileNotFoundError, so the
// type to raise is read from the object made.
[[noreturn]] void RaiseErrno(int err, const std::string& text, const std::string& path) {
    const py::object e = py::reinterpret_borrow<py::object>(PyExc_OSError)(err, text, path);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(e.ptr())), e.ptr());
    throw py::error_already_set();
}

}  // namespace

void AddErrorType(py::module_& m) {
    ErrorType = PyErr_NewExceptionWithDoc(
        "teacher.Error",
        "A map, task or book that the library refused, or a training it could not start. Attributes: message "
        "(what Teacher shows), what (what failed, in words), path, line, column (0 when not a place in a text "
        "file).",
        PyExc_Exception, nullptr);
    if (!ErrorType) throw py::error_already_set();
    m.add_object("Error", py::handle(ErrorType));
}

void Raise(const net::Error& e, const std::string& fallback) {
    net::Error shown = e;
    // Filled in on the copy before Text() is built from it; the message attribute below still
    // takes e's own Plain(), which is empty when the fallback stands in.
    if (shown.What.empty()) shown.What = shown.Plain().empty() ? fallback : shown.Plain();
    const std::string text = shown.Text();
    if (e.Errno != 0) RaiseErrno(e.Errno, text, e.Path);
    const py::object error = py::reinterpret_borrow<py::object>(ErrorType)(text);
    error.attr("message") = e.Plain();
    error.attr("what") = shown.What;
    error.attr("path") = e.Path;
    error.attr("line") = e.Line;
    error.attr("column") = e.Column;
    PyErr_SetObject(ErrorType, error.ptr());
    throw py::error_already_set();
}

Busy::Busy(std::atomic<bool>& flag, const char* what) : flag_(flag) {
    // When the flag was already set the constructor throws, so no destructor runs and the first
    // holder's flag stays set.
    if (flag_.exchange(true)) throw std::runtime_error(std::string(what) + " is in use by another call (a training?)");
}

ScratchDir::ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/teacher-XXXXXX";
    if (!mkdtemp(pattern.data())) RaiseErrno(errno, "cannot make a scratch directory", pattern);
    dir_ = std::make_unique<Removed>();
    dir_->path = pattern;
}

ScratchDir::Removed::~Removed() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) RaiseErrno(EIO, "cannot read the file", path);
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a disk that fills up only then still shows in the test below.
    out.close();
    if (!out) RaiseErrno(errno ? errno : EIO, "cannot write the file", path);
}

}  // namespace pyteacher
