// Shared set-up of the tests of units Probl and Vesk: temporary files, the
// screen layer with a small font, key sources that record what was shown
// while the program waited, the net, task, book and walk of a training with
// a small net from a map file, and a check that every heap block was given
// back with its size.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "book/book.h"
#include "net/error.h"
#include "net/net.h"
#include "pc/keyboard.h"
#include "problem/interrupt.h"
#include "problem/keyboard.h"
#include "problem/walk.h"
#include "problem/walk_screen.h"
#include "tests/support/files.h"

namespace probltest {

using testsupport::TempDir;

// The screen layer in text mode (graphics: mode 16), the font in place.
void StartScreen(bool graphics = false);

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

// Keys that each become visible after the keyboard has been tested a
// given number of times since the previous key was read.
class KeySchedule {
public:
    // key after `after` more tests of the keyboard (0: at once).
    void Add(uint16_t key, int after);
    // One test: whether a key is visible.
    bool Test();
    // The visible key, taken (a failure of the test when none is left).
    uint16_t Take();
    // The next key becomes visible now.
    void Now();
    size_t Pending() const { return keys_.size(); }

private:
    struct Timed {
        uint16_t key;
        int after;
    };
    std::deque<Timed> keys_;
};

// A key source of the machine with a schedule of keys; it keeps the shown
// rows and the video mode at every read and every wait for a key, and
// counts the tests.
class TimedKeys : public pc::KeySource {
public:
    TimedKeys();
    ~TimedKeys() override;
    TimedKeys& Key(uint16_t key, int after = 0) {
        keys_.Add(key, after);
        return *this;
    }
    bool Test() override;
    uint16_t Read() override;
    void WaitAvailable() override;
    std::vector<std::vector<std::string>> screens;
    std::vector<uint8_t> modes;
    int tests = 0;
    size_t Pending() const { return keys_.Pending(); }

private:
    KeySchedule keys_;
};

// The walk's keyboard with a schedule of keys, and a close of the machine
// asked for from a given test of the keyboard on; it keeps the shown rows
// at every read, and counts the tests and the takes of the close.
class ScriptKeys : public probl::Keyboard {
public:
    ScriptKeys& Key(uint16_t key, int after = 0) {
        keys_.Add(key, after);
        return *this;
    }
    // The close is there once the keyboard has been tested `tests` times.
    ScriptKeys& CloseAfter(int tests) {
        closeAfter_ = tests;
        return *this;
    }
    bool KeyPressed() override;
    uint16_t ReadKey() override;
    bool TakeClose() override;
    std::vector<std::vector<std::string>> screens;
    int tests = 0, closeTakes = 0;
    size_t Pending() const { return keys_.Pending(); }

private:
    KeySchedule keys_;
    int closeAfter_ = -1;
};

// The objects Teacher's main holds while it trains, owned by a test: the
// net and a gradient map for it, the task, the book, the walk over them
// with Teacher's training screen and the screen layer's keyboard on it, and
// the interrupt the walk raises. The walk's observers are the screen alone.
struct Units {
    Units();
    ~Units();
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;

    // Builds the net from a map file of the 6-byte encoding: n neurons, time
    // steps, characteristic c, weights row by row (n*n values, missing ones
    // 0), and G for it; Count 0.
    void LoadNet(int n, int time, double c, const std::vector<double>& weights);
    // Loads the pattern description from text (nullptr on failure) into ptn,
    // destroying the previous one; the walk takes it.
    void SetPtn(const TempDir& dir, const std::string& text);
    // Reads the book at path with the entry size of ptn (0 without one), as
    // the task selection reads it; the failures in order.
    std::vector<net::Error> GetBook(const std::string& path);
    // The training screen the walk draws on: no heap limit, graphics mode,
    // the book and the screen back at their start and started, the lawn
    // drawn.
    void StartTrainingScreen();
    // Frees ptn, the book and the screen's buffer and puts both back to
    // their state at program start; the walk's statistics and the interrupt
    // cleared. The net stays.
    void Reset();

    net::Net6 net;
    net::SynapsMap G = nullptr;
    probl::TPtn* ptn = nullptr;
    vesk::Book book;
    probl::Walk walk{net, book};
    probl::WalkScreen screen{book};
    probl::ScreenKeyboard keys;
    probl::Interrupt interrupt;
};

// The messages of a book's reading, in order.
std::vector<std::string> Messages(const std::vector<net::Error>& errors);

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
