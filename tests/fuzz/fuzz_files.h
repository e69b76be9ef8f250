// Shared by the parser fuzz targets: a scratch file for the input and a
// check that traps. The readers return their refusals and show nothing, so
// neither the screen nor the keyboard is set up.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// A scratch directory of the process's own, removed when it ends.
inline std::string Dir() {
    static char dir[] = "/tmp/fuzz.XXXXXX";
    static const bool made = [] {
        if (!mkdtemp(dir)) return false;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    return made ? dir : "/tmp";
}

// Writes the bytes to a file in the scratch directory and gives its path.
inline std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = Dir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace fuzzsupport
