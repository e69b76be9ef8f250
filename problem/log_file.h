// The file of the training log: opened for appending without waiting for
// anyone, written whole lines at a time, and given up at the first failure,
// which is reported once on standard error.
#pragma once
#include <cstddef>
#include <string>

namespace probl::trainlog {

class LogFile {
public:
    LogFile() = default;
    ~LogFile() { Close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens path for appending (created when missing, never truncated).
    // The open never waits: a FIFO that no process reads cannot be opened.
    // What is written next starts a line of its own: a file that does not
    // end with a line end gets one first. program names the program in the
    // report. False when the file could not be opened (reported).
    bool Open(const std::string& path, const std::string& program);
    // Appends n bytes of whole lines. A write that fails part way through a
    // regular file (a full disk) is cut back to the last whole line, so
    // that the file never holds a piece of one. A failure is reported and
    // closes the file: nothing more is written.
    void Write(const char* text, size_t n);
    void Close();

    // The file's descriptor, -1 while none is open.
    const int& Descriptor() const { return fd_; }

private:
    // Whether the regular file of descriptor fd, size bytes long, ends with
    // a line end (also when it cannot be read: then a line end is added).
    bool EndsWithLineEnd(int fd, long long size) const;
    void Fail(const char* what, int err);

    int fd_ = -1;
    bool regular_ = false;  // a regular file, which a partial write can be cut back in
    std::string path_, program_;
};

}  // namespace probl::trainlog
