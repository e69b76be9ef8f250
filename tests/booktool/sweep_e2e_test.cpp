// booktool sweep built, beside the built Teacher, Mapsmith and mkmap, on
// the iris task: every map is the one Teacher saves with the same key
// script from Mapsmith's map (start 0) or mkmap's (start 1), scored as
// booktool score scores it; the results do not depend on -j, on stops and
// resumes, or on GNU parallel running the emitted jobs; failed trainings get
// their row.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/booktool/tool_process.h"
#include "tests/generator/e2e_support.h"

namespace {

using booktooltest::RunTool;
using booktooltest::ToolProcess;
using booktooltest::ToolRun;
using e2e::TempDir;

const std::string Examples = EXAMPLES_DIR;
const std::string Header =
    "size,time,characteristic,start,polls,train_wrong,train_average,test_wrong,test_average,seconds,map,status";

std::string Text(const std::string& path) {
    const e2e::Bytes b = e2e::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) f.push_back(cell);
    if (!line.empty() && line.back() == ',') f.emplace_back();
    return f;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> l;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) l.push_back(line);
    return l;
}

// results.csv without the seconds column, which differs from run to run.
std::string WithoutSeconds(const std::string& results) {
    std::string s;
    for (const std::string& line : Lines(results)) {
        std::vector<std::string> f = Fields(line);
        if (f.size() > 9) f.erase(f.begin() + 9);
        for (size_t i = 0; i < f.size(); ++i) {
            if (i) s += ',';
            s += f[i];
        }
        s += "\n";
    }
    return s;
}

// A line of text that begins with start, without start.
std::string After(const std::string& text, const std::string& start) {
    const size_t a = text.find(start);
    if (a == std::string::npos) return "<no line " + start + ">";
    return text.substr(a + start.size(), text.find('\n', a) - a - start.size());
}

// The file's identity and time of change: a file written again (renamed
// into place) has another.
struct Stamp {
    ino_t inode = 0;
    timespec mtime{};
    bool operator==(const Stamp& o) const {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
Stamp StampOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return Stamp{st.st_ino, st.st_mtim};
}

class Sweep : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((task / "test").c_str(), 0777);  // the test book where import puts it
        for (const char* f : {"iris.ptn", "iris.pbl", "test/iris.pbl"})
            e2e::WriteBytes(task / f, e2e::ReadBytes(Examples + "/iris/" + f));
    }
    // The small sweep: 2 sizes x 2 times x 2 starts of iris.
    std::vector<std::string> Args(long polls, const std::vector<std::string>& more) const {
        std::vector<std::string> a = {BOOKTOOL_BIN, "sweep",  task / "iris.ptn", task / "iris.pbl",
                                      "--test",     task / "test/iris.pbl", "--size", "7,8", "--time", "2,3",
                                      "--characteristic", "0.3", "--starts", "2", "--polls", std::to_string(polls)};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    ToolRun Run(const std::vector<std::string>& argv) { return RunTool(argv, work.path(), scratch.path(), Env()); }
    // The jobs' own directories go to tmp.
    std::vector<std::string> Env() const { return {"TMPDIR=" + tmp.path()}; }
    ToolRun Booktool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {BOOKTOOL_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunTool(argv, work.path(), scratch.path());
    }
    // The row files of a sweep's directory.
    std::vector<std::string> Rows(const std::string& dir) const {
        return std::filesystem::exists(dir + "/rows") ? e2e::Names(dir + "/rows") : std::vector<std::string>{};
    }
    // Waits until the sweep's directory holds n rows; false after a minute.
    bool WaitForRows(const std::string& dir, size_t n) const {
        for (int i = 0; i < 6000; ++i) {
            if (Rows(dir).size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TempDir task, work, scratch, tmp;
};

const long FewPolls = 5000;

TEST_F(Sweep, EveryMapIsTeachersFromMapsmithsOrMkmapsStartAndScoredAsScoreDoes) {
    const ToolRun r = Run(Args(FewPolls, {"-j", "4", "-o", work / "s"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(Text(work / "s/results.csv"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], Header);
    std::vector<std::string> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 12u) << lines[i];
        const std::string name = "s" + f[0] + "-t" + f[1] + "-c" + f[2] + "-k" + f[3];
        seen.push_back(name);
        EXPECT_EQ(f[4], std::to_string(FewPolls));
        EXPECT_EQ(f[10], "maps/" + name + ".map");
        EXPECT_EQ(f[11], "ok");

        // The map at its start, beside the task and the training book alone.
        TempDir d;
        for (const char* file : {"iris.ptn", "iris.pbl"}) e2e::WriteBytes(d / file, e2e::ReadBytes(task / file));
        if (f[3] == "0") {
            const std::string answers = "Space \"" + name + ".map\" Enter \"" + f[0] + "\" Enter \"" + f[1] + "\" Enter \"" +
                                        f[2] + "\" Enter Enter Enter Enter Enter\n";
            ASSERT_EQ(e2e::Run(MAPSMITH_BIN, d.path(), answers, scratch.path()).status, 0);
        } else {
            ASSERT_EQ(RunTool({MKMAP_BIN, "--size", f[0], "--time", f[1], "--characteristic", f[2], "--start", f[3],
                               "-o", d / (name + ".map")},
                              d.path(), scratch.path())
                          .status,
                      0);
        }
        const auto t = e2e::Run(TEACHER_BIN, d.path(), "Enter Enter Enter\nwait " + std::to_string(FewPolls) + "\nEsc\n",
                                scratch.path());
        ASSERT_EQ(t.status, 0) << t.stderrText;
        // The three Enters take the map, the pattern file and the book.
        const char* choosers[] = {"Choose Map", "Choose Pattern File", "Choose ProblemBook"};
        for (int k = 0; k < 3; ++k) {
            const e2e::Frame* at = e2e::Nth(t, "key Enter", k + 1);
            ASSERT_NE(at, nullptr);
            EXPECT_TRUE(at->Has(choosers[k])) << name << ": Enter " << k + 1;
        }
        EXPECT_TRUE(e2e::AnyFrameHas(t, "Count")) << name << ": trained";
        EXPECT_EQ(e2e::ReadBytes(d / (name + ".map")), e2e::ReadBytes(work / ("s/maps/" + name + ".map"))) << name;

        const ToolRun train = Booktool({"score", work / ("s/maps/" + name + ".map"), task / "iris.ptn", task / "iris.pbl"});
        const ToolRun test =
            Booktool({"score", work / ("s/maps/" + name + ".map"), task / "iris.ptn", task / "test/iris.pbl"});
        ASSERT_EQ(train.status, 0) << train.err;
        ASSERT_EQ(test.status, 0) << test.err;
        EXPECT_EQ(After(train.out, "wrong answers: ").substr(0, f[5].size() + 1), f[5] + " ") << name;
        EXPECT_EQ(After(train.out, "average error: ").substr(0, f[6].size() + 1), f[6] + " ") << name;
        EXPECT_EQ(After(test.out, "wrong answers: ").substr(0, f[7].size() + 1), f[7] + " ") << name;
        EXPECT_EQ(After(test.out, "average error: ").substr(0, f[8].size() + 1), f[8] + " ") << name;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"s7-t2-c0.3-k0", "s7-t2-c0.3-k1", "s7-t3-c0.3-k0", "s7-t3-c0.3-k1",
                                              "s8-t2-c0.3-k0", "s8-t2-c0.3-k1", "s8-t3-c0.3-k0", "s8-t3-c0.3-k1"}));
    EXPECT_NE(e2e::ReadBytes(work / "s/maps/s7-t2-c0.3-k0.map"), e2e::ReadBytes(work / "s/maps/s7-t2-c0.3-k1.map"))
        << "the two starts differ";
    // The best first, and how to train it further.
    EXPECT_NE(r.out.find("8 of 8 trainings have their row"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The best by wrong answers on the test book"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(TEACHER_BIN)), std::string::npos) << r.out;
    EXPECT_EQ(e2e::Names(tmp.path()), std::vector<std::string>{}) << "the jobs' directories are removed";
}

TEST_F(Sweep, OneJobAndFourJobsGiveTheSameResults) {
    for (const char* jobs : {"1", "4"}) {
        const ToolRun r = Run(Args(FewPolls, {"-j", jobs, "-o", work / (jobs[0] == '1' ? "one" : "four")}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "no progress line off a terminal";
    }
    const std::string one = Text(work / "one/results.csv");
    EXPECT_EQ(Lines(one).size(), 9u);
    EXPECT_EQ(WithoutSeconds(one), WithoutSeconds(Text(work / "four/results.csv")));
    for (const std::string& m : e2e::Names(work / "one/maps"))
        EXPECT_EQ(e2e::ReadBytes(work / ("one/maps/" + m)), e2e::ReadBytes(work / ("four/maps/" + m))) << m;
}

// On a terminal (script gives the sweep one) a progress line says how far
// it is, and the best so far.
TEST_F(Sweep, OnATerminalAProgressLineShowsDoneElapsedLeftAndTheBest) {
    if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script (bsdutils) is not installed";
    std::string line;
    for (const std::string& w : Args(FewPolls, {"-j", "2", "-o", work / "s"})) line += "'" + w + "' ";
    const ToolRun r = RunTool({"/usr/bin/script", "-qec", line + ">/dev/null", "/dev/null"}, work.path(),
                              scratch.path(), Env());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\033[K[0/8] 0:00 elapsed, ? left"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\r\033[K[8/8] "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" left; best s"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": test "), std::string::npos) << r.out;
}

// Ctrl-C (SIGINT to the whole job, as a terminal sends it) and kill (SIGTERM
// to the sweep alone) stop the sweep and its trainings; started again it
// trains only what has no row, and ends with the rows of a sweep never
// stopped.
TEST_F(Sweep, AStoppedSweepStartedAgainTrainsOnlyWhatHasNoRow) {
    const long polls = 100000;
    const std::string dir = work / "s";
    std::map<std::string, Stamp> kept;  // rows and maps there before a start, and their stamps
    const auto keep = [&] {
        kept.clear();
        for (const std::string& row : Rows(dir)) {
            const std::string name = row.substr(0, row.size() - 4);
            kept["rows/" + row] = StampOf(dir + "/rows/" + row);
            kept["maps/" + name + ".map"] = StampOf(dir + "/maps/" + name + ".map");
        }
    };
    const auto unchanged = [&](const char* when) {
        for (const auto& [file, stamp] : kept) EXPECT_TRUE(StampOf(dir + "/" + file) == stamp) << file << " " << when;
    };
    struct Stop {
        int signal;
        bool wholeGroup;
        size_t rowsBefore;
    } stops[] = {{SIGINT, true, 2}, {SIGTERM, false, 5}};
    for (const Stop& s : stops) {
        keep();
        ToolProcess p(Args(polls, {"-j", "2", "-o", dir}), work.path(), scratch.path(), Env());
        ASSERT_TRUE(WaitForRows(dir, s.rowsBefore));
        const pid_t group = p.pid();  // the sweep leads its process group
        kill(s.wholeGroup ? -group : group, s.signal);
        const ToolRun r = p.Wait();
        EXPECT_EQ(r.signal, s.signal) << r.err;
        EXPECT_NE(r.err.find("stopped; the same command again trains only what has no row"), std::string::npos);
        EXPECT_NE(kill(-group, 0), 0) << "a training of the sweep goes on";
        EXPECT_EQ(e2e::Names(tmp.path()), std::vector<std::string>{}) << "the trainings' directories are removed";
        EXPECT_LT(Rows(dir).size(), 8u) << "stopped before the end";
        for (const std::string& row : Rows(dir)) {
            const std::string line = Text(dir + "/rows/" + row);
            EXPECT_EQ(Fields(line).size(), 12u) << row << ": " << line;
            EXPECT_EQ(line.back(), '\n') << row;
        }
        unchanged("after a stop");
    }
    keep();
    const size_t before = Rows(dir).size();
    const ToolRun r = Run(Args(polls, {"-j", "2", "-o", dir}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string now = std::to_string(8 - before) + " trained now in ", then = std::to_string(before) + " before)";
    EXPECT_NE(r.out.find(now), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(then), std::string::npos) << r.out;
    unchanged("after the sweep was started again");

    ASSERT_EQ(Run(Args(polls, {"-j", "4", "-o", work / "whole"})).status, 0);
    EXPECT_EQ(WithoutSeconds(Text(dir + "/results.csv")), WithoutSeconds(Text(work / "whole/results.csv")));
}

TEST_F(Sweep, JobsRunByGnuParallelCollectToTheResultsOfALocalSweep) {
    if (access("/usr/bin/parallel", X_OK) != 0) GTEST_SKIP() << "GNU parallel is not installed (./run setup installs it)";
    const std::string dir = work / "spread", jobs = work / "jobs.txt";
    const ToolRun e = Run(Args(FewPolls, {"-o", dir, "--emit-jobs", jobs}));
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(Rows(dir), std::vector<std::string>{}) << "emitting runs nothing";
    const std::vector<std::string> lines = Lines(Text(jobs));
    ASSERT_EQ(lines.size(), 8u);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind(std::string(BOOKTOOL_BIN) + " sweep-job ", 0), 0u) << l;
        EXPECT_NE(l.find(task / "iris.ptn"), std::string::npos) << "absolute paths: " << l;
        EXPECT_NE(l.find("-o " + dir), std::string::npos) << l;
    }
    // Run from elsewhere: each line is self-contained.
    const auto parallel = [&] {
        return RunTool({"/bin/sh", "-c", "parallel --will-cite < " + jobs}, scratch.path(), scratch.path(), Env());
    };
    const ToolRun p = parallel();
    ASSERT_EQ(p.status, 0) << p.err;
    const ToolRun c = Booktool({"sweep", "--collect", dir});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find("8 of 8 trainings have their row"), std::string::npos) << c.out;
    ASSERT_EQ(Run(Args(FewPolls, {"-j", "4", "-o", work / "local"})).status, 0);
    EXPECT_EQ(WithoutSeconds(Text(dir + "/results.csv")), WithoutSeconds(Text(work / "local/results.csv")));

    // A row lost: collect says so, and the jobs run again train only that one.
    std::map<std::string, Stamp> stamps;
    for (const std::string& row : Rows(dir)) stamps[row] = StampOf(dir + "/rows/" + row);
    std::filesystem::remove(dir + "/rows/s8-t2-c0.3-k1.csv");
    const ToolRun missing = Booktool({"sweep", "--collect", dir});
    ASSERT_EQ(missing.status, 0) << missing.err;
    EXPECT_NE(missing.out.find("7 of 8 trainings have their row"), std::string::npos) << missing.out;
    EXPECT_EQ(Lines(Text(dir + "/results.csv")).size(), 8u);
    ASSERT_EQ(parallel().status, 0);
    for (const auto& [row, stamp] : stamps)
        if (row != "s8-t2-c0.3-k1.csv") {
            EXPECT_TRUE(StampOf(dir + "/rows/" + row) == stamp) << row;
        }
    ASSERT_EQ(Booktool({"sweep", "--collect", dir}).status, 0);
    EXPECT_EQ(WithoutSeconds(Text(dir + "/results.csv")), WithoutSeconds(Text(work / "local/results.csv")));
}

// A Teacher that fails in three ways stands beside a copy of booktool: the
// trainings get rows that say how, and the others go on.
TEST_F(Sweep, AFailedTrainingGetsARowWithWhatWentWrong) {
    TempDir bin;
    for (const std::string& p : {std::string(BOOKTOOL_BIN), std::string(MKMAP_BIN)}) {
        const std::string to = bin / p.substr(p.rfind('/') + 1);
        e2e::WriteBytes(to, e2e::ReadBytes(p));
        chmod(to.c_str(), 0755);
    }
    e2e::WriteText(bin / "teacher", "#!/bin/sh\n"
                                    "map=$(ls *.map)\n"
                                    "case $map in\n"
                                    "  s7-t3-*) exit 70 ;;\n"
                                    "  s8-t2-*) echo 'not a map' > $map; exit 0 ;;\n"
                                    "  s8-t3-*) exit 0 ;;\n"
                                    "esac\n"
                                    "exec " TEACHER_BIN " \"$@\"\n");
    chmod((bin / "teacher").c_str(), 0755);
    std::vector<std::string> argv = Args(FewPolls, {"-o", work / "s"});
    argv[0] = bin / "booktool";
    const ToolRun r = Run(argv);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(Text(work / "s/results.csv"));
    ASSERT_EQ(lines.size(), 9u);
    const std::map<std::string, std::string> expected = {
        {"7,2", "ok"}, {"7,3", "teacher exit 70"}, {"8,2", "map not scored: "}, {"8,3", "map not saved by teacher"}};
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 12u) << lines[i];
        const std::string& want = expected.at(f[0] + "," + f[1]);
        EXPECT_EQ(f[11].substr(0, want.size()), want) << lines[i];
        EXPECT_EQ(f[5].empty(), want != "ok") << "scores only for a scored map: " << lines[i];
    }
    EXPECT_NE(r.out.find("6 trainings failed"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("s7-t3-c0.3-k0: teacher exit 70"), std::string::npos) << r.err;
}

// The sweep an example's README section shows: its best row, trained again
// as a job, is the row committed.
TEST_F(Sweep, TheExamplesBestRowsAreTrainedAgainAsCommitted) {
    for (const std::string name : {"breast-cancer", "iris"}) {
        const std::string dir = Examples + "/" + name;
        const std::vector<std::string> lines = Lines(Text(dir + "/sweep-results.csv"));
        ASSERT_GE(lines.size(), 2u) << name;
        EXPECT_EQ(lines[0], Header);
        // The best: fewest wrong answers on the test book, then the smaller average.
        std::vector<std::string> best;
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> f = Fields(lines[i]);
            if (f.size() != 12 || f[11] != "ok") continue;
            if (best.empty() || std::stol(f[7]) < std::stol(best[7]) ||
                (f[7] == best[7] && std::stod(f[8]) < std::stod(best[8])))
                best = f;
        }
        ASSERT_FALSE(best.empty()) << name;
        const std::string out = work / name;
        const ToolRun r = Booktool({"sweep-job", dir + "/" + name + ".ptn", dir + "/" + name + ".pbl", "--test",
                                    dir + "/test/" + name + ".pbl", "--size", best[0], "--time", best[1],
                                    "--characteristic", best[2], "--low", "-0.01", "--high", "0.01", "--start", best[3],
                                    "--polls", best[4], "-o", out});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string again = Text(out + "/rows/s" + best[0] + "-t" + best[1] + "-c" + best[2] + "-k" + best[3] + ".csv");
        std::string committed;
        for (const std::string& l : lines)
            if (Fields(l) == best) committed = l;
        EXPECT_EQ(WithoutSeconds(again), WithoutSeconds(committed + "\n")) << name;
    }
}

}  // namespace
