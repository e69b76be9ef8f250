// Test helpers: a key source that hands out prepared key words and records
// the shown screen at every key read, so a test can see what stood on the
// screen while the program waited (a message box, a prompt).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace testsupport {

// The 25 rows of the shown page as raw code page 866 bytes (80 each), or
// empty when nothing is shown.
std::vector<std::string> ShownRows();
// The characters of one row of the shown page, from column col, n cells.
std::string ShownText(int row, int col = 0, int n = 80);
// The attribute of one cell of the shown page.
uint8_t ShownAttr(int row, int col);

class KeyFeeder : public pc::KeySource {
public:
    KeyFeeder();   // installs itself as the keyboard's source
    ~KeyFeeder();  // and goes back to the plain buffer

    // Queue keys (key words) or the keys of a text.
    KeyFeeder& Key(uint16_t w);
    KeyFeeder& Text(const std::string& s);

    bool test() override;
    uint16_t read() override;
    void waitAvailable() override;

    // The screen as it stood at each read, oldest first.
    std::vector<std::vector<std::string>> screens;
    // How often the keyboard was tested.
    int tests = 0;
    size_t Pending() const { return keys_.size(); }

private:
    std::deque<uint16_t> keys_;
};

// Key words of the PC keyboard.
namespace keys {
constexpr uint16_t Enter = 0x1C0D, Esc = 0x011B, Backspace = 0x0E08, Tab = 0x0F09, Space = 0x3920;
constexpr uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr uint16_t Home = 0x4700, End = 0x4F00, PgUp = 0x4900, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300;
constexpr uint16_t CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlEnd = 0x7500, CtrlHome = 0x7700;
constexpr uint16_t CtrlBackspace = 0x0E7F, CtrlBreak = 0x0000;
constexpr uint16_t F(int n) { return uint16_t((0x3A + n) << 8); }  // F1 .. F10
// Ctrl-A .. Ctrl-Z as the BIOS gives them: character 1..26 with the letter's scan code.
uint16_t Ctrl(char letter);
// The key word a PC keyboard gives for a printable character.
uint16_t Char(char c);
}  // namespace keys

}  // namespace testsupport
