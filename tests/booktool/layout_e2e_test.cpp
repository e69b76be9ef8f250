// The built programs on the files import lays out: Teacher's Enter Enter
// Enter in an example's directory trains on the training book, never on the
// test book; a long headless training's log stays small and plot draws it;
// sweep --collect prints a command that works from where the user stands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/booktool/tool_process.h"
#include "tests/generator/e2e_support.h"
#include "tools/booktool/failure.h"
#include "tools/booktool/plot/train_log.h"

namespace {

using booktooltest::ToolRun;
using e2e::TempDir;
namespace fs = std::filesystem;

const std::string Examples = EXAMPLES_DIR;

ToolRun Booktool(const std::string& cwd, const std::string& scratch, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {BOOKTOOL_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return booktooltest::RunTool(argv, cwd, scratch);
}

TEST(Layout, EnterInAnImportedDirectoryTrainsOnTheTrainingBook) {
    TempDir whole, alone, scratch;
    // The example's directory as import and the project lay it out.
    fs::copy(Examples + "/iris", whole.path(), fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(whole / "test/iris.pbl"));
    for (const char* f : {"iris.map", "iris.ptn", "iris.pbl"}) fs::copy(Examples + "/iris/" + f, alone / f);
    const std::string keys = "Enter Enter Enter\nwait 20000\nEsc\n";
    ASSERT_EQ(e2e::Run(TEACHER_BIN, whole.path(), keys, scratch.path()).status, 0);
    ASSERT_EQ(e2e::Run(TEACHER_BIN, alone.path(), keys, scratch.path()).status, 0);
    EXPECT_NE(e2e::ReadBytes(whole / "iris.map"), e2e::ReadBytes(Examples + "/iris/iris.map")) << "trained";
    EXPECT_EQ(e2e::ReadBytes(whole / "iris.map"), e2e::ReadBytes(alone / "iris.map"))
        << "the map was trained on another book than iris.pbl";
    // And the import writes the same layout.
    TempDir imported;
    const ToolRun r = Booktool(imported.path(), scratch.path(),
                               {"import", Examples + "/iris/iris.csv", "--class", "species", "--test", "0.3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::Names(imported.path()), (std::vector<std::string>{"iris.pbl", "iris.ptn", "iris.scale", "test"}));
    EXPECT_NE(r.out.find("booktool check iris.ptn iris.pbl --test test/iris.pbl"), std::string::npos) << r.out;
}

// XOR without the bias entry never learns its last two answers: the
// training goes on for all its polls.
TEST(Layout, ALongTrainingsLogStaysSmallAndPlotDrawsIt) {
    TempDir work, scratch;
    e2e::WriteText(scratch / "x.csv", "a,b,class\n-1,-1,Same\n-1,1,Differ\n1,-1,Differ\n1,1,Same\n");
    ASSERT_EQ(Booktool(work.path(), scratch.path(),
                       {"import", scratch / "x.csv", "--class", "class", "--red", "Same", "--no-bias"})
                  .status,
              0);
    const std::string map = "Space \"x\" Enter \"5\" Enter \"3\" Enter \"0.3\" Enter Enter Enter Enter Enter\n";
    ASSERT_EQ(e2e::Run(MAPSMITH_BIN, work.path(), map, scratch.path()).status, 0);
    const e2e::Bytes fresh = e2e::ReadBytes(work / "x.map");
    const auto train = [&](long polls, const std::string& log) {
        e2e::WriteBytes(work / "x.map", fresh);
        const auto t = e2e::Run(TEACHER_BIN, work.path(),
                                "Enter Enter Enter\nwait " + std::to_string(polls) + "\nEsc\n", scratch.path(), {}, 120,
                                {"--train-log", work / log});
        EXPECT_EQ(t.status, 0) << t.stderrText;
    };
    train(2000000, "long.csv");
    train(30000, "short.csv");  // short enough to keep every row
    booktool::TrainLog log, shortLog;
    booktool::Failure f;
    ASSERT_TRUE(booktool::ReadTrainLog(work / "long.csv", log, f)) << f.Text();
    ASSERT_TRUE(booktool::ReadTrainLog(work / "short.csv", shortLog, f)) << f.Text();
    EXPECT_TRUE(log.thinned);
    EXPECT_FALSE(shortLog.thinned);
    // Kept: all of the first 10000 walks of a kind, then 5000 for every
    // doubling of the walks.
    size_t rows[2] = {0, 0};
    for (const booktool::LogWalk& w : log.walks) ++rows[w.gradient ? 0 : 1];
    const double gWalks = log.walks.empty() ? 0 : [&] {
        double n = 0;
        for (const booktool::LogWalk& w : log.walks) n = std::max(n, w.walk);
        return n;
    }();
    ASSERT_GT(gWalks, 10000) << "the training was long enough to thin";
    EXPECT_LE(double(rows[0]), 10000 + 5000 * std::ceil(std::log2(gWalks / 10000)));
    EXPECT_LT(rows[1], 10000u + 5000u * 7u) << "H walks";
    // Each kept G row is the walk's own: where both runs have it, it is the
    // same walk at the same count and error.
    size_t compared = 0;
    for (const booktool::LogWalk& w : log.walks) {
        if (!w.gradient || w.walk > shortLog.walks.back().walk - 1) continue;
        for (const booktool::LogWalk& s : shortLog.walks)
            if (s.gradient && s.walk == w.walk) {
                EXPECT_EQ(s.count, w.count) << w.walk;
                EXPECT_EQ(s.error, w.error) << w.walk;
                ++compared;
                break;
            }
    }
    EXPECT_GT(compared, 100u);
    EXPECT_LT(fs::file_size(work / "long.csv"), 8u * 1024 * 1024) << "unthinned it would be about 50 MB";

    const ToolRun p = Booktool(work.path(), scratch.path(), {"plot", "long.csv", "-o", "long.png"});
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_NE(p.out.find("long.csv: a long log: of its "), std::string::npos) << p.out;
    EXPECT_TRUE(fs::file_size(work / "long.png") > 1000);
}

TEST(Layout, SweepCollectPrintsACommandThatWorksFromWhereTheUserStands) {
    TempDir work, elsewhere, scratch;
    fs::create_directories(work / "task/test");
    for (const char* f : {"iris.ptn", "iris.pbl", "test/iris.pbl"})
        fs::copy(Examples + "/iris/" + f, work / ("task/" + std::string(f)));
    const ToolRun s = Booktool(work.path(), scratch.path(),
                               {"sweep", "task/iris.ptn", "task/iris.pbl", "--test", "task/test/iris.pbl", "--size",
                                "7", "--time", "2", "--polls", "2000", "-o", "s", "-j", "1"});
    ASSERT_EQ(s.status, 0) << s.err;
    const ToolRun c = Booktool(work.path(), scratch.path(), {"sweep", "--collect", "s"});
    ASSERT_EQ(c.status, 0) << c.err;
    const size_t at = c.out.find("  mkdir -p ");
    ASSERT_NE(at, std::string::npos) << c.out;
    std::string command = c.out.substr(at, c.out.find('\n', at) - at);
    // Everything but the start of Teacher's window, run from elsewhere.
    const size_t teacher = command.rfind(" && ");
    ASSERT_NE(teacher, std::string::npos);
    command = command.substr(0, teacher) + " && ls";
    const ToolRun run = booktooltest::RunTool({"/bin/sh", "-c", command}, elsewhere.path(), scratch.path());
    EXPECT_EQ(run.status, 0) << command << "\n" << run.err;
    EXPECT_EQ(run.out, "iris.pbl\niris.ptn\ns7-t2-c0.1-k0-p2000.map\n") << command;
}

}  // namespace
