// Whole-program runs of build/bin/teacher --train-log: a script with every
// command gives a row for each completed walk and each command, in order,
// consistent with the counter of the saved map and the same in every run;
// the first gradient walk is the walk of the starting map; a log that is
// lost (its reader gone, no reader at all, a full disk) costs no training,
// and one that fills the disk ends with a whole row.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "book/vesk.h"
#include "net/net.h"
#include "problem/ptn.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "tests/generator/e2e_support.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/tmpfs.h"
#include "tests/training/teacher_run.h"

namespace {

using namespace teacherrun;

// One row of a training log.
struct LogRow {
    std::vector<std::string> f;  // its 11 fields
    double seconds = 0;
    long count = 0;
    const std::string& walk() const { return f[2]; }
    double Real(size_t i) const { return std::strtod(f[i].c_str(), nullptr); }
    int page() const { return std::atoi(f[8].c_str()); }
    int holes() const { return std::atoi(f[9].c_str()); }
    const std::string& event() const { return f[10]; }
    bool IsWalk() const { return event().empty(); }
};

// The rows after the header; a row of another shape fails the test.
std::vector<LogRow> ReadLog(const std::string& path) {
    const e2e::Bytes b = e2e::ReadBytes(path);
    std::stringstream text(std::string(b.begin(), b.end()));
    std::string line;
    std::vector<LogRow> rows;
    EXPECT_TRUE(std::getline(text, line) && line == probl::trainlog::Header) << line;
    while (std::getline(text, line)) {
        LogRow r;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ',')) r.f.push_back(field);
        if (line.back() == ',') r.f.push_back("");
        EXPECT_EQ(r.f.size(), 11u) << line;
        if (r.f.size() != 11) return {};
        r.seconds = r.Real(0);
        r.count = std::atol(r.f[1].c_str());
        rows.push_back(r);
    }
    return rows;
}

// " Count = N" of a frame's row 24.
long CountShown(const Frame& f) {
    const size_t at = f.rows.at(24).find(" Count = ");
    return at == std::string::npos ? -1 : std::atol(f.rows[24].c_str() + at + 9);
}

class TrainLogRun : public TeacherRun {
protected:
    e2e::RunResult RunLogged(const std::string& script, const std::string& log) {
        return e2e::Run(TEACHER_BIN, work_.path(), script, scratch_.path(), {}, 60, {"--train-log", log});
    }
};

// Every command of the training, each key after the one before was served.
const char* const EveryCommand =
    "Enter Enter Enter\nwait 300\n"
    "F2\nwait-text \"Wait a bit, please!\"\nwait-text \"     F1 - for HELP     \"\nwait 200\n"
    "F1\nwait-text \"Press any Key to leave Helper\"\nEnter\nwait 200\n"
    "F3\nwait-text \"Change Task\"\nRight Right Up Tab Left Enter\nwait 200\n"
    "F8\nwait-text \" Page  1 \"\nwait 200\n"
    "F4\nwait-text \"Change Task\"\nDown Right Enter\nwait 200\n"
    "F5\nwait-text \" Page  2 \"\nwait 200\n"
    "F7\nwait-text \"How many entries\"\n\"1\" Enter\nwait 200\n"
    "F6\nwait-text \"Are you to Bump\"\n\"y\"\nwait-text \"Enter bump Level\"\n\"0.05\" Enter\nwait 200\n"
    "F8\nwait-text \"Wait a bit, please!\"\nwait-text \"     F1 - for HELP     \"\nwait 200\n"
    "Esc\n";

// The command keys of EveryCommand with the rows they give.
const std::vector<std::pair<std::string, std::string>> Commands = {
    {"F2", "save"},    {"F3", "targets"},   {"F8", "page mode"}, {"F4", "weights"}, {"F5", "next page"},
    {"F7", "holes 1"}, {"F6", "bump 0.05"}, {"F8", "book mode"}, {"Esc", "quit"}};

TEST_F(TrainLogRun, EveryWalkAndEveryCommandInTheOrderOfTheTraining) {
    const std::string log = scratch_ / "train.csv";
    const e2e::RunResult r = RunLogged(EveryCommand, log);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    const std::vector<LogRow> rows = ReadLog(log);
    ASSERT_FALSE(rows.empty());

    // The commands, in order, the last one the quit.
    std::vector<std::string> events;
    for (const LogRow& row : rows)
        if (!row.IsWalk()) events.push_back(row.event());
    std::vector<std::string> expected;
    for (const auto& c : Commands) expected.push_back(c.second);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(rows.back().event(), "quit");
    EXPECT_EQ(rows.back().count, CountOf(Map(), CountOffset)) << "the map saved at the quit";

    // Each walk's operations, from its page and holes: 24 examples in the
    // whole book, 12 on a page; each presented 3 times with one hole (no
    // hole, either coordinate). A walk with gradient: a clear, then 2
    // forward and 1 backward operations a presentation; a trial: the trial
    // point (3 operations), then 2 a presentation. Between walks only the
    // few map operations of the search and the update.
    long before = 0;
    double seconds = 0;
    bool restart = true;
    for (const LogRow& row : rows) {
        SCOPED_TRACE(row.f[0] + "," + row.f[1] + "," + row.walk() + " " + row.event());
        EXPECT_GE(row.seconds, seconds);
        seconds = row.seconds;
        if (!row.IsWalk()) {
            // The search's best point set again; a bump's noise.
            EXPECT_GE(row.count - before, 0);
            EXPECT_LE(row.count - before, row.event().rfind("bump", 0) == 0 ? 4 : 2);
            before = row.count;
            restart = true;
            continue;
        }
        ASSERT_TRUE(row.walk() == "G" || row.walk() == "H");
        const bool g = row.walk() == "G";
        if (restart) {
            EXPECT_TRUE(g) << "training starts again with a gradient";
        }
        restart = false;
        const int examples = row.page() ? 12 : 24;
        const int presentations = examples * (row.holes() ? 3 : 1);
        const long ops = g ? 1 + 3 * presentations : 3 + 2 * presentations;
        EXPECT_GE(row.count - before - ops, 0);
        EXPECT_LE(row.count - before - ops, 8);
        before = row.count;
        EXPECT_LE(std::atoi(row.f[4].c_str()), presentations) << "wrong answers";
        // All weights 1, as many Red as Blue: the average is the error sum
        // over the examples, and the mean of the two classes' averages.
        const double average = row.Real(5);
        EXPECT_NEAR(average, row.Real(3) / examples, 1e-12 * average);
        EXPECT_NEAR(average, (row.Real(6) + row.Real(7)) / 2, 1e-12 * average);
    }
    // The pages and holes where the commands put them.
    const auto at = [&](const std::string& event) {
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            if (rows[i].event() == event) return rows[i + 1];
        return LogRow{};
    };
    EXPECT_EQ(at("save").page(), 0);
    EXPECT_EQ(at("page mode").page(), 1);
    EXPECT_EQ(at("next page").page(), 2);
    EXPECT_EQ(at("holes 1").holes(), 1);
    EXPECT_EQ(at("book mode").page(), 0);
    EXPECT_EQ(at("book mode").holes(), 1);

    // Each command's row comes where its key was pressed: after the walk in
    // which the key came (the first with a count above the one shown then)
    // and the rest of that walk's search, which holds no new gradient.
    std::map<std::string, int> nth;
    size_t from = 0;
    for (const auto& [key, event] : Commands) {
        const Frame* pressed = e2e::Nth(r, "key " + key, ++nth[key]);
        ASSERT_NE(pressed, nullptr) << key;
        const long shown = CountShown(*pressed);
        size_t i = from;
        while (i < rows.size() && rows[i].event() != event) ++i;
        ASSERT_LT(i, rows.size()) << event;
        std::vector<const LogRow*> after;
        for (size_t k = from; k < i; ++k)
            if (rows[k].count > shown) after.push_back(&rows[k]);
        ASSERT_FALSE(after.empty()) << event << ": no walk ended after the key";
        for (size_t k = 1; k < after.size(); ++k) EXPECT_EQ(after[k]->walk(), "H") << event;
        for (size_t k = from; k < i; ++k)
            if (rows[k].count <= shown) {
                EXPECT_TRUE(rows[k].IsWalk()) << "no command before its key";
            }
        from = i + 1;
    }
}

TEST(TeacherHelp, ListsTheTrainingLogAsTeachersOwnOption) {
    FILE* p = popen(TEACHER_BIN " --help", "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    const size_t own = out.find("\nOptions of teacher:\n");
    ASSERT_NE(own, std::string::npos) << out;
    EXPECT_GT(out.find("--train-log FILE"), own) << out;
    EXPECT_LT(out.find("--keys FILE"), own) << "the machine's options first: " << out;
}

TEST_F(TrainLogRun, TheSameScriptGivesTheSameLogAndAnotherRunAppends) {
    const std::string first = scratch_ / "first.csv", second = scratch_ / "second.csv";
    ASSERT_EQ(RunLogged(EveryCommand, first).status, 0);
    const e2e::Bytes log = e2e::ReadBytes(first);
    ASSERT_GT(log.size(), 1000u);
    SetUp();  // the example's files as they were
    ASSERT_EQ(RunLogged(EveryCommand, second).status, 0);
    EXPECT_EQ(e2e::ReadBytes(second), log) << "virtual time: the same file";
    // Appended to, the log keeps the first run and starts the second with
    // its header row.
    SetUp();
    ASSERT_EQ(RunLogged(EveryCommand, first).status, 0);
    e2e::Bytes twice = log;
    twice.insert(twice.end(), log.begin(), log.end());
    EXPECT_EQ(e2e::ReadBytes(first), twice);
}

// A log that is lost: reported once, and the training goes on to its save.
struct LostLogCase {
    const char* name;
    const char* log;   // the log's name, in the scratch directory unless absolute
    const char* what;  // the message's verb
    bool fifo;         // made a FIFO that no process reads
    bool pipeToHead;   // the standard output goes to head -n 1, which ends after the header row
};

class LostLog : public TrainLogRun, public ::testing::WithParamInterface<LostLogCase> {};

TEST_P(LostLog, IsReportedOnceAndTheTrainingIsSaved) {
    const LostLogCase& c = GetParam();
    const std::string log = c.log[0] == '/' ? std::string(c.log) : scratch_ / c.log;
    if (c.fifo) {
        ASSERT_EQ(mkfifo(log.c_str(), 0666), 0);
    }
    const std::string head = scratch_ / "head.txt";
    std::vector<std::string> prefix;
    // The log holds far more than the pipe and head's first read, so that
    // Teacher writes to the pipe after head has gone.
    if (c.pipeToHead) prefix = {"bash", "-c", "\"$@\" | head -n 1 >" + head + "; exit \"${PIPESTATUS[0]}\"", "bash"};
    const e2e::RunResult r = e2e::Run(TEACHER_BIN, work_.path(), "Enter Enter Enter\nwait 100000\nEsc\n",
                                      scratch_.path(), prefix, 30, {"--train-log", log});
    EXPECT_EQ(r.status, 0) << "141: ended by SIGPIPE; -1: still waiting after 30 s";
    EXPECT_EQ(r.stderrText.rfind("teacher: cannot " + std::string(c.what) + " the training log " + log + ": ", 0), 0u)
        << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    const e2e::Bytes map = Map();
    ASSERT_EQ(map.size(), original_.size());
    EXPECT_NE(Slice(map, HeaderBytes, WeightBytes), Slice(original_, HeaderBytes, WeightBytes)) << "not saved";
    EXPECT_GE(CountOf(map, CountOffset), 200000) << "the whole script trained: two operations a presentation at least";
    if (c.pipeToHead) {
        const e2e::Bytes first = e2e::ReadBytes(head);
        EXPECT_EQ(std::string(first.begin(), first.end()), probl::trainlog::Header + std::string("\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, LostLog,
                         ::testing::Values(LostLogCase{"AReaderThatGoesAway", "/dev/stdout", "write", false, true},
                                           LostLogCase{"AFifoWithoutAReader", "fifo", "open", true, false},
                                           LostLogCase{"AFullDisk", "/dev/full", "write", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The disk fills up part way through a write of rows: the log ends with
// the last row that fitted whole.
TEST_F(TrainLogRun, ALogThatFillsTheDiskEndsWithAWholeRow) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs for a full disk";
    testsupport::Tmpfs disk(scratch_ / "disk", "size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const std::string log = scratch_ / "disk/train.csv";
    const e2e::RunResult r = RunLogged("Enter Enter Enter\nwait 100000\nEsc\n", log);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "teacher: cannot write the training log " + log +
                                ": No space left on device; the training goes on without it\n");
    const e2e::Bytes b = e2e::ReadBytes(log);
    ASSERT_GT(b.size(), 60000u) << "the rows filled the disk";
    EXPECT_EQ(b.back(), '\n');
    EXPECT_GT(ReadLog(log).size(), 500u) << "every row whole";
    EXPECT_NE(Slice(Map(), HeaderBytes, WeightBytes), Slice(original_, HeaderBytes, WeightBytes)) << "not saved";
}

TEST_F(TrainLogRun, TheFirstGradientWalkIsTheWalkOfTheStartingMap) {
    const std::string log = scratch_ / "train.csv";
    ASSERT_EQ(RunLogged("Enter Enter Enter\nwait 100\nEsc\n", log).status, 0);
    const std::vector<LogRow> rows = ReadLog(log);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0].walk(), "G");

    // The same walk in this process: the example's files as the run found
    // them, the net, task and book as Teacher starts them, the training
    // screen following the walk.
    const std::string example = std::string(EXAMPLES_DIR) + "/separable.";
    probltest::StartScreen(true);
    probltest::Units u;
    vesk::Init(u.book);
    u.screen.Init();
    ASSERT_FALSE(net::BUILDNET(u.net, example + "map"));
    ASSERT_NE(u.net.X, nullptr);
    net::Error err;
    u.ptn = probl::TPtn::Load(example + "ptn", err);
    ASSERT_NE(u.ptn, nullptr) << err.Text();
    u.walk.ptn = u.ptn;
    ASSERT_TRUE(u.GetBook(example + "pbl").empty());
    ASSERT_NE(u.book.CurrPage, nullptr);
    for (int i = 0; i < u.net.Size; ++i) u.net.Example[i] = u.net.ErrVector[i] = 0;
    vesk::VeskInit(u.book);
    net::NewMap(u.net, u.G);
    const net::RealType S = u.walk.TotalG(u.G);
    EXPECT_EQ(rows[0].Real(3), S.value()) << rows[0].f[3];
    EXPECT_EQ(rows[0].count, u.net.Count);
    EXPECT_EQ(std::atoi(rows[0].f[4].c_str()), u.walk.tally.ErrCount);
}

}  // namespace
