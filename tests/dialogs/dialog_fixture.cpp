/*
 * Each test starts from fresh global state and ends with a check that the heap is back where it
 * began. SetUp builds a directory with a font, then resets the keyboard, the screen layer and the
 * dialog units. While a dialog runs, Feeder copies the shown screen before it hands over each key,
 * so shots[i] is what was on screen when key i was read.
 */
#include "tests/dialogs/dialog_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dialogs/dlcmd.h"
#include "dialogs/dldir.h"
#include "dialogs/dledit.h"
#include "dialogs/dlpick.h"
#include "pc/adapter.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/program.h"
#include "screen/tograph.h"

namespace dialogtest {

std::string Screen::Text(int row, int col, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(char(Char(row, col + i)));
    return s;
}

// Rows are searched one by one, so text that wraps onto the next row is not found.
bool Screen::Has(const std::string& text) const {
    for (int r = 0; r < 25; ++r)
        if (Text(r, 0, 80).find(text) != std::string::npos) return true;
    return false;
}

Screen ShownScreen() {
    Screen s;
    // 4000 bytes are 80 * 25 cells of 2 bytes; when no cells are shown the copy is all zeros.
    if (const uint8_t* c = pc::adapter().ShownCells()) s.cells.assign(c, c + 4000);
    else s.cells.assign(4000, 0);
    return s;
}

uint16_t Feeder::Read() {
    shots.push_back(ShownScreen());
    return KeyFeeder::Read();
}

Feeder& Feeder::Keys(std::initializer_list<uint16_t> ks) {
    for (uint16_t k : ks) Key(k);
    return *this;
}

void ResetOptions() {
    dlcmd::options = dlcmd::Options{};
    dlpick::options = dlpick::Options{};
    dledit::options = dledit::Options{};
    dldir::options = dldir::Options{};
}

namespace {
// A font whose glyphs differ from one another: line y of character ch.
void WriteFont(const std::string& path) {
    std::string bytes = {char(14), char(0)};
    // A 2-byte head, then 14 lines of 256 bytes, one for each character. Multiplying by an odd
    // number is one-to-one modulo 256, so on every line each character has a byte of its own.
    for (unsigned y = 0; y < 14; ++y)
        for (unsigned ch = 0; ch < 256; ++ch) bytes.push_back(char((ch * 0x3B) ^ (y * 0x2D) ^ 0xA5));
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}
std::string startDir;
}  // namespace

void DialogTest::SetUp() {
    char tmpl[] = "/tmp/dialogs_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    WriteFont(dir + "/ega.fnt");
    pc::SetProgramPath(dir + "/test");
    pc::heap::SetBudget(pc::heap::Unlimited);
    pc::keyboard().buffer.keys.clear();
    pc::keyboard().flags = 0;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    startDir = cwd;
    tograph::screen = tograph::Screen{};
    tograph::Init();
    dlpick::input = dlpick::Input{};
    dledit::input = dledit::Input{};
    dldir::entries = dldir::Entries{};
    dledit::Init();
    ResetOptions();
    // Taken last, so that whatever the set-up itself allocates is not reported as a leak.
    heapAtStart = pc::heap::Used();
}

void DialogTest::TearDown() {
    tograph::TSetCRTMode(tograph::CrtMode);
    tograph::TDoneFont();
    EXPECT_EQ(pc::heap::Used(), heapAtStart) << "blocks left on the heap";
    // Leaves the temporary directory, should the test have moved there, before it is deleted.
    ASSERT_EQ(chdir(startDir.c_str()), 0);
    std::filesystem::remove_all(dir);
}

void DialogTest::Graphics() {
    tograph::TSetGraphMode(tograph::GraphMode);
    ASSERT_EQ(tograph::screen.CurrVM, tograph::GraphMode);
}

}  // namespace dialogtest
