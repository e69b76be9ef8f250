/*
 * Writes output files so that a target changes only when its content is complete. Reserve makes a
 * temporary file beside the target, Add or the caller fills it, and Commit renames the temporary
 * files onto their targets. If Commit is not reached, the destructor removes the temporary files
 * and the directories made on the way. CheckTargets looks for clashes between outputs, inputs and
 * existing files and changes nothing itself.
 */
#include "tools/booktool/output_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace booktool {

namespace {

struct Place {
    std::string dir, name;  // dir "" or ending in "/"
};

// Splits at the last slash, so dir + name gives the target back: "out/a.txt" becomes "out/" and
// "a.txt".
Place PlaceOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {"", target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

// The host is part of the name because a process number means something only on its own machine.
// Slashes would break the path, so they are replaced, as are dots: "db.lan" becomes "db_lan".
std::string Host() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "host";
    for (char* c = host; *c; ++c)
        if (*c == '/' || *c == '.') *c = '_';
    return host;
}

// The start of the names of target's temporary files made on this host:
// ".NAME.tmp-HOST-"; the process number and a unique part follow.
std::string TempPrefix(const std::string& name) { return "." + name + ".tmp-" + Host() + "-"; }

// Removes the temporary files of target that processes of this host left
// when they were killed: those whose process is gone.
void RemoveLeftOver(const Place& p) {
    const std::string prefix = TempPrefix(p.name);
    DIR* d = opendir(p.dir.empty() ? "." : p.dir.c_str());
    if (!d) return;
    // Names are collected first and removed after closedir, so the directory does not change while
    // it is read.
    std::vector<std::string> gone;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(n.c_str() + prefix.size(), &end, 10);
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal
        // for lack of permission means it still runs. Zero and negative numbers would address
        // process groups.
        if (pid > 0 && end && *end == '.' && kill(pid_t(pid), 0) != 0 && errno == ESRCH) gone.push_back(n);
    }
    closedir(d);
    for (const std::string& n : gone) std::remove((p.dir + n).c_str());
}

}  // namespace

// Temporary names cleared by Commit are skipped. Directories go in reverse order, so an inner one
// is removed before its parent, and rmdir leaves any that is not empty.
OutputFiles::~OutputFiles() {
    for (const std::string& t : temps_)
        if (!t.empty()) std::remove(t.c_str());
    if (!committed_)
        for (auto d = dirs_.rbegin(); d != dirs_.rend(); ++d) rmdir(d->c_str());
}

// A directory that was there before is not recorded, so the destructor leaves it alone.
bool OutputFiles::MakeDirectory(const std::string& dir, std::string& err) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (mkdir(dir.c_str(), 0777) != 0) {
        err = "cannot make the directory " + dir + ": " + std::strerror(errno);
        return false;
    }
    dirs_.push_back(dir);
    return true;
}

std::string OutputFiles::Reserve(const std::string& target, std::string& err) {
    const Place p = PlaceOf(target);
    RemoveLeftOver(p);
    // mkstemp overwrites the X's in place, so tmpl then holds the real name. Staying in the
    // target's directory lets rename work within one file system.
    std::string tmpl = p.dir + TempPrefix(p.name) + std::to_string(getpid()) + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        err = "cannot create a file beside " + target + ": " + std::strerror(errno);
        return "";
    }
    // mkstemp makes the file private; the targets get the usual permissions.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    // Both lists grow together and only after success, so index i names a matching pair.
    targets_.push_back(target);
    temps_.push_back(tmpl);
    return tmpl;
}

bool OutputFiles::Add(const std::string& target, const std::string& content, std::string& err) {
    const std::string tmp = Reserve(target, err);
    if (tmp.empty()) return false;
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // fclose runs even after a failed write, and its result counts because buffered data may fail
    // only then.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) err = "cannot write " + target + ": " + std::strerror(errno);
    return ok;
}

// Gives "" for a target not reserved, and also once Commit has moved its file.
std::string OutputFiles::Temp(const std::string& target) const {
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i] == target) return temps_[i];
    return "";
}

bool OutputFiles::Commit(std::string& err) {
    // All targets are checked before the first rename, so a directory in the way is found while
    // nothing has changed.
    for (const std::string& t : targets_) {
        struct stat st;
        if (lstat(t.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            err = "cannot write " + t + ": a directory stands there";
            return false;
        }
    }
    for (size_t i = 0; i < temps_.size(); ++i) {
        if (std::rename(temps_[i].c_str(), targets_[i].c_str()) != 0) {
            err = "cannot write " + targets_[i] + ": " + std::strerror(errno);
            return false;
        }
        // The empty name tells the destructor that this file has been moved. Files renamed before
        // a later failure stay in place.
        temps_[i].clear();
    }
    committed_ = true;
    return true;
}

// Compares device and inode, which also catches links and different spellings of one path. It is
// false when either path does not exist.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CheckTargets(const std::vector<std::string>& outputs, const std::vector<Input>& inputs, bool force,
                  std::string& err) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string& o = outputs[i];
        // The names are compared as text too, since SameFile cannot match paths that do not exist
        // yet.
        for (const Input& in : inputs)
            if (o == in.path || SameFile(o, in.path)) {
                err = o + " is " + in.what + " (" + in.path +
                      "), an input of this command; it is never written "
                      "over: give the output another name";
                return false;
            }
        for (size_t k = 0; k < i; ++k)
            if (o == outputs[k] || SameFile(o, outputs[k])) {
                err = o + " is named for two outputs (" + outputs[k] + "); give each a name of its own";
                return false;
            }
        struct stat st;
        // lstat does not follow links, so a link that leads nowhere still counts as existing.
        if (lstat(o.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            err = "cannot write " + o + ": a directory stands there";
            return false;
        }
        if (!force) {
            err = o + " exists already (written by an earlier run?); --force replaces it";
            return false;
        }
    }
    return true;
}

}  // namespace booktool
