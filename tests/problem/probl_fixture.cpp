/*
 * Support for the problem tests: a screen with a known font, key sources that play scheduled keys
 * and record what was shown, and a set of connected objects for a training run. A key source
 * copies the screen when the program reads or waits, so a test can check afterwards what the user
 * would have seen at each key. Units joins keys, interrupt, screen, net and problem file into one
 * walk and releases them, and HeapGuard checks that the heap ends as it began.
 */
#include "tests/problem/probl_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "book/lawn.h"
#include "book/vesk.h"
#include "net/net.h"
#include "net/real6.h"
#include "pc/adapter.h"
#include "pc/heap.h"
#include "pc/keys.h"
#include "pc/program.h"
#include "problem/ptn.h"
#include "screen/tograph.h"

namespace probltest {

// Answers each read with Enter and prints the text of the box on the tenth row, so it can be
// checked from the process's error output.
uint16_t StderrKeys::Read() {
    std::fprintf(stderr, "shown: [%s]\n", BoxText(ShownRows()[9]).c_str());
    return pc::keys::Enter;
}

void StartScreen(bool graphics) {
    // A font of distinct glyphs in a directory of its own, taken as the
    // program's directory.
    static TempDir fontDir;
    static bool written = false;
    if (!written) {
        // Two header bytes, then 14 lines of 256 bytes, 3586 in all. 0x3B is odd, so the bytes
        // within a line all differ and no two glyphs are alike.
        std::string bytes = {char(14), char(0)};
        for (unsigned y = 0; y < 14; ++y)
            for (unsigned ch = 0; ch < 256; ++ch) bytes.push_back(char((ch * 0x3B) ^ (y * 0x2D)));
        fontDir.Write("ega.fnt", bytes);
        written = true;
    }
    pc::SetProgramPath(fontDir.Path("teacher"));
    tograph::Init();
    if (graphics) tograph::TSetGraphMode(tograph::GraphMode);
}

// Takes what lies between the first and the last vertical bar, without the outer spaces. A row
// with no bar or just one gives an empty string, as does a box of spaces.
std::string BoxText(const std::string& row) {
    const size_t a = row.find('\xB3'), b = row.rfind('\xB3');
    if (a == std::string::npos || b <= a) return {};
    std::string s = row.substr(a + 1, b - a - 1);
    const size_t f = s.find_first_not_of(' '), l = s.find_last_not_of(' ');
    return f == std::string::npos ? std::string() : s.substr(f, l - f + 1);
}

// Always gives 25 rows of 80 characters, blank when the adapter has no cells to show, so callers
// may index them freely. Attribute bytes are skipped.
std::vector<std::string> ShownRows() {
    std::vector<std::string> rows;
    const uint8_t* c = pc::adapter().ShownCells();
    for (int r = 0; r < 25; ++r) {
        std::string s(80, ' ');
        if (c)
            for (int i = 0; i < 80; ++i) s[size_t(i)] = char(c[(r * 80 + i) * 2]);
        rows.push_back(s);
    }
    return rows;
}

TimedKeys::TimedKeys() { pc::keyboard().SetSource(this); }
// Leaves no source set rather than the one before, so two of these should not overlap.
TimedKeys::~TimedKeys() { pc::keyboard().SetSource(nullptr); }

void KeySchedule::Add(uint16_t key, int after) { keys_.push_back({key, after}); }

// Only the first key's delay counts down, one per call: a delay of 2 gives false, false, then
// true. The key stays until Take removes it.
bool KeySchedule::Test() {
    if (keys_.empty()) return false;
    if (keys_.front().after > 0) {
        --keys_.front().after;
        return false;
    }
    return true;
}

// Ignores any delay left. With no keys it records a failure but still returns Enter, so the
// program under test can go on.
uint16_t KeySchedule::Take() {
    if (keys_.empty()) {
        ADD_FAILURE() << "a key was read but none was left";
        return pc::keys::Enter;
    }
    const uint16_t k = keys_.front().key;
    keys_.pop_front();
    return k;
}

// A program that blocks makes no more tests to count the delay down, so the first key becomes due
// at once.
void KeySchedule::Now() {
    if (keys_.empty()) ADD_FAILURE() << "the program waits for a key but none is left";
    else keys_.front().after = 0;
}

bool TimedKeys::Test() {
    ++tests;
    return keys_.Test();
}

uint16_t TimedKeys::Read() {
    screens.push_back(ShownRows());
    modes.push_back(pc::adapter().Mode());
    return keys_.Take();
}

// Records a screen as Read does, so a wait followed by a read leaves two entries.
void TimedKeys::WaitAvailable() {
    screens.push_back(ShownRows());
    modes.push_back(pc::adapter().Mode());
    keys_.Now();
}

bool ScriptKeys::KeyPressed() {
    ++tests;
    return keys_.Test();
}

uint16_t ScriptKeys::ReadKey() {
    screens.push_back(ShownRows());
    return keys_.Take();
}

// A negative closeAfter_ means no close. With 3 the answer turns true at the third key test and
// stays true.
bool ScriptKeys::TakeClose() {
    ++closeTakes;
    return closeAfter_ >= 0 && tests >= closeAfter_;
}

// The walk points into this same object, so a Units must stay where it was built.
Units::Units() {
    walk.keys = &keys;
    walk.interrupt = &interrupt;
    walk.observers = {&screen};
}

Units::~Units() {
    Reset();
    net::DisposeMap(net, G);
}

// Writes a net file of six-byte reals: four values, then n * n weights, with zeros for those not
// given, then four zero bytes. For n = 2 that is 8 * 6 + 4 = 52 bytes.
void Units::LoadNet(int n, int time, double c, const std::vector<double>& weights) {
    static TempDir dir;
    std::string bytes;
    const auto put = [&bytes](double v) {
        uint8_t b[6];
        real6::ToBytes(real6::Real(v), b);
        bytes.append(reinterpret_cast<const char*>(b), 6);
    };
    put(n);
    put(time);
    put(c);
    put(0.5);
    for (int k = 0; k < n * n; ++k) put(k < int(weights.size()) ? weights[size_t(k)] : 0.0);
    bytes.append(4, '\0');
    // G has the size of the net it was made for.
    net::DisposeMap(net, G);
    // Cleared so that a failed build, where the ASSERT returns early, does not leave the old map's
    // address here.
    G = nullptr;
    net.Locked = false;
    const net::Error e = net::BUILDNET(net, dir.Write("net.map", bytes));
    ASSERT_NE(net.X, nullptr) << e.Text();
    net::NewMap(net, G);
    ASSERT_NE(G, nullptr);
    net.Count = 0;
}

void Units::SetPtn(const TempDir& dir, const std::string& text) {
    if (ptn) ptn->Done();
    net::Error e;
    ptn = probl::TPtn::Load(dir.Write("task.ptn", text), e);
    walk.ptn = ptn;
}

std::vector<net::Error> Units::GetBook(const std::string& path) {
    return vesk::GetProblBook(book, path, ptn ? ptn->EntrySize : 0);
}

// Reset empties the book and drops the problem file, so a test loads its own after this call.
void Units::StartTrainingScreen() {
    pc::heap::SetBudget(pc::heap::Unlimited);
    StartScreen(true);
    Reset();
    screen.Init();
    vesk::LawnDraw(book);
}

// Both copies of the ptn pointer are cleared, so a second call, such as the destructor's, does not
// release it again. The net and its map are kept.
void Units::Reset() {
    if (ptn) ptn->Done();
    ptn = nullptr;
    walk.ptn = nullptr;
    vesk::Done(book);
    screen.Done();
    walk.tally = vesk::Tally{};
    interrupt.Clear();
}

std::vector<std::string> Messages(const std::vector<net::Error>& errors) {
    std::vector<std::string> m;
    for (const net::Error& e : errors) m.push_back(e.Message);
    return m;
}

// Declare it before the objects it watches, so that it is destroyed after them. It compares with
// the counts at its start, so earlier use of the heap does not matter.
HeapGuard::HeapGuard() : used_(pc::heap::Used()), blocks_(pc::heap::Blocks()), mismatches_(pc::heap::Mismatches()) {}

HeapGuard::~HeapGuard() {
    EXPECT_EQ(pc::heap::Used(), used_) << "heap bytes not given back";
    EXPECT_EQ(pc::heap::Blocks(), blocks_) << "heap blocks not given back";
    EXPECT_EQ(pc::heap::Mismatches(), mismatches_) << "a block freed with another size";
}

}  // namespace probltest
