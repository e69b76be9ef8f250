/*
 * Moves whole files between memory and the disk and looks at directories, for tests that need real
 * paths. A TempDir owns one fresh directory from construction to destruction, and its Write goes
 * through WriteText. Failures are not thrown by the file system queries: they pass an error code
 * and answer false or an empty list.
 */
#include "tests/support/files.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testsupport {

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array. If it
    // fails, the path stays empty and the destructor does nothing.
    char tmpl[] = "/tmp/nt-test.XXXXXX";
    const char* d = mkdtemp(tmpl);
    path_ = d ? d : "";
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // A directory gets its owner rights back before the increment descends into it; without them
    // an ordinary user could neither list nor empty it.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    const std::string p = Path(name);
    WriteText(p, content);
    return p;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, not its target.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

bool IsLink(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace testsupport
