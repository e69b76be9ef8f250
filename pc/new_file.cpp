/*
 * Writes a replacement file beside its target and renames it over the target once its bytes are
 * synced. A NewFile goes through creation, Write, an optional SetMode and Commit; if it was opened
 * without a name, Commit links one in just before the rename. This process's own temporary names
 * are given, moved and removed through the one NewFiles object, whose mutex and flag let a
 * call-off stop later naming and renaming. Failures are reported through errno, so clean-up on the
 * way out preserves it. KeepCopy runs the same sequence to copy a file.
 */
#include "pc/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/machine_state.h"

namespace pc::dos {

namespace {

// Keeps the trailing slash, so that directory and base name join by plain concatenation: "a/b"
// gives "a/" and "b", while "b" gives "" and "b".
std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result may point into dir, so dir must outlive its use.
const char* DirArg(const std::string& dir) { return dir.empty() ? "." : dir.c_str(); }

// The file systems that have no unnamed files say so in one of these ways.
bool NoUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

bool WriteAll(int fd, const void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        // write may take fewer bytes than asked, so the loop resumes at done; an interrupted call
        // is repeated.
        ssize_t r = write(fd, static_cast<const char*>(buf) + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A write of nothing sets no errno, and callers need a reason for the false.
            if (r == 0) errno = EIO;
            return false;
        }
        done += size_t(r);
    }
    return true;
}

// Keeps errno across a clean-up that may change it.
class KeepErrno {
public:
    KeepErrno() : err_(errno) {}
    ~KeepErrno() { errno = err_; }

private:
    int err_;
};

}  // namespace

bool NewFiles::Name(const std::string& name, const std::function<bool()>& make) {
    std::lock_guard g(m_);
    if (calledOff_) {
        errno = ECANCELED;
        return false;
    }
    if (!make()) return false;
    // Recorded under the same lock that covered make(), so a call-off can't run between the
    // creation of the file and its entry in the set.
    names_.insert(name);
    return true;
}

bool NewFiles::Replace(const std::string& name, const std::string& target) {
    std::lock_guard g(m_);
    if (calledOff_) {
        errno = ECANCELED;
        return false;
    }
    // On failure the name stays in the set, so a later Remove or call-off still deletes the file.
    if (rename(name.c_str(), target.c_str()) != 0) return false;
    names_.erase(name);
    // Still under m_, so CallOffIf's decide() can't run between the rename and this notice. The
    // mutex isn't recursive: nothing called from here may come back into NewFiles.
    saveState().Replaced(target);
    return true;
}

void NewFiles::Remove(const std::string& name) {
    std::lock_guard g(m_);
    unlink(name.c_str());
    names_.erase(name);
}

bool NewFiles::CallOffIf(const std::function<bool()>& decide) {
    std::lock_guard g(m_);
    // The lock is held from the decision to the last unlink, so no rename can slip in between;
    // decide() must therefore not call NewFiles itself.
    if (!decide()) return false;
    calledOff_ = true;
    for (const std::string& name : names_) unlink(name.c_str());
    names_.clear();
    return true;
}

NewFiles& newFiles() {
    static NewFiles* f = new NewFiles;
    return *f;
}

std::string TempName(const std::string& Dir, const std::string& Base, int k) {
    return Dir + "." + Base + "." + std::to_string(getpid()) + "." + std::to_string(k);
}

bool FollowLinks(const std::string& Path, std::string& Target) {
    std::string p = Path;
    // The 41st pass only finds out whether the path reached after 40 links is itself a link; if it
    // is, the result is ELOOP.
    for (int links = 0; links <= 40; ++links) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            Target = p;
            return true;
        }
        // Some links, such as those in /proc, report size 0, hence PATH_MAX. The extra byte shows
        // truncation: a result that fills the buffer may have been cut, and then the link itself
        // is returned as the target.
        std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
        if (n < 0 || size_t(n) >= buf.size()) {
            Target = p;
            return true;
        }
        std::string to(buf.data(), size_t(n));
        p = (!to.empty() && to[0] == '/') ? to : DirOf(p) + to;
    }
    errno = ELOOP;
    return false;
}

void RemoveStaleNewFiles(const std::string& Dir, const std::string& Base) {
    DIR* d = opendir(DirArg(Dir));
    if (!d) return;
    const std::string head = "." + Base + ".";
    const int keep = errno;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // For base "A" the head is ".A.", which also matches ".A.TXT.123.0"; the number check
        // below rejects that one, because "TXT" is no PID.
        if (name.compare(0, head.size(), head) != 0) continue;
        // ".BASE.PID.K": PID and K decimal.
        const char* p = name.c_str() + head.size();
        char* end = nullptr;
        errno = 0;
        long pid = std::strtol(p, &end, 10);
        if (errno != 0 || end == p || *end != '.' || pid <= 0 || pid == long(getpid())) continue;
        const char* k = end + 1;
        if (*k == '\0' || std::strspn(k, "0123456789") != std::strlen(k)) continue;
        // Signal 0 only tests for existence. EPERM means that the process exists under another
        // user, so ESRCH alone counts as gone.
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // its program still runs
        const std::string path = Dir + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlink(path.c_str());
    }
    closedir(d);
    errno = keep;
}

bool NewFile::Create(const std::string& Dir, const std::string& Base) {
    Discard();
    RemoveStaleNewFiles(Dir, Base);
    // O_TMPFILE takes the directory, not a file name. Closing the descriptor is then enough to
    // make an unlinked file vanish.
    fd_ = open(DirArg(Dir), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        dir_ = Dir;
        base_ = Base;
        return true;
    }
    if (!NoUnnamedFiles(errno)) return false;
    return OpenNamed(Dir, Base);
}

bool NewFile::CreateNamed(const std::string& Dir, const std::string& Base) {
    Discard();
    RemoveStaleNewFiles(Dir, Base);
    return OpenNamed(Dir, Base);
}

bool NewFile::OpenNamed(const std::string& Dir, const std::string& Base) {
    for (int k = 0; k < TempNames; ++k) {
        std::string name = TempName(Dir, Base, k);
        // O_EXCL: a name that is there, a link included, is never opened.
        const bool made = newFiles().Name(name, [&] {
            // A failed open leaves fd_ at -1, so the object stays closed while the loop tries the
            // next name.
            fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return fd_ >= 0;
        });
        if (made) {
            dir_ = Dir;
            base_ = Base;
            name_ = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;  // errno is EEXIST: every name is taken
}

bool NewFile::Write(const void* buf, size_t n) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    return WriteAll(fd_, buf, n);
}

bool NewFile::SetMode(mode_t Mode) { return fd_ >= 0 && fchmod(fd_, Mode) == 0; }

bool NewFile::Link() {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    for (int k = 0; k < TempNames; ++k) {
        std::string name = TempName(dir_, base_, k);
        // A link never follows a link at its new name: one that is there
        // gives EEXIST and the next name is tried.
        const bool linked = newFiles().Name(name, [&] {
            // AT_SYMLINK_FOLLOW makes linkat link the open file behind the /proc entry instead of
            // the entry itself. ENOENT can mean that /proc isn't mounted; the second form needs no
            // path.
            int r = linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (r != 0 && errno == ENOENT) r = linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            return r == 0;
        });
        if (linked) {
            name_ = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool NewFile::Commit() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // The contents are synced before the file gets a name or replaces anything, so that a crash
    // after the rename doesn't leave the target with unwritten data.
    if (fsync(fd_) != 0 || (name_.empty() && !Link())) {
        KeepErrno keep;
        Discard();
        return false;
    }
    int fd = fd_;
    // Cleared before close, because the number may be reused by another thread at once and Discard
    // must not close it a second time.
    fd_ = -1;
    if (close(fd) != 0 || !newFiles().Replace(name_, dir_ + base_)) {
        KeepErrno keep;
        Discard();
        return false;
    }
    // The temporary name no longer exists after the rename; forgetting it keeps Discard from
    // removing whatever might later bear it.
    name_.clear();
    // Makes the rename itself durable; a failure here loses nothing written.
    int d = open(DirArg(dir_), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        fsync(d);
        close(d);
    }
    return true;
}

void NewFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!name_.empty()) newFiles().Remove(name_);
    name_.clear();
}

bool KeepCopy(const std::string& Path, const std::string& CopyPath) {
    // O_NONBLOCK keeps the open from waiting for a writer if Path is a FIFO, which the check for a
    // regular file then refuses. A link at Path fails because of O_NOFOLLOW.
    int in = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno == ENOENT;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        errno = EINVAL;
        return false;
    }
    NewFile out;
    // fchmod isn't subject to the umask, so the copy gets the exact bits of the original,
    // including set-ID and sticky.
    bool ok = out.Create(DirOf(CopyPath), BaseOf(CopyPath)) && out.SetMode(st.st_mode & 07777);
    std::vector<char> buf(1 << 16);
    while (ok) {
        ssize_t r = read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        ok = out.Write(buf.data(), size_t(r));
    }
    {
        KeepErrno keep;
        close(in);
    }
    // After a failed read or write, Commit is skipped: the destructor of out drops the partial
    // copy, and an earlier file at CopyPath stays.
    return ok && out.Commit();
}

}  // namespace pc::dos
