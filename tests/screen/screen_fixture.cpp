/*
 * Gives each screen test a fresh temporary directory with a generated font, a reset screen and a
 * heap baseline, and checks afterwards that the heap is back at that baseline. The Cell checks
 * work out the expected pixels from Glyph and an attribute and compare them with the adapter's,
 * while PageText reads the page's cells. The recording feeder copies the shown cells before a key
 * is handed over, so a box that vanishes on the key can still be examined, or printed by an exit
 * handler when the program ends. The Box functions build the rows such a printout should contain.
 */
#include "tests/screen/screen_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pc/heap.h"
#include "pc/program.h"

namespace screentest {

void WriteFont(const std::string& path, unsigned h, size_t shortBy) {
    std::string bytes;
    bytes.push_back(char(h & 0xFF));
    bytes.push_back(char(h >> 8));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned ch = 0; ch < 256; ++ch) bytes.push_back(char(Glyph(ch, y)));
    // Cuts the end off for tests of short files. The minimum keeps the unsigned subtraction from
    // wrapping when shortBy exceeds the size.
    bytes.resize(bytes.size() - std::min(shortBy, bytes.size()));
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

int LitPixels() {
    int n = 0;
    const uint8_t* p = pc::adapter().Pixels();
    for (int i = 0; i < pc::ScreenWidth * pc::ScreenHeight; ++i) n += p[i] != 0;
    return n;
}

::testing::AssertionResult CellDrawn(int row, int col, uint8_t ch, uint8_t attr, int h) {
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 8; ++i) {
            // The highest bit is the leftmost pixel. With attribute 0x1E a set bit must show
            // colour 14 and a clear one colour 1.
            const bool set = (Glyph(ch, unsigned(y)) >> (7 - i)) & 1;
            const uint8_t want = set ? (attr & 15) : (attr >> 4);
            const uint8_t got = Px(col * 8 + i, row * h + y);
            if (got != want)
                return ::testing::AssertionFailure() << "cell (" << row << "," << col << ") line " << y << " pixel "
                                                     << i << ": colour " << int(got) << ", expected " << int(want);
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CellBackground(int row, int col, uint8_t attr, int h) {
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 8; ++i) {
            const uint8_t got = Px(col * 8 + i, row * h + y);
            if (got != (attr >> 4))
                return ::testing::AssertionFailure()
                       << "cell (" << row << "," << col << ") line " << y << " pixel " << i << ": colour " << int(got)
                       << ", background " << int(attr >> 4);
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CellLinesDrawnOrBackground(int row, int col, uint8_t ch, uint8_t attr, int h) {
    for (int y = 0; y < h; ++y) {
        // Judged line by line: glyph lines and background lines may alternate within a cell, but
        // one line may not mix the two. A blank glyph line satisfies both.
        bool drawn = true, background = true;
        for (int i = 0; i < 8; ++i) {
            const bool set = (Glyph(ch, unsigned(y)) >> (7 - i)) & 1;
            const uint8_t got = Px(col * 8 + i, row * h + y);
            drawn = drawn && got == (set ? (attr & 15) : (attr >> 4));
            background = background && got == (attr >> 4);
        }
        if (!drawn && !background)
            return ::testing::AssertionFailure()
                   << "cell (" << row << "," << col << ") line " << y << " is neither the glyph's line nor background";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenShowsPage(unsigned pg) {
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            auto r = CellDrawn(row, col, CellChar(pg, row, col), CellAttr(pg, row, col));
            if (!r) return r;
        }
    return ::testing::AssertionSuccess();
}

std::string PageText(unsigned pg, int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(char(CellChar(pg, row, col + i)));
    return s;
}

std::string Snapshot::Row(int row) const {
    std::string s;
    for (int c = 0; c < 80; ++c) {
        const uint8_t ch = Char(row, c);
        // Frame characters and other bytes outside printable ASCII become '#', so a row keeps its
        // 80 columns and can be matched as plain text.
        s.push_back(ch >= 32 && ch < 127 ? char(ch) : '#');
    }
    return s;
}

uint16_t RecordingFeeder::Read() {
    Snapshot s;
    s.mode = pc::adapter().Mode();
    s.blink = pc::adapter().Blink();
    // 25 rows of 80 two-byte cells make 4000 bytes. When the adapter gives no cells the vector
    // stays empty, which PrintSnapshots tests before it reads rows.
    if (const uint8_t* c = pc::adapter().ShownCells()) s.cells.assign(c, c + 4000);
    snaps.push_back(std::move(s));
    return KeyFeeder::Read();
}

namespace {
RecordingFeeder* printed = nullptr;
pc::ExitHandler printerNext = nullptr;
void PrintSnapshots() {
    // Puts the earlier handler back first, so that it is not lost from the chain.
    pc::ExitProc = printerNext;
    for (const Snapshot& s : printed->snaps) {
        std::fprintf(stderr, "read mode=%d blink=%d", s.mode, s.blink ? 1 : 0);
        if (!s.cells.empty())
            for (int r = 7; r <= 11; ++r) std::fprintf(stderr, " row%d=[%s]", r, s.Row(r).c_str());
        std::fprintf(stderr, "\n");
    }
}
}  // namespace

// Keeps a pointer to the feeder, which must still exist at exit. Call it once per process: a
// second call would save PrintSnapshots as its own successor.
void PrintSnapshotsAtExit(RecordingFeeder& feeder) {
    printed = &feeder;
    printerNext = pc::ExitProc;
    pc::ExitProc = &PrintSnapshots;
}

std::string Literal(const std::string& text) {
    std::string r;
    for (char c : text) {
        if (std::string(".[]{}()*+?^$|\\").find(c) != std::string::npos) r.push_back('\\');
        r.push_back(c);
    }
    return r;
}

std::string BoxMessageRow(const std::string& m) {
    // For 15 characters w is 15 and l is 32, so 30 blanks stand on the left and 31 on the right.
    // Messages must not exceed 76 characters, or l - 2 turns negative.
    const int w = std::max(int(m.size()), 14), l = (80 - w) / 2;
    return std::string(size_t(l - 2), ' ') + "# " + m + std::string(size_t(w) - m.size(), ' ') + " #" +
           std::string(size_t(80 - (l + w + 2)), ' ');
}

std::string BoxBottomRow(const std::string& m) {
    const int w = std::max(int(m.size()), 14), l = (80 - w) / 2;
    // The '#' run is the left corner plus the line before the prompt: 3 for the smallest width,
    // 14.
    return std::string(size_t(l - 2), ' ') + std::string(size_t(w - 11), '#') + "Press any key.#" +
           std::string(size_t(80 - (l + w + 2)), ' ');
}

std::string FatalBoxRegex(const std::string& m) {
    return "read mode=3 blink=1 row7=.* row9=\\[" + Literal(BoxMessageRow(m)) + "\\] row10=.* row11=\\[" +
           Literal(BoxBottomRow(m)) + "\\]";
}

void ScreenTest::SetUp() {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/screen_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fontPath = dir + "/ega.fnt";
    WriteFont(fontPath, 14);
    pc::SetProgramPath(dir + "/teacher");
    pc::heap::SetBudget(pc::heap::Unlimited);
    pc::keyboard().buffer.keys.clear();
    // The start values; the last test gave its blocks back, so every test
    // reads its own font.
    tograph::screen = tograph::Screen{};
    tograph::Init();
    // Taken after Init, so blocks that Init leaves allocated belong to the baseline.
    heapAtStart = pc::heap::Used();
}

void ScreenTest::TearDown() {
    // Leaving graphics mode and releasing the font come before the heap comparison, as blocks they
    // still held would count as left over.
    tograph::TSetCRTMode(tograph::CrtMode);
    tograph::TDoneFont();
    EXPECT_EQ(pc::heap::Used(), heapAtStart) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), 0u) << "a block freed with another size";
    pc::heap::SetBudget(pc::heap::Unlimited);
    std::filesystem::remove_all(dir);
}

void ScreenTest::Graphics() {
    tograph::TSetGraphMode(tograph::GraphMode);
    // A failure here ends this helper, not the calling test, which carries on with the failure
    // recorded.
    ASSERT_EQ(tograph::screen.CurrVM, tograph::GraphMode);
}

}  // namespace screentest
