// Test helper: a small tmpfs mounted on a directory for the life of the
// object (needs root), to try a full or read-only disk for real.
#pragma once
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class Tmpfs {
public:
    Tmpfs(const std::string& dir, const char* options) : dir_(dir) {
        std::filesystem::create_directory(dir);
        mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0;
        err_ = errno;
    }
    ~Tmpfs() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    // Why it could not be mounted, for a skip.
    std::string Why() const { return std::string("cannot mount a tmpfs here: ") + std::strerror(err_); }
    bool RemountReadOnly() { return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    // Fills what is left of the disk with the file name. True when the
    // disk is full.
    bool Fill(const std::string& name) {
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        if (!f) return false;
        std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
        return true;
    }

private:
    std::string dir_;
    bool mounted_ = false;
    int err_ = 0;
};

}  // namespace testsupport
