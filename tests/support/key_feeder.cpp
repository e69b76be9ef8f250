/*
 * Feeds a waiting program from a queue of key words and copies the shown page out of the adapter
 * at each read. Construction makes the object the keyboard's source, so it must outlive the code
 * that reads keys through it.
 */
#include "tests/support/key_feeder.h"

#include "pc/adapter.h"
#include "pc/program.h"

namespace testsupport {

std::vector<std::string> ShownRows() {
    std::vector<std::string> rows;
    const uint8_t* c = pc::adapter().ShownCells();
    if (!c) return rows;
    for (int r = 0; r < 25; ++r) {
        std::string s(80, ' ');
        // A cell is two bytes, character then attribute: row 1, column 2 has its character at byte
        // 164 and its attribute at 165.
        for (int i = 0; i < 80; ++i) s[size_t(i)] = char(c[(r * 80 + i) * 2]);
        rows.push_back(s);
    }
    return rows;
}

std::string ShownText(int row, int col, int n) {
    auto rows = ShownRows();
    if (rows.empty()) return {};
    return rows[size_t(row)].substr(size_t(col), size_t(n));
}

uint8_t ShownAttr(int row, int col) {
    const uint8_t* c = pc::adapter().ShownCells();
    return c ? c[(row * 80 + col) * 2 + 1] : 0;
}

KeyFeeder::KeyFeeder() { pc::keyboard().SetSource(this); }
KeyFeeder::~KeyFeeder() { pc::keyboard().SetSource(nullptr); }

KeyFeeder& KeyFeeder::Key(uint16_t w) {
    keys_.push_back(w);
    return *this;
}

KeyFeeder& KeyFeeder::Text(const std::string& s) {
    for (char c : s) keys_.push_back(pc::keys::WordOfChar(uint8_t(c)));
    return *this;
}

bool KeyFeeder::Test() {
    ++tests;
    return !keys_.empty();
}

uint16_t KeyFeeder::Read() {
    // Recorded before the queue is checked, so a read that finds no key still leaves its screen.
    screens.push_back(ShownRows());
    if (keys_.empty()) pc::KeysExhausted();
    uint16_t w = keys_.front();
    keys_.pop_front();
    return w;
}

void KeyFeeder::WaitAvailable() {
    if (keys_.empty()) pc::KeysExhausted();
}

}  // namespace testsupport
