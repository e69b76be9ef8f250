// Shared set-up of the dialog kit's tests: a temporary directory with a
// small font, the screen layer and the dialog units started, the options
// at their initial values, and a key source that keeps every cell (with its
// attribute) of the shown screen at each key read.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/key_feeder.h"

namespace dialogtest {

namespace keys = pc::keys;

// The shown screen at one key read.
struct Screen {
    std::vector<uint8_t> cells;  // 80 x 25 cells of (character, attribute)
    uint8_t Char(int row, int col) const { return cells[size_t(row * 80 + col) * 2]; }
    uint8_t Attr(int row, int col) const { return cells[size_t(row * 80 + col) * 2 + 1]; }
    std::string Text(int row, int col, int n) const;
    bool Has(const std::string& text) const;  // anywhere on one row
};

// The screen as it stands now.
Screen ShownScreen();

class Feeder : public testsupport::KeyFeeder {
public:
    uint16_t Read() override;
    std::vector<Screen> shots;
    // Keys given as a list.
    Feeder& Keys(std::initializer_list<uint16_t> ks);
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Graphics mode 16 with the test font.
    void Graphics();
    std::string dir;  // removed after the test
    size_t heapAtStart = 0;
};

// The options of the dialog units back at their initial values.
void ResetOptions();

}  // namespace dialogtest
