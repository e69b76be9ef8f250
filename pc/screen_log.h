// The screen log: a text frame of the shown screen each time a key is
// handed to the program, before every video mode switch and at the end.
//
//   --- frame N: REASON (mode M, page P)
//   25 lines of the 80 cells of each row of the shown page, code page 866
//   as UTF-8, codes 0-31 and 127 as the PC's glyphs (0 as a blank),
//   trailing blanks kept
//
// REASON is "key NAME" (pc::keys::NameOfWord), "mode N" (N the new mode) or
// "end". Frames count from 1 in each run; the file is appended to. When no
// cells are shown (graphics mode before the screen layer told the adapter
// where its cells are) the 25 lines are blank (80 blanks each).
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace pc {

class ScreenLog {
public:
    // Opens the file for appending; nullptr with a message in err.
    static std::unique_ptr<ScreenLog> Open(const std::string& path, std::string& err);
    ~ScreenLog();
    ScreenLog(const ScreenLog&) = delete;
    ScreenLog& operator=(const ScreenLog&) = delete;

    // Writes a frame of what the adapter shows now.
    void Frame(const std::string& reason);

    // The text of one frame (cells may be nullptr).
    static std::string Format(int number, const std::string& reason, int mode, int page, const uint8_t* cells);

private:
    explicit ScreenLog(FILE* f) : f_(f) {}
    std::mutex m_;
    FILE* f_;
    int frames_ = 0;
};

}  // namespace pc
