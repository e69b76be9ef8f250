/*
 * Writes a group of files in two phases: Reserve and Add prepare temporary files, Commit renames
 * them in the order they were added. targets_ and temps_ run in parallel, and an emptied name in
 * temps_ marks a file already renamed.
 */
#include "tools/booktool/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace booktool {

OutputFiles::~OutputFiles() {
    for (const std::string& t : temps_)
        if (!t.empty()) std::remove(t.c_str());
}

// For out/a.png the template is out/.a.png.XXXXXX. Staying in the target's directory keeps the
// later rename within one file system.
std::string OutputFiles::Reserve(const std::string& target, std::string& err) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmpl = dir + "." + name + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        err = "cannot create a file beside " + target + ": " + std::strerror(errno);
        return "";
    }
    // mkstemp makes the file private; the targets get the usual permissions.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so the old one is put back at once. With a mask of
    // 022 the file gets 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    targets_.push_back(target);
    temps_.push_back(tmpl);
    return tmpl;
}

bool OutputFiles::Add(const std::string& target, const std::string& content, std::string& err) {
    const std::string tmp = Reserve(target, err);
    if (tmp.empty()) return false;
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Closing comes first in the expression so that it happens even after a short write; it also
    // flushes, so a full disk may show only here.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) err = "cannot write " + target + ": " + std::strerror(errno);
    return ok;
}

std::string OutputFiles::Temp(const std::string& target) const {
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i] == target) return temps_[i];
    return "";
}

bool OutputFiles::Commit(std::string& err) {
    for (size_t i = 0; i < temps_.size(); ++i) {
        if (std::rename(temps_[i].c_str(), targets_[i].c_str()) != 0) {
            err = "cannot write " + targets_[i] + ": " + std::strerror(errno);
            return false;
        }
        // Keeps the destructor from removing a name that is no longer ours.
        temps_[i].clear();
    }
    return true;
}

}  // namespace booktool
