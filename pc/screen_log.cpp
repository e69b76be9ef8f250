/*
 * Appends numbered text frames of the shown screen to a file. Frame reads the adapter's state and
 * writes; Format only builds the text.
 */
#include "pc/screen_log.h"

#include "pc/adapter.h"
#include "pc/cp866.h"

namespace pc {

std::unique_ptr<ScreenLog> ScreenLog::Open(const std::string& path, std::string& err) {
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        err = "cannot open the screen log " + path;
        return nullptr;
    }
    return std::unique_ptr<ScreenLog>(new ScreenLog(f));
}

ScreenLog::~ScreenLog() { std::fclose(f_); }

std::string ScreenLog::Format(int number, const std::string& reason, int mode, int page, const uint8_t* cells) {
    std::string s = "--- frame " + std::to_string(number) + ": " + reason + " (mode " + std::to_string(mode) +
                    ", page " + std::to_string(page) + ")\n";
    uint8_t row[TextCols];
    for (int r = 0; r < TextRows; ++r) {
        // Each cell is a character byte and an attribute byte: row 1, column 2 reads byte (80 + 2)
        // * 2 = 164.
        for (int c = 0; c < TextCols; ++c) row[c] = cells ? cells[(r * TextCols + c) * 2] : ' ';
        s += cp866::ToUtf8(row, TextCols);
        s += '\n';
    }
    return s;
}

void ScreenLog::Frame(const std::string& reason) {
    const Adapter& a = adapter();
    std::lock_guard g(m_);
    std::string s = Format(++frames_, reason, a.Mode(), a.ShownPage(), a.ShownCells());
    std::fwrite(s.data(), 1, s.size(), f_);
    // The run ends through _Exit, which runs no destructors, so a frame still in the buffer would
    // be lost.
    std::fflush(f_);
}

}  // namespace pc
