// The module's edge: a failure of the library (a net::Error value) raised as
// a Python exception, the guard that keeps two calls from working on one
// net or book at once, and a scratch directory for the library's routines
// that read and write files.
#pragma once
#include <pybind11/pybind11.h>

#include <atomic>
#include <memory>
#include <string>

#include "net/error.h"

namespace pyteacher {

namespace py = pybind11;

// Makes teacher.Error, the exception of a refusal of the library, in m.
void AddErrorType(py::module_& m);

// Raises e: an OSError when a system error caused it, else teacher.Error
// with Teacher's message, what failed and where as attributes. fallback
// stands for the reason when e has none (a refusal with no message).
[[noreturn]] void Raise(const net::Error& e, const std::string& fallback);

// Held while a call works on an object (a training, a walk, a save): a
// second call from another thread meanwhile is refused instead of sharing
// the object's blocks.
class Busy {
public:
    Busy(std::atomic<bool>& flag, const char* what);
    ~Busy() { flag_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    std::atomic<bool>& flag_;
};

// A new directory of its own under TMPDIR (or /tmp), removed with all it
// holds when the value goes.
class ScratchDir {
public:
    ScratchDir();
    // The path of a file of that name in the directory.
    std::string File(const std::string& name) const { return dir_->path + "/" + name; }

private:
    struct Removed {
        std::string path;
        ~Removed();
    };
    std::unique_ptr<Removed> dir_;
};

// The bytes of a file, and a file of these bytes; an OSError when it fails.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace pyteacher
