/*
 * Checks the text log of screens, first as a string and then as a file. Format turns character and
 * attribute pairs into a heading and 25 rows of UTF-8, so a frame is 26 lines, and the indexes in
 * the tests rest on that. Open and Frame do the same for the shared adapter's current screen and
 * append to a file.
 */
#include "pc/screen_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pc/adapter.h"

namespace {

// A newline at the end of the text adds no empty last element, so the line counts in the tests are
// exact.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string l;
    while (std::getline(ss, l)) out.push_back(l);
    return out;
}

TEST(ScreenLog, FrameFormat) {
    uint8_t cells[4000];
    for (int i = 0; i < 4000; i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 7;
    }
    // Covers codes outside ASCII: 1 is ☺, 0xC4 is ─ and 0x8F is П. The sixth cell, code 0, is the
    // first of the 75 blanks expected after them.
    const uint8_t row0[] = {'H', 'i', 1, 0xC4, 0x8F, 0};
    for (int i = 0; i < 6; ++i) cells[i * 2] = row0[i];
    cells[(24 * 80 + 79) * 2] = 127;
    auto l = lines(pc::ScreenLog::Format(7, "key Enter", 16, 2, cells));
    ASSERT_EQ(l.size(), 26u);
    EXPECT_EQ(l[0], "--- frame 7: key Enter (mode 16, page 2)");
    EXPECT_EQ(l[1], "Hi☺─П" + std::string(75, ' '));  // code 0 is a blank, trailing blanks kept
    EXPECT_EQ(l[2], std::string(80, ' '));
    EXPECT_EQ(l[25], std::string(79, ' ') + "⌂");
}

TEST(ScreenLog, NoCellsGiveBlankRows) {
    auto l = lines(pc::ScreenLog::Format(1, "mode 3", 16, 0, nullptr));
    ASSERT_EQ(l.size(), 26u);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(l[size_t(r)], std::string(80, ' '));
}

TEST(ScreenLog, FramesOfTheAdapterAreAppended) {
    char dir[] = "/tmp/screenlogXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/log.txt";
    pc::Adapter& a = pc::adapter();
    a.beforeModeSwitch = nullptr;
    a.SetMode(3);
    std::memcpy(a.TextMemory(), "O\x07k\x07", 4);
    std::string err;
    {
        // The log lives only as long as its block, so it is gone before the file is opened again
        // or read.
        auto log = pc::ScreenLog::Open(path, err);
        ASSERT_TRUE(log) << err;
        log->Frame("key \"a\"");
        log->Frame("end");
    }
    {
        auto log = pc::ScreenLog::Open(path, err);  // a second run appends, counting from 1 again
        log->Frame("end");
    }
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    auto l = lines(ss.str());
    // Three frames of 26 lines, with headings at 0, 26 and 52.
    ASSERT_EQ(l.size(), 78u);
    EXPECT_EQ(l[0], "--- frame 1: key \"a\" (mode 3, page 0)");
    EXPECT_EQ(l[1].substr(0, 3), "Ok ");
    EXPECT_EQ(l[26], "--- frame 2: end (mode 3, page 0)");
    EXPECT_EQ(l[52], "--- frame 1: end (mode 3, page 0)");
    unlink(path.c_str());
    rmdir(dir);
    EXPECT_FALSE(pc::ScreenLog::Open("/nonexistent/dir/log.txt", err));
    EXPECT_EQ(err, "cannot open the screen log /nonexistent/dir/log.txt");
}

}  // namespace
