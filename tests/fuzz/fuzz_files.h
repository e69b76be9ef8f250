// Shared by the parser fuzz targets: a scratch file for the input and a
// check that traps. The readers return their refusals and show nothing, so
// neither the screen nor the keyboard is set up.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzsupport {

inline std::string Dir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/fuzz_probl.XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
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
