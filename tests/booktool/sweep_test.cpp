// booktool sweep in this process: the arguments refused before anything is
// written, and the rows and the plan as a stopped sweep and --collect read
// them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/booktool/booktool_fixture.h"
#include "tools/booktool/sweep/sweep_plan.h"
#include "tools/booktool/sweep/sweep_rows.h"

namespace {

using booktooltest::Booktool;
using booktooltest::Names;
using booktooltest::TempDir;
using booktooltest::Text;

const char* const Task = "Lo\nHi\n\nx 2 entries\nb 1 bias\n";
const char* const Book = "1 1\n0.1 0.2 1\nR\n0.3 0.4 1\nL\n";

class SweepArgs : public ::testing::Test {
protected:
    void SetUp() override {
        files.Write("t.ptn", Task);
        files.Write("b.pbl", Book);
        files.Write("v.pbl", Book);
        files.Write("bad.pbl", "1 1\n0.1 0.2 1\nR\n0.3 0.4 1\nX\n");
    }
    std::vector<std::string> Args() const {
        return {"sweep", files.Path("t.ptn"), files.Path("b.pbl"), "--test", files.Path("v.pbl"), "--size", "5,6",
                "--time", "2", "--characteristic", "0.3", "-o", work.Path("s")};
    }
    TempDir files, work;
};

TEST_F(SweepArgs, AreRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> change;  // option, value, ...: replaced, or added
        std::string said;                 // the start of the message
    } cases[] = {
        {{"--size", "2"}, files.Path("t.ptn") + ":1:1: its 3 entries do not fit a net of 2 neurons (--size 2; Teacher: "
                                                 "\"Problem and Net Sizes are in conflict.\")"},
        {{"--size", "65"}, "booktool sweep: --size \"65\": expected a whole number 2 .. 64"},
        {{"--size", "5.5"}, "booktool sweep: --size \"5.5\": expected a whole number 2 .. 64"},
        {{"--size", ""}, "booktool sweep: --size: an empty list"},
        {{"--size", "5,,6"}, "booktool sweep: --size \"5,,6\": an empty entry"},
        {{"--size", "5,6,5"}, "booktool sweep: --size \"5\": in the list twice"},
        {{"--time", "0"}, "booktool sweep: --time \"0\": expected a whole number 1 .. 10"},
        {{"--time", "2,11"}, "booktool sweep: --time \"11\": expected a whole number 1 .. 10"},
        {{"--time", ""}, "booktool sweep: --time: an empty list"},
        {{"--characteristic", "0"}, "booktool sweep: --characteristic \"0\": expected a real above 0"},
        {{"--characteristic", "0.3,-1"}, "booktool sweep: --characteristic \"-1\": expected a real above 0"},
        {{"--characteristic", "1e-50"}, "booktool sweep: --characteristic \"1e-50\": expected a real above 0"},
        {{"--characteristic", "0.3,0.30000001"}, "booktool sweep: --characteristic \"0.30000001\": in the list twice"},
        {{"--characteristic", ""}, "booktool sweep: --characteristic: an empty list"},
        {{"--low", "0.5", "--high", "0.5"}, "booktool sweep: --low \"0.5\" is not below --high \"0.5\""},
        {{"--low", "0.02"}, "booktool sweep: --low \"0.02\" is not below --high \"0.02\""},
        {{"--low", "1"}, "booktool sweep: --low \"1\": expected a real, -1 <= low < 1"},
        {{"--high", "1.5"}, "booktool sweep: --high \"1.5\": expected a real, high <= 1"},
        {{"--polls", "0"}, "booktool sweep: --polls 0: expected 1 .. 999999999"},
        {{"--starts", "0"}, "booktool sweep: --starts 0: expected 1 .. 1000"},
        {{"-j", "0"}, "booktool sweep: -j 0: expected 1 or more"},
        {{"--test", files.Path("bad.pbl")}, files.Path("bad.pbl") + ":5:1: "},
        {{"--test", files.Path("bad.pbl"), "--emit-jobs", work.Path("jobs.txt")}, files.Path("bad.pbl") + ":5:1: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = Args();
        for (size_t i = 0; i + 1 < c.change.size(); i += 2) {
            auto at = std::find(args.begin(), args.end(), c.change[i]);
            if (at != args.end()) *(at + 1) = c.change[i + 1];
            else args.insert(args.end(), {c.change[i], c.change[i + 1]});
        }
        const auto r = Booktool(work.path(), args);
        EXPECT_EQ(r.status, 1) << c.said;
        EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << "expected: " << c.said << "\nsaid: " << r.err;
        EXPECT_EQ(r.out, "") << c.said;
        EXPECT_EQ(Names(work.path()), std::vector<std::string>{}) << c.said << ": something was written";
    }
}

TEST_F(SweepArgs, CollectNeedsASweepsDirectoryAndNothingElse) {
    auto r = Booktool(work.path(), {"sweep", "--collect", work.Path("none")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(work.Path("none") + "/plan.txt:1:1: ", 0), 0u) << r.err;
    r = Booktool(work.path(), {"sweep", "--collect", work.Path("none"), "--size", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("booktool sweep: --collect DIR takes nothing else", 0), 0u) << r.err;
    EXPECT_EQ(Names(work.path()), std::vector<std::string>{});
}

TEST_F(SweepArgs, ADirectoryOfAnotherSweepIsRefused) {
    std::vector<std::string> args = Args();
    args.insert(args.end(), {"--emit-jobs", work.Path("jobs.txt")});
    ASSERT_EQ(Booktool(work.path(), args).status, 0);
    const std::string plan = Text(work.Path("s/plan.txt"));
    args.insert(args.end(), {"--polls", "10", "--force"});  // the jobs' file again
    const auto r = Booktool(work.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "booktool sweep: " + work.Path("s") +
                         " holds a sweep of other arguments (polls 300000, not polls 10); give another -o DIR\n");
    EXPECT_EQ(Text(work.Path("s/plan.txt")), plan);
}

using namespace booktool;

Plan SmallPlan() {
    Plan p;
    p.task = "/t/a b.ptn";
    p.book = "/t/b.pbl";
    p.test = "/t/v.pbl";
    p.low = "-0.01";
    p.high = "0.01";
    p.polls = 500;
    for (int size : {5, 6})
        for (int start : {0, 1}) p.trainings.push_back(Training{size, 2, "0.3", start});
    return p;
}

TEST(SweepPlan, ReadsBackAsWrittenAndNamesABadLine) {
    TempDir d;
    const Plan p = SmallPlan();
    d.Write("plan.txt", PlanText(p));
    Plan back;
    Failure f;
    ASSERT_TRUE(ReadPlan(d.Path("plan.txt"), back, f)) << f.Text();
    EXPECT_EQ(back.FixedLines(), p.FixedLines());
    ASSERT_EQ(back.trainings.size(), 4u);
    EXPECT_EQ(back.trainings[3].Name(), "s6-t2-c0.3-k1");

    d.Write("plan.txt", PlanText(p) + "training 7 2 0.3\n");
    EXPECT_FALSE(ReadPlan(d.Path("plan.txt"), back, f));
    EXPECT_EQ(f.Text(), d.Path("plan.txt") + ":12:1: not a line of a sweep's plan: \"training 7 2 0.3\"");
}

TEST(SweepRows, OnlyAWholeRowCounts) {
    TempDir d;
    const Plan p = SmallPlan();
    const std::string whole = "5,2,0.3,0,500,3,0.1234567,4,0.2345678,1.25,maps/s5-t2-c0.3-k0.map,ok\n";
    const std::string failed = "6,2,0.3,0,500,,,,,0.50,,teacher exit 70\n";
    std::filesystem::create_directory(d.Path("rows"));
    struct Case {
        const char* name;
        std::string text;
        bool counts;
    } cases[] = {
        {"s5-t2-c0.3-k0", whole, true},
        {"s5-t2-c0.3-k1", whole.substr(0, whole.size() - 1), false},           // cut short of its newline
        {"s6-t2-c0.3-k0", failed, true},
        {"s6-t2-c0.3-k1", "6,2,0.3,1,500,3,0.1,4,0.2,1.25,maps/x.map\n", false},  // a field short
    };
    for (const Case& c : cases) d.Write(std::string("rows/") + c.name + ".csv", c.text);
    const auto rows = ReadRows(p, d.path());
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i].has_value(), cases[i].counts) << cases[i].name;
    EXPECT_EQ(ResultsText(rows), std::string(ResultsHeader) + "\n" + whole + failed);
    // A row of another training in a training's file does not count for it.
    d.Write("rows/s5-t2-c0.3-k1.csv", whole);
    EXPECT_FALSE(ReadRow(d.path(), p.trainings[1]).has_value());
}

TEST(SweepRows, TheBestHasFewerWrongTestAnswersThenASmallerTestAverage) {
    const auto row = [](const char* wrong, const char* average, const char* status = "ok") {
        Row r;
        r.testWrong = wrong;
        r.testAverage = average;
        r.status = status;
        return r;
    };
    EXPECT_TRUE(Better(row("2", "0.9"), row("10", "0.1")));  // wrong answers compared as numbers
    EXPECT_TRUE(Better(row("2", "0.1000000"), row("2", "0.2000000")));
    EXPECT_FALSE(Better(row("2", "0.2"), row("2", "0.2")));
    EXPECT_TRUE(Better(row("50", "9"), row("", "", "teacher exit 70")));
    EXPECT_FALSE(Better(row("", "", "teacher exit 70"), row("50", "9")));
}

}  // namespace
