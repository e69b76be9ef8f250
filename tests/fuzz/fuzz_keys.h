// Shared by the parser fuzz targets: a key source that always has a key
// (every message box is answered at once), the screen and keyboard set up
// with it, a scratch file for the input and a check that traps.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "screen/tograph.h"

namespace fuzzsupport {

class AlwaysKey : public pc::KeySource {
public:
    bool Test() override { return true; }
    uint16_t Read() override { return pc::keys::Enter; }
    void WaitAvailable() override {}
};

// The screen, and the keyboard reading from an AlwaysKey, set up on the
// first call.
inline void Ready() {
    static AlwaysKey keys;
    static const bool ready = [] {
        tograph::Init();
        pc::keyboard().SetSource(&keys);
        return true;
    }();
    (void)ready;
}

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
