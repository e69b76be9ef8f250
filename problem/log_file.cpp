#include "problem/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace probl::trainlog {

bool LogFile::Open(const std::string& path, const std::string& program) {
    Close();
    path_ = path;
    program_ = program;
    // Without O_NONBLOCK the open of a FIFO would wait for a reader, and
    // the training would never start.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        Fail("open", errno);
        return false;
    }
    // The writes wait as usual: a slow reader slows the training down
    // instead of losing rows.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st;
    regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    fd_ = fd;
    if (regular_ && st.st_size > 0 && !EndsWithLineEnd(fd, st.st_size)) Write("\n", 1);
    return fd_ >= 0;
}

bool LogFile::EndsWithLineEnd(int fd, long long size) const {
    // The log is open for writing only: its last byte is read through a
    // descriptor of its own, of the same file.
    const int in = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat a, b;
    char last = 0;
    const bool same = fstat(fd, &a) == 0 && fstat(in, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    const bool ends = same && pread(in, &last, 1, off_t(size - 1)) == 1 && last == '\n';
    close(in);
    return ends;
}

void LogFile::Write(const char* text, size_t n) {
    if (fd_ < 0) return;
    // Where the text begins, to cut a partial write back to.
    const off_t start = regular_ ? lseek(fd_, 0, SEEK_END) : off_t(-1);
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd_, text + done, n - done);
        if (w > 0) {
            done += size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            const int err = w < 0 ? errno : EIO;
            if (start >= 0 && done > 0) {
                size_t whole = done;
                while (whole > 0 && text[whole - 1] != '\n') --whole;
                // Should the cut fail, the piece stays; the next run starts
                // its header on a line of its own after it.
                if (ftruncate(fd_, start + off_t(whole)) != 0) {
                }
            }
            Fail("write", err);
            return;
        }
    }
}

void LogFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void LogFile::Fail(const char* what, int err) {
    std::fprintf(stderr, "%s: cannot %s the training log %s: %s; the training goes on without it\n", program_.c_str(),
                 what, path_.c_str(), std::strerror(err));
    std::fflush(stderr);
    Close();
}

}  // namespace probl::trainlog
