/*
 * Carries out the DOS-style file services with POSIX calls. A search reads the whole directory at
 * once: FindFirst filters and sorts the entries into the SearchRec, and FindNext only steps
 * through that list, so later changes on disk do not show. Relative paths go to the system as
 * given and so depend on the process-wide current directory that ChDir sets. A File owns one
 * descriptor, and each way of opening it closes the previous one first.
 */
#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace pc::dos {

namespace {

// Folds a-z only; other bytes, those of UTF-8 letters included, compare exactly.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool Glob(const char* m, const char* me, const char* n, const char* ne) {
    // Iterative wildcard match with backtracking over the last '*'.
    const char* star = nullptr;
    // Where in the name the text after the last star is tried next. With mask *ab and name aab,
    // the try at 0 fails on the second a, resume moves to 1, and ab matches there.
    const char* resume = nullptr;
    while (n < ne) {
        if (m < me && (*m == '?' || Upper(*m) == Upper(*n))) {
            ++m;
            ++n;
        } else if (m < me && *m == '*') {
            star = m++;
            resume = n;
        } else if (star) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < me && *m == '*') ++m;
    return m == me;
}

// Splits at the last "/" into directory (with its "/") and name.
void SplitPath(const std::string& path, std::string& dir, std::string& name) {
    // The directory keeps its slash so that directory plus name is again a usable path, for the
    // root as well: /x gives / and x.
    size_t p = path.rfind('/');
    if (p == std::string::npos) {
        dir.clear();
        name = path;
    } else {
        dir = path.substr(0, p + 1);
        name = path.substr(p + 1);
    }
}

uint8_t AttrOf(const std::string& path, const struct stat& st) {
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= Directory;
    else a |= Archive;
    // Asks the system whether this process may write, rather than reading mode bits, so the result
    // depends on who runs the program.
    if (access(path.c_str(), W_OK) != 0) a |= ReadOnly;
    return a;
}

// Only directories and regular files (links to them included) are seen:
// a FIFO, a device or a socket could block the program or never end.
bool IsListed(const struct stat& st) { return S_ISDIR(st.st_mode) || S_ISREG(st.st_mode); }

// Opens path with flags without ever blocking (a FIFO would wait for a
// writer) and keeps it only when it is a regular file; -1 otherwise.
int OpenRegular(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // The check is made on the open descriptor, not on the path, so it holds for the very object
    // that will be read or written.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Why, for whoever reports it: a directory, or no regular file.
        const int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        // close may change errno, so the reason is put back after it.
        errno = err;
        return -1;
    }
    // Regular files never block; the flag is cleared all the same so that
    // reads and writes behave as on a plain open.
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool IsRoot(const std::string& dir) {
    char buf[4096];
    std::string d = dir.empty() ? "." : dir;
    // Resolving first lets /usr/.. or a link to the root count as the root. A path that cannot be
    // resolved counts as not the root.
    if (!realpath(d.c_str(), buf)) return false;
    return std::string(buf) == "/";
}

}  // namespace

bool MatchMask(const std::string& mask, const std::string& name) {
    // Name and extension are matched separately, and a missing dot means an empty extension. So
    // *.* finds README, while * alone does not find a.txt, since its empty extension does not
    // match txt.
    size_t md = mask.rfind('.');
    std::string mb = md == std::string::npos ? mask : mask.substr(0, md);
    std::string mx = md == std::string::npos ? std::string() : mask.substr(md + 1);
    std::string nb, nx;
    if (name == "." || name == "..") {
        // Kept whole, since splitting at the last dot would leave a single dot as the name part of
        // the parent entry.
        nb = name;
    } else {
        size_t nd = name.rfind('.');
        nb = nd == std::string::npos ? name : name.substr(0, nd);
        nx = nd == std::string::npos ? std::string() : name.substr(nd + 1);
    }
    return Glob(mb.data(), mb.data() + mb.size(), nb.data(), nb.data() + nb.size()) &&
           Glob(mx.data(), mx.data() + mx.size(), nx.data(), nx.data() + nx.size());
}

int FindFirst(const std::string& mask, uint8_t attr, SearchRec& s) {
    s = SearchRec();
    std::string dir, pattern;
    SplitPath(mask, dir, pattern);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return PathNotFound;
    bool root = IsRoot(dir);
    std::vector<std::pair<std::string, uint8_t>> found;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        bool dots = name == "." || name == "..";
        if (dots && root) continue;
        if (!dots && name[0] == '.') continue;
        if (!MatchMask(pattern, name)) continue;
        struct stat st;
        std::string full = dir + name;
        // stat follows links, so a link is judged by its target and a dangling one is skipped.
        if (stat(full.c_str(), &st) != 0 || !IsListed(st)) continue;
        uint8_t a = AttrOf(full, st);
        if ((a & Directory) && !(attr & Directory)) continue;
        found.emplace_back(name, a);
    }
    closedir(d);
    // readdir gives no fixed order. The pairs compare by name first, which yields the byte order.
    std::sort(found.begin(), found.end());
    s.found = std::move(found);
    s.next = 0;
    // The first entry is delivered by the same step as the others, so an empty list gives
    // NoMoreFiles here.
    return FindNext(s);
}

int FindNext(SearchRec& s) {
    // At the end Name and Attr keep the last entry's values.
    if (s.next >= s.found.size()) return NoMoreFiles;
    s.Name = s.found[s.next].first;
    s.Attr = s.found[s.next].second;
    ++s.next;
    return 0;
}

int GetFAttr(const std::string& path, uint8_t& attr) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 2 : PathNotFound;
    attr = AttrOf(path, st);
    return 0;
}

int GetDir(std::string& dir) {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return PathNotFound;
    dir = buf;
    return 0;
}

int ChDir(const std::string& path) {
    if (path.empty()) return 0;
    // A two-character path ending in a colon is taken as a drive, never as a directory name.
    // Selecting C: leaves the current directory where it was.
    if (path.size() == 2 && path[1] == ':') return Upper(path[0]) == 'C' ? 0 : InvalidDrive;
    if (chdir(path.c_str()) != 0) return PathNotFound;
    return 0;
}

bool File::OpenRead(const std::string& path) {
    // Closing first means that a failed open leaves the object closed, not still on the old file.
    Close();
    fd_ = OpenRegular(path, O_RDONLY);
    return fd_ >= 0;
}

bool File::OpenReadWrite(const std::string& path) {
    Close();
    fd_ = OpenRegular(path, O_RDWR);
    return fd_ >= 0;
}

bool File::Create(const std::string& path) {
    Close();
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

size_t File::Read(void* buf, size_t n) {
    if (fd_ < 0) return 0;
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd_, static_cast<char*>(buf) + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        // read may return less than asked, so the loop goes on until n bytes, the end or an error;
        // bytes already read still count.
        if (r <= 0) break;
        done += size_t(r);
    }
    return done;
}

bool File::Write(const void* buf, size_t n) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t r = write(fd_, static_cast<const char*>(buf) + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        // Some of the bytes may already be in the file when this reports failure.
        if (r <= 0) return false;
        done += size_t(r);
    }
    return true;
}

bool File::Sync() { return fd_ >= 0 && fsync(fd_) == 0; }

bool File::Close() {
    if (fd_ < 0) return false;
    int r = close(fd_);
    // Cleared whatever close returned, so the destructor or a second Close cannot close a number
    // that has since been given to another file.
    fd_ = -1;
    return r == 0;
}

// Removes a link itself, not its target.
bool Erase(const std::string& path) { return unlink(path.c_str()) == 0; }

bool Rename(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

bool File::CreateNew(const std::string& path) {
    Close();
    // O_EXCL makes the test and the creation one step, so no other process can put a file there in
    // between.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

}  // namespace pc::dos
