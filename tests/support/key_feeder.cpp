#include "tests/support/key_feeder.h"

#include "pc/adapter.h"
#include "pc/program.h"

namespace testsupport {

std::vector<std::string> ShownRows() {
    std::vector<std::string> rows;
    const uint8_t* c = pc::adapter().shownCells();
    if (!c) return rows;
    for (int r = 0; r < 25; ++r) {
        std::string s(80, ' ');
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
    const uint8_t* c = pc::adapter().shownCells();
    return c ? c[(row * 80 + col) * 2 + 1] : 0;
}

KeyFeeder::KeyFeeder() { pc::keyboard().setSource(this); }
KeyFeeder::~KeyFeeder() { pc::keyboard().setSource(nullptr); }

KeyFeeder& KeyFeeder::Key(uint16_t w) {
    keys_.push_back(w);
    return *this;
}

KeyFeeder& KeyFeeder::Text(const std::string& s) {
    for (char c : s) keys_.push_back(keys::Char(c));
    return *this;
}

bool KeyFeeder::test() {
    ++tests;
    return !keys_.empty();
}

uint16_t KeyFeeder::read() {
    screens.push_back(ShownRows());
    if (keys_.empty()) pc::KeysExhausted();
    uint16_t w = keys_.front();
    keys_.pop_front();
    return w;
}

void KeyFeeder::waitAvailable() {
    if (keys_.empty()) pc::KeysExhausted();
}

namespace keys {

namespace {
// Scan codes of the main block of a US keyboard, by ASCII character.
uint8_t scanOf(unsigned char c) {
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
    static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == char(c) || shifted[r][i] == char(c)) return uint8_t(first[r] + i);
    if (c == ' ') return 0x39;
    if (c == '\\' || c == '|') return 0x2B;
    return 0;
}
}  // namespace

uint16_t Ctrl(char letter) {
    char l = (letter >= 'a' && letter <= 'z') ? char(letter - 32) : letter;
    return uint16_t(scanOf(uint8_t(l + 32)) << 8 | uint8_t(l - 0x40));
}

uint16_t Char(char c) {
    unsigned char u = uint8_t(c);
    if (u == 13) return Enter;
    if (u == 27) return Esc;
    if (u == 8) return Backspace;
    if (u == 9) return Tab;
    return uint16_t(scanOf(u) << 8 | u);
}

}  // namespace keys
}  // namespace testsupport
