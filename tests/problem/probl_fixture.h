// Shared set-up of the tests of units Probl and Vesk: temporary files, the
// screen layer with a small font, key sources that record what was shown
// while the program waited, a small net from a map file, and a check that
// every heap block was given back with its size.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "tests/support/files.h"

namespace probltest {

using testsupport::TempDir;

// The screen layer in text mode (graphics: mode 16), the font in place.
void StartScreen(bool graphics = false);

// The training screen the walk draws on: no heap limit, graphics mode, both
// units back at their start and started, the lawn drawn.
void StartTrainingScreen();

// The text of the message box shown at row 9 of a screen, trimmed; "" when
// the row holds no box.
std::string BoxText(const std::string& row);

// The rows of the shown page (code page 866 bytes, 80 per row).
std::vector<std::string> ShownRows();

// For death tests where the message box cannot save the screen and the
// program ends: a key is always waiting, and every read writes the box text
// shown at row 9 to standard error ("shown: [text]") for the test to match.
class StderrKeys : public pc::KeySource {
public:
    StderrKeys() { pc::keyboard().SetSource(this); }
    bool Test() override { return true; }
    uint16_t Read() override;
    void WaitAvailable() override {}
};

// A key source with a key always waiting (Enter); it keeps the message box
// text of every screen at which a key was read.
class MessageKeys : public pc::KeySource {
public:
    MessageKeys();
    ~MessageKeys() override;
    bool Test() override { return true; }
    uint16_t Read() override;
    void WaitAvailable() override {}
    std::vector<std::string> messages;
};

// A key source whose keys each become visible after the keyboard has been
// tested a given number of times since the previous key was read; it keeps
// the shown rows and the video mode at every read and every wait for a key,
// and counts the tests.
class TimedKeys : public pc::KeySource {
public:
    TimedKeys();
    ~TimedKeys() override;
    // key after `after` more tests of the keyboard (0: at once).
    TimedKeys& Key(uint16_t key, int after = 0);
    bool Test() override;
    uint16_t Read() override;
    void WaitAvailable() override;
    std::vector<std::vector<std::string>> screens;
    std::vector<uint8_t> modes;
    int tests = 0;
    size_t Pending() const { return keys_.size(); }

private:
    struct Timed {
        uint16_t key;
        int after;
    };
    std::deque<Timed> keys_;
};

// Builds the net from a map file of the 6-byte encoding: n neurons, time
// steps, characteristic c, weights row by row (n*n values, missing ones 0),
// and a gradient map G for it; Count 0.
void LoadNet(int n, int time, double c, const std::vector<double>& weights);

// Loads the pattern description from text (nullptr on failure) into Ptn,
// destroying the previous one.
void SetPtn(const TempDir& dir, const std::string& text);
// Reads the book at path with the entry size of Ptn (0 without one), as
// the task selection reads it.
void GetBook(const std::string& path);
// Frees Ptn, the book and the units' buffers and puts both units back to
// their state at program start.
void ResetUnits();

// Records the heap at construction; at the end of the test every block
// allocated since must have been given back, each with its own size.
class HeapGuard {
public:
    HeapGuard();
    ~HeapGuard();

private:
    size_t used_, blocks_, mismatches_;
};

}  // namespace probltest
