// Whole-program runs of build/bin/teacher that end the training otherwise
// than by Esc, or in which a save fails: a key script that runs out (taken
// as a close of the window), a disk that is full (and the message box that
// says so, over the plot), a key typed right behind a restart, and an
// operation counter at its top.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/generator/e2e_support.h"
#include "tests/pc/png_read.h"
#include "tests/support/tmpfs.h"
#include "tests/training/map_files.h"
#include "tests/training/teacher_run.h"

namespace {

using namespace teacherrun;

// The training was saved: the weights differ from the example's.
void ExpectTrainedMapSaved(const e2e::Bytes& saved, const e2e::Bytes& original) {
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(Slice(saved, 0, HeaderBytes), Slice(original, 0, HeaderBytes));
    EXPECT_NE(Slice(saved, HeaderBytes, WeightBytes), Slice(original, HeaderBytes, WeightBytes)) << "not saved";
}

// The last frame in graphics mode: the training screen as it was left.
const Frame* LastGraphicsFrame(const std::vector<Frame>& frames) {
    const Frame* last = nullptr;
    for (const Frame& f : frames)
        if (f.mode == 16) last = &f;
    return last;
}

TEST_F(TeacherRun, AScriptThatRunsOutDuringTrainingSavesAsEscAndEndsWith3) {
    auto r = Run("Enter Enter Enter\nwait-text \"Count\"\nwait 300\n");
    EXPECT_EQ(r.status, 3) << "-1: it did not end within a minute";
    EXPECT_EQ(r.stderrText, "");
    ExpectTrainedMapSaved(Map(), original_);
    const Frame* last = LastGraphicsFrame(r.frames);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Has("F i n i s h !"));
    ExpectTextModeAtTheEnd(r);
}

// A script that runs out inside a command's screen or prompt (or after an
// error box took the Esc meant for the prompt): the command ends as Esc
// ends it, then the map is saved as Esc saves it.
struct InsideCase {
    const char* name;
    const char* keys;   // after training has started
    const char* shown;  // stands on the screen while the command runs
};

class EndInsideACommand : public TeacherRun, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(EndInsideACommand, EndsItThenSavesAsEsc) {
    const InsideCase& c = GetParam();
    auto r = Run(std::string("Enter Enter Enter\nwait-text \"Count\"\nwait 30\n") + c.keys + "\n");
    EXPECT_EQ(r.status, 3) << "-1: it did not end within a minute";
    EXPECT_EQ(r.stderrText, "");
    EXPECT_TRUE(e2e::AnyFrameHas(r, c.shown)) << "the command did not run";
    ExpectTrainedMapSaved(Map(), original_);
    const Frame* last = LastGraphicsFrame(r.frames);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Has("F i n i s h !"));
    ExpectTextModeAtTheEnd(r);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EndInsideACommand,
    ::testing::Values(
        InsideCase{"Help", "F1", "Press any Key to leave Helper"},
        InsideCase{"Cursors", "F3 wait-text \"Change Task\" Right Right", "Change Task"},
        InsideCase{"Weights", "F8 wait-text \" Page  1 \" F4 wait-text \"Change Task\" \"5\"", " Page  1 "},
        InsideCase{"BumpQuestion", "F6", "Are you to Bump"},
        InsideCase{"BumpLevel", "F6 wait-text \"Are you to Bump\" \"y\"", "Enter bump Level"},
        InsideCase{"Holes", "F7", "How many entries"},
        InsideCase{"ErrorBoxTookTheEsc", "F7 wait-text \"How many entries\" \"9\" Enter Esc", "Invalid number"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dispatcher, called without a key after a line search gave up, used to
// discard the key typed just then. The wait makes the first key appear at
// the first keyboard test after the first "  Zero Step  " of this example
// (the test counts below are those of the example's files; the frame
// checks say when they no longer are).
TEST_F(TeacherRun, AKeyRightBehindAZeroStepIsServed) {
    auto r = Run("Enter Enter Enter\nwait 43057\nF1\nwait 1000000\n");
    EXPECT_EQ(r.status, 3) << "the script ran out in the help screen";
    const Frame* f1 = e2e::Nth(r, "key F1", 1);
    ASSERT_NE(f1, nullptr);
    ASSERT_EQ(f1->rows.size(), 25u);
    EXPECT_NE(f1->rows[0].find(" Gradient 1   \u2592\u2592\u2592\u2592\u2592    0:  12 "), std::string::npos)
        << "F1 is to come with the first presentation after the restart: " << f1->rows[0];
    EXPECT_TRUE(e2e::AnyFrameHas(r, "Press any Key to leave Helper")) << "F1 was lost";
}

TEST_F(TeacherRun, TheOperationCounterStopsAtItsTop) {
    e2e::Bytes map = original_;
    const uint32_t nearTop = INT32_MAX - 500;
    for (int i = 0; i < 4; ++i) map[CountOffset + size_t(i)] = uint8_t(nearTop >> (8 * i));
    e2e::WriteBytes(work_ / "separable.map", map);
    auto r = Run("Enter Enter Enter\nwait-text \"Count\"\nwait 2000\nEsc\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(CountOf(Map(), CountOffset), INT32_MAX);
    const Frame* esc = e2e::Nth(r, "key Esc", 1);
    ASSERT_NE(esc, nullptr);
    ASSERT_EQ(esc->rows.size(), 25u);
    EXPECT_NE(esc->rows[24].find(" Count = 2147483647 "), std::string::npos) << esc->rows[24];
    EXPECT_FALSE(e2e::AnyFrameHas(r, "Count = -")) << "never shown negative";
}

// The example on a tmpfs of its own that a filler file has made full. The
// test must be root to mount it.
class FullDisk : public TeacherRun {
protected:
    void SetUp() override {
        TeacherRun::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs for a full disk";
        disk_ = scratch_ / "disk";
        ASSERT_EQ(mkdir(disk_.c_str(), 0755), 0);
        if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
        mounted_ = true;
        for (const char* ext : {"map", "ptn", "pbl"}) {
            const std::string name = std::string("separable.") + ext;
            e2e::WriteBytes(disk_ + "/" + name, e2e::ReadBytes(work_ / name));
        }
        // Fill every block that is left.
        std::ofstream filler(filler_ = disk_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    void TearDown() override {
        if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
        TeacherRun::TearDown();
    }
    e2e::RunResult RunOnDisk(const std::string& script) {
        return e2e::Run(TEACHER_BIN, disk_, script, scratch_.path());
    }
    e2e::Bytes DiskMap() const { return e2e::ReadBytes(disk_ + "/separable.map"); }

    std::string disk_, filler_;
    bool mounted_ = false;
};

TEST_F(FullDisk, AFailedSaveGoesBackToTrainingAndALaterOneSucceeds) {
    // Each Esc while the disk is full fails and its message takes the next
    // Esc; once the space is freed, an Esc saves and ends.
    std::atomic<bool> freed{false}, stop{false};
    std::thread freer([&] {
        const std::string log = scratch_ / "run.log";
        while (!stop) {
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("Can't save the map") != std::string::npos) {
                unlink(filler_.c_str());
                freed = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto r = RunOnDisk("Enter Enter Enter\nwait-text \"Count\"\n" + Repeat("wait 2000 Esc", 2000) + "\n");
    stop = true;
    freer.join();
    ASSERT_TRUE(freed) << "no save failed";
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    // After the failure the training went on: the first failure's screen
    // shows an earlier count than the map saved at the end.
    const Frame* failed = nullptr;
    for (const Frame& f : r.frames)
        if (!failed && f.Has("Can't save the map")) failed = &f;
    ASSERT_NE(failed, nullptr);
    ASSERT_EQ(failed->rows.size(), 25u);
    const size_t at = failed->rows[24].find(" Count = ");
    ASSERT_NE(at, std::string::npos) << failed->rows[24];
    const long shown = std::atol(failed->rows[24].c_str() + at + 9);
    const e2e::Bytes saved = DiskMap();
    ExpectTrainedMapSaved(saved, original_);
    EXPECT_GT(CountOf(saved, CountOffset), shown);
    const Frame* last = LastGraphicsFrame(r.frames);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Has("F i n i s h !"));
}

TEST_F(FullDisk, AScriptThatEndsAfterAFailedSaveEndsWith1NamingTheMap) {
    auto r = RunOnDisk(
        "Enter Enter Enter\nwait-text \"Count\"\nwait 30\nEsc\nwait-text \"Can't save the map\"\nEnter\nwait 100\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stderrText, "teacher: the map " + disk_ + "/separable.map was not saved\n");
    EXPECT_EQ(DiskMap(), original_);
    // The Esc's failed save went back to training, which went on until the
    // script ran out.
    EXPECT_GE(
        std::count_if(r.frames.begin(), r.frames.end(), [](const Frame& f) { return f.Has("Can't save the map"); }), 2)
        << "the message of the Esc and that of the close";
    ExpectTextModeAtTheEnd(r);
}

// A training that finishes at an error of 0 saves as Esc does; when that
// save fails the training is over all the same: exit status 1 and the line
// naming the map. (All weights 0 and both targets at the centre: the first
// walk finishes.)
TEST_F(FullDisk, AnErrorOfZeroWhoseSaveFailsEndsWith1NamingTheMap) {
    unlink(filler_.c_str());
    const e2e::Bytes zero = trainingtest::Map6(5, 2, 1.0, 0.1, std::vector<double>(25, 0.0), 0);
    e2e::WriteBytes(disk_ + "/separable.map", zero);
    {
        std::ofstream filler(filler_, std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    auto r = RunOnDisk("Enter Enter Enter\nwait 5\nF3\nwait-text \"Change Task\"\n" + Repeat("Right", 20) +
                       Repeat("Up", 20) + "Tab " + Repeat("Left", 20) + Repeat("Down", 20) +
                       "Enter\nwait-text \"Can't save the map\"\nEnter\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stderrText, "teacher: the map " + disk_ + "/separable.map was not saved\n");
    EXPECT_EQ(DiskMap(), zero);
    const Frame* last = LastGraphicsFrame(r.frames);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Has("F i n i s h !"));
    ExpectTextModeAtTheEnd(r);
}

// The message of a failed save stands over the plot: once it is gone, the
// plot is there again as it was, pixel for pixel. The task of four examples
// (XOR with its bias entry) keeps the crosses far from the box while a few
// walks run.
TEST_F(TeacherRun, TheBoxOfAFailedSaveLeavesThePlotAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs for a full disk";
    const std::string dir = scratch_ / "xor";
    testsupport::Tmpfs disk(dir, "size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    e2e::WriteText(dir + "/xor.ptn", "Same\nDiffer\n\nf 1 first input\nf 1 second input\nb 1 bias: always 1\n");
    e2e::WriteText(dir + "/xor.pbl", "2 2\n-1 -1 1\nR\n-1 1 1\nL\n1 -1 1\nL\n1 1 1\nR\n");
    std::vector<double> w;
    for (int k = 0; k < 25; ++k) w.push_back(0.002 * (k % 7 - 3));
    e2e::WriteBytes(dir + "/xor.map", trainingtest::Map6(5, 3, 0.3, 0.0001, w, 0));
    ASSERT_TRUE(disk.Fill("filler"));
    const std::string before = scratch_ / "before.png", after = scratch_ / "after.png";
    auto r = e2e::Run(TEACHER_BIN, dir,
                      "Enter Enter Enter\nwait-text \"Count\"\nwait 30\nsnap \"" + before +
                          "\"\nEsc\nwait-text \"Can't save the map: disk full.\"\nEnter\nsnap \"" + after +
                          "\"\nwait 30\n",
                      scratch_.path());
    EXPECT_EQ(r.status, 1) << "the map could not be saved: " << r.stderrText;
    const IndexedPng a = ReadIndexedPng(before), b = ReadIndexedPng(after);
    ASSERT_TRUE(a.ok && b.ok);
    // The box: rows 7-11, columns 22-57 (a message of 32 characters).
    for (unsigned y = 7 * 14; y < 12 * 14; ++y)
        for (unsigned x = 22 * 8; x < 58 * 8; ++x)
            ASSERT_EQ(b.rgb(x, y), a.rgb(x, y)) << "pixel (" << x << "," << y << ")";
    // The plot's green reaches under the box.
    EXPECT_EQ(a.rgb(22 * 8, 7 * 14), 0x00AA00u);
}

}  // namespace
