// Test helpers: a key source that hands out prepared key words and records
// the shown screen at every key read, so a test can see what stood on the
// screen while the program waited (a message box, a prompt). The key words
// are those of pc/keys.h and pc::keys::WordOfChar.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/keywords.h"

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

    bool Test() override;
    uint16_t Read() override;
    void WaitAvailable() override;

    // The screen as it stood at each read, oldest first.
    std::vector<std::vector<std::string>> screens;
    // How often the keyboard was tested.
    int tests = 0;
    size_t Pending() const { return keys_.size(); }

private:
    std::deque<uint16_t> keys_;
};

}  // namespace testsupport
