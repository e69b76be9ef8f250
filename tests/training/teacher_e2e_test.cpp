// Whole-program runs of build/bin/teacher: the training, its keys and the
// checks at start-up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/generator/e2e_support.h"
#include "tests/training/map_files.h"
#include "tests/training/teacher_run.h"

namespace {

using namespace teacherrun;

// The fields of a CSV row without quotes.
std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> f;
    std::stringstream s(row);
    for (std::string field; std::getline(s, field, ',');) f.push_back(field);
    if (!row.empty() && row.back() == ',') f.push_back("");
    return f;
}

// n cells of a screen-log row (UTF-8, one character per cell) from column col.
std::string Cells(const std::string& row, size_t col, size_t n) {
    std::string out;
    size_t cell = 0;
    for (size_t i = 0; i < row.size() && cell < col + n;) {
        size_t len = 1;
        const auto c = uint8_t(row[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (cell >= col) out += row.substr(i, len);
        i += len;
        ++cell;
    }
    return out;
}

TEST_F(TeacherRun, LearnsTheSeparableBookToNoWrongAnswerAndEscSaves) {
    auto r = Run("Enter Enter Enter\nwait-text \" Errors:  0 \"\nEsc\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    const Frame* esc = e2e::Nth(r, "key Esc", 1);
    ASSERT_NE(esc, nullptr);
    ASSERT_EQ(esc->rows.size(), 25u);
    EXPECT_NE(esc->rows[23].find(" Errors:  0 "), std::string::npos) << esc->rows[23];
    const Frame* last = e2e::After(r.frames, "key Esc", 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Has("F i n i s h !"));
    EXPECT_TRUE(last->Has("     Change Task      ")) << "Esc returns from the dispatcher at once";
    ExpectTextModeAtTheEnd(r);

    const e2e::Bytes saved = Map();
    ASSERT_EQ(saved.size(), original_.size());
    EXPECT_EQ(Slice(saved, 0, HeaderBytes), Slice(original_, 0, HeaderBytes)) << "the header as read: Step not saved";
    EXPECT_NE(Slice(saved, HeaderBytes, WeightBytes), Slice(original_, HeaderBytes, WeightBytes));
    EXPECT_GT(CountOf(saved, CountOffset), 146) << "more than the first two walks";
}

// Headless, the pixels are drawn only for a script that takes a snapshot;
// everything else the run gives (the screen log, the map, the exit status)
// is the same with and without one.
TEST_F(TeacherRun, WhatARunGivesIsTheSameWhetherOrNotASnapshotLooksAtThePixels) {
    const std::string keys =
        "Enter Enter Enter\nwait 200\nF8\nwait-text \" Page  1 \"\nF3 Right Right Tab Up Enter\n"
        "wait 300\nF6 \"y\" \"0.25\" Enter\nwait 300\nF4 Down \"7\" Enter\nwait 300\n";
    const e2e::RunResult plain = Run(keys + "Esc\n");
    const e2e::Bytes plainMap = Map();
    e2e::WriteBytes(work_ / "separable.map", original_);
    const std::string shot = scratch_ / "end.png";
    const e2e::RunResult looked = Run(keys + "snap " + shot + "\nEsc\n");
    EXPECT_EQ(looked.status, plain.status);
    EXPECT_EQ(Map(), plainMap);
    ASSERT_GT(plain.frames.size(), 8u);
    ASSERT_EQ(looked.frames.size(), plain.frames.size());
    for (size_t i = 0; i < plain.frames.size(); ++i) {
        EXPECT_EQ(looked.frames[i].reason, plain.frames[i].reason) << i;
        EXPECT_EQ(looked.frames[i].rows, plain.frames[i].rows) << "frame " << i << ": " << plain.frames[i].reason;
    }
    EXPECT_GT(e2e::ReadBytes(shot).size(), 1000u) << "the snapshot was taken";
}

TEST_F(TeacherRun, AnErrorOfExactlyZeroFinishesWithoutALineSearchAndSaves) {
    // All weights 0: both outputs are exactly 0. Moving both class targets
    // to the centre of the plot makes every error exactly 0.
    trainingtest::WriteBytes(work_ / "separable.map",
                             trainingtest::Map6(5, 2, 1.0, 0.1, std::vector<double>(25, 0.0), 0));
    const auto before = Map();
    // The final wait keeps the script from running out (a close) before
    // the training has ended by itself.
    const std::string script = "Enter Enter Enter\nwait 5\nF3\nwait-text \"Change Task\"\n" + Repeat("Right", 20) +
                               Repeat("Up", 20) + "Tab " + Repeat("Left", 20) + Repeat("Down", 20) +
                               "Enter\nwait 1000000\n";
    auto r = Run(script);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    const Frame* last = e2e::After(r.frames, "key Enter", 4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->reason, "mode 3");
    EXPECT_TRUE(last->Has("F i n i s h !"));
    // Two walks with gradient (a clear and 24 forward and backward passes of
    // 2 + 1 operations each), no trial step.
    EXPECT_TRUE(last->Has(" Count =       146 ")) << last->rows.at(24);
    // The training's result is saved as Esc saves it: the weights as they
    // were, the counter of the two walks.
    constexpr size_t Count6 = 4 * 6 + 25 * 6;  // the counter in a 6-byte map of 5 neurons
    const e2e::Bytes saved = Map();
    ASSERT_EQ(saved.size(), before.size());
    EXPECT_EQ(Slice(saved, 0, Count6), Slice(before, 0, Count6));
    EXPECT_EQ(CountOf(saved, Count6), 146);
    ExpectTextModeAtTheEnd(r);
}

// The first Red and the first Blue example of the book, their targets moved
// near the centre of the plot, where the example's net reaches them: the
// error sum falls to exactly 0 after many searches.
TEST_F(TeacherRun, ATrainingThatReachesAnErrorOfZeroSavesItsMap) {
    e2e::WriteText(work_ / "separable.pbl", "1 1\n-0.45 -0.70 1\nR\n0.61 0.96 1\nL\n");
    const std::string log = scratch_ / "train.csv";
    const std::string script = "Enter Enter Enter\nwait 5\nF3\nwait-text \"Change Task\"\n" + Repeat("Right", 19) +
                               Repeat("Up", 19) + "Tab " + Repeat("Left", 19) + Repeat("Down", 19) +
                               "Enter\nwait 100000000\n";
    auto r = e2e::Run(TEACHER_BIN, work_.path(), script, scratch_.path(), {}, 60,
                      {"--train-log", log, "--threads", "1"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    // The last walk, a trial, yields 0; the finish is the log's last row.
    const e2e::Bytes text = e2e::ReadBytes(log);
    std::vector<std::string> last(2);
    std::stringstream lines(std::string(text.begin(), text.end()));
    for (std::string line; std::getline(lines, line);) last = {last[1], line};
    const std::vector<std::string> walk = Fields(last[0]), finish = Fields(last[1]);
    ASSERT_EQ(walk.size(), 11u) << last[0];
    ASSERT_EQ(finish.size(), 11u) << last[1];
    EXPECT_EQ(walk[2] + "," + walk[3], "H,0") << last[0];
    EXPECT_EQ(finish[10], "finish");
    const e2e::Bytes saved = Map();
    ASSERT_EQ(saved.size(), original_.size());
    EXPECT_NE(Slice(saved, HeaderBytes, WeightBytes), Slice(original_, HeaderBytes, WeightBytes)) << "trained";
    EXPECT_EQ(CountOf(saved, CountOffset), std::atol(finish[1].c_str())) << "saved where the training finished";
    const Frame* end = e2e::After(r.frames, "key Enter", 4);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->Has("F i n i s h !"));
    ExpectTextModeAtTheEnd(r);
}

TEST_F(TeacherRun, EscDuringAWalkLetsItEndThenSavesAndFinishes) {
    auto r = Run("Enter Enter Enter\nwait 30\nEsc\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    const Frame* last = e2e::After(r.frames, "key Esc", 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Has("F i n i s h !"));
    const e2e::Bytes saved = Map();
    // The search of the first walk ran to its end: at least its first full
    // trial walk (3 + 24 x 2 operations) after the gradient walk (73).
    EXPECT_GE(CountOf(saved, CountOffset), 73 + 3 + 48);
    EXPECT_NE(Slice(saved, HeaderBytes, WeightBytes), Slice(original_, HeaderBytes, WeightBytes));
    ExpectTextModeAtTheEnd(r);
}

TEST_F(TeacherRun, ASecondKeyInterruptsAtOnceAtTheSearchsBestPoint) {
    // "x" comes during the first trial walk, Esc two presentations later.
    auto r = Run("Enter Enter Enter\nwait 30\n\"x\"\nwait 2\nEsc\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    const Frame* x = e2e::Nth(r, "key \"x\"", 1);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->Has(" Gradient 1  "));
    const e2e::Bytes saved = Map();
    // No trial was complete, so the best point is the base point: the
    // weights come back as they were read.
    EXPECT_EQ(Slice(saved, HeaderBytes, WeightBytes), Slice(original_, HeaderBytes, WeightBytes));
    // The trial walk was broken off: fewer operations than a whole one.
    const int32_t count = CountOf(saved, CountOffset);
    EXPECT_GT(count, 73 + 3);
    EXPECT_LT(count, 73 + 3 + 48);
    const Frame* last = e2e::After(r.frames, "key Esc", 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Has("F i n i s h !"));
    EXPECT_FALSE(last->Has("Wait a bit, please!")) << "the status row is put back";
}

TEST_F(TeacherRun, F2SavesAndTrainingGoesOn) {
    // F2 during the first search; then the script waits for a text that
    // never comes, so Teacher trains on until it is killed. A kill saves
    // nothing (every end of a script saves), so the map holds what F2 saved.
    auto r = e2e::Run(TEACHER_BIN, work_.path(),
                      "Enter Enter Enter\nwait 30\nF2\nwait-text \"Wait a bit, please!\"\n"
                      "wait-text \"     F1 - for HELP     \"\nwait-text \"never on the screen\"\nEsc\n",
                      scratch_.path(), {}, 3);
    EXPECT_EQ(r.status, -1) << "training went on after the save until the kill";
    const e2e::Bytes saved = Map();
    EXPECT_EQ(Slice(saved, 0, HeaderBytes), Slice(original_, 0, HeaderBytes));
    EXPECT_NE(Slice(saved, HeaderBytes, WeightBytes), Slice(original_, HeaderBytes, WeightBytes))
        << "saved after the first search";
    EXPECT_GE(CountOf(saved, CountOffset), 73 + 3 + 48);
}

TEST_F(TeacherRun, F8SwitchesToPageModeAndBack) {
    auto r = Run("Enter Enter Enter\nwait 30\nF8\nwait-text \" Page  1 \"\nF8\nwait-text \"  12:  12 \"\nEsc\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    const Frame* page = e2e::Nth(r, "key F8", 1);
    ASSERT_NE(page, nullptr);
    const Frame* second = e2e::After(r.frames, "key F8", 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->reason, "key F8");
    EXPECT_TRUE(second->Has(" Page  1 "));
    // The estimate columns of page mode: the first Red and the first Blue
    // example with weight 1 and an error of 7 decimals.
    ASSERT_EQ(second->rows.size(), 25u);
    EXPECT_EQ(Cells(second->rows[2], 43, 1), "1") << second->rows[2];
    EXPECT_EQ(Cells(second->rows[2], 57, 1), "1") << second->rows[2];
    EXPECT_EQ(Cells(second->rows[2], 47, 1), ".") << second->rows[2];
    const Frame* esc = e2e::Nth(r, "key Esc", 1);
    ASSERT_NE(esc, nullptr);
    EXPECT_TRUE(esc->Has("  12:  12 ")) << "the whole book again";
    EXPECT_EQ(Cells(esc->rows.at(2), 43, 1), "\u2592") << "no estimate columns";
    ExpectTextModeAtTheEnd(r);
}

TEST_F(TeacherRun, GivingUpInTheMapChooserEndsAtOnce) {
    auto r = Run("Esc \"n\"\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_FALSE(e2e::AnyFrameHas(r, "Choose Pattern File"));
    const Frame* after = e2e::After(r.frames, "key \"n\"", 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->reason, "mode 3") << "straight back to text mode";
    ExpectTextModeAtTheEnd(r);
    EXPECT_EQ(Map(), original_);
}

// Starts the teacher on the example, lets it train (the script neither ends
// the training nor runs out, which would be a close) and sends it a fatal
// signal.
struct FaultRun {
    int status = -1;
    std::string errText;
    std::vector<Frame> frames;
};

FaultRun FaultDuringTraining(const std::string& work, const std::string& scratch) {
    FaultRun r;
    const std::string keys = scratch + "/fault.keys", log = scratch + "/fault.log", err = scratch + "/fault.err";
    e2e::WriteText(keys, "Enter Enter Enter\nwait 999999999\n");
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        int nul = open("/dev/null", O_RDWR);
        if (nul >= 0) dup2(nul, 0), dup2(nul, 1);
        if (chdir(work.c_str()) != 0) _exit(125);
        execl(TEACHER_BIN, TEACHER_BIN, "--video", "headless", "--keys", keys.c_str(), "--screen-log", log.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid <= 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (e2e::ReadScreenLog(log).size() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGFPE);
    int ws = 0;
    if (waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    const e2e::Bytes errBytes = e2e::ReadBytes(err);
    r.errText.assign(errBytes.begin(), errBytes.end());
    r.frames = e2e::ReadScreenLog(log);
    return r;
}

TEST_F(TeacherRun, AFaultDuringTrainingIsNeverReportedAsSuccess) {
    FaultRun r = FaultDuringTraining(work_.path(), scratch_.path());
    EXPECT_EQ(r.status, 70);
    EXPECT_NE(r.errText.find("internal fault"), std::string::npos) << r.errText;
    EXPECT_EQ(Map(), original_) << "a fault saves nothing";
}

// Training draws after every presentation, so the signal usually lands while
// the drawing lock is held: the display must still be put back.
TEST_F(TeacherRun, AFaultDuringTrainingEndsInTextMode) {
    FaultRun r = FaultDuringTraining(work_.path(), scratch_.path());
    EXPECT_EQ(r.status, 70);
    EXPECT_EQ(r.errText.find("did not finish"), std::string::npos) << r.errText;
    e2e::RunResult rr;
    rr.frames = r.frames;
    ExpectTextModeAtTheEnd(rr);
}

struct StartCase {
    const char* name;
    const char* mapText;  // replaces the map when set
    const char* ptnText;  // replaces the pattern file when set
    const char* pblText;  // replaces the book when set
    const char* message;  // shown before the program ends; none: training starts
};

class TeacherStart : public TeacherRun, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TeacherStart, RefusesWhatDoesNotFit) {
    const StartCase& c = GetParam();
    if (c.mapText) e2e::WriteText(work_ / "separable.map", c.mapText);
    if (c.ptnText) e2e::WriteText(work_ / "separable.ptn", c.ptnText);
    if (c.pblText) e2e::WriteText(work_ / "separable.pbl", c.pblText);
    // The files are chosen with Enter; one Enter more closes the message.
    const int chosen = c.mapText ? 1 : 3;
    std::string script = Repeat("Enter", chosen + 1) + "\n";
    if (!c.message) script = "Enter Enter Enter\nwait-text \"Count\"\nEsc\n";
    auto r = Run(script);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    ExpectTextModeAtTheEnd(r);
    if (c.message) {
        // The screen as the key that closed the message was read.
        int seen = 0;
        const Frame* box = nullptr;
        for (const Frame& f : r.frames)
            if (f.reason == "key Enter" && ++seen == chosen + 1) box = &f;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->Has(c.message));
        const Frame* after = e2e::After(r.frames, "key Enter", chosen + 1);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->reason, "mode 3") << "the program ends at once";
        EXPECT_FALSE(e2e::AnyFrameHas(r, "Count =")) << "no training";
    } else {
        EXPECT_TRUE(e2e::AnyFrameHas(r, "F i n i s h !"));
    }
}

const char* const SixEntries = "Below\nAbove\n\nx 5 five entries\nc 1 constant\n";
const char* const SixValueBook = "1 1\n0.1 0.2 0.3 0.4 0.5 1\nR\n0.6 0.7 0.8 0.9 1.0 1\nL\n";
const char* const FiveEntries = "Below\nAbove\n\nx 4 four entries\nc 1 constant\n";
const char* const FiveValueBook = "1 1\n0.1 0.2 0.3 0.4 1\nR\n0.6 0.7 0.8 0.9 1\nL\n";

INSTANTIATE_TEST_SUITE_P(
    Files, TeacherStart,
    ::testing::Values(StartCase{"BadMap", "not a map at all", nullptr, nullptr, " Incorrect map. "},
                      StartCase{"PatternLargerThanTheNet", nullptr, SixEntries, SixValueBook,
                                " Problem and Net Sizes are in conflict."},
                      StartCase{"PatternAsLargeAsTheNet", nullptr, FiveEntries, FiveValueBook, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
