// Test helpers: temporary directories and whole files of bytes or text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// A fresh directory under /tmp, removed with everything in it (permissions
// a test took away are given back first).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::string Path(const std::string& name) const { return *this / name; }
    // Writes a file in the directory and gives its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

void WriteText(const std::string& path, const std::string& text);
void WriteBytes(const std::string& path, const Bytes& b);
Bytes ReadBytes(const std::string& path);
// True when something (a file, a directory, even a dangling link) is there.
bool Exists(const std::string& path);
// True when path is a symbolic link.
bool IsLink(const std::string& path);
// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> Names(const std::string& dir);

}  // namespace testsupport
