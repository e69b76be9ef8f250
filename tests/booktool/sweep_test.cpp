// booktool sweep in this process: the arguments refused before anything is
// written; the plan, the rows and the folds as a sweep, its jobs and
// --collect read them back; the order of the best and the choice of a
// sweep with folds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/booktool/booktool_fixture.h"
#include "tools/booktool/sweep/sweep_choice.h"
#include "tools/booktool/sweep/sweep_folds.h"
#include "tools/booktool/sweep/sweep_plan.h"
#include "tools/booktool/sweep/sweep_rows.h"

namespace {

using booktooltest::Booktool;
using booktooltest::Names;
using booktooltest::TempDir;
using booktooltest::Text;

// The task has two entries and one bias, which the net-size message counts together as 3 entries,
// so --size 2 is too small while the 5 and 6 of Args() fit.
const char* const Task = "Lo\nHi\n\nx 2 entries\nb 1 bias\n";
// Six examples, R and L in turn, so each class has three. That bounds the folds: --folds 3 is the
// most this book allows, and --folds 4 must be refused.
const char* const Book = "3 3\n0.1 0.2 1\nR\n0.3 0.4 1\nL\n0.5 0.2 1\nR\n0.3 0.7 1\nL\n0.1 0.9 1\nR\n0.6 0.4 1\nL\n";

class SweepArgs : public ::testing::Test {
protected:
    // Writes the task and two books of the same content under different names, so that a change of
    // book can be told by its path alone. bad.pbl has the unknown class X on its fifth line, which
    // is where the 5:1 in the expected messages comes from.
    void SetUp() override {
        files.Write("t.ptn", Task);
        files.Write("b.pbl", Book);
        files.Write("v.pbl", Book);
        files.Write("bad.pbl", "1 1\n0.1 0.2 1\nR\n0.3 0.4 1\nX\n");
    }
    // A command line that is accepted as it stands, so a refusal in a test comes from the one
    // change made to it. After the two file names each option is followed by its value; the tests
    // rely on that when they replace or remove a pair.
    std::vector<std::string> Args() const {
        return {"sweep",
                files.Path("t.ptn"),
                files.Path("b.pbl"),
                "--test",
                files.Path("v.pbl"),
                "--size",
                "5,6",
                "--time",
                "2",
                "--characteristic",
                "0.3",
                "-o",
                work.Path("s")};
    }
    // Inputs go to one directory and output to the other. An empty work directory therefore shows
    // that the tool wrote nothing, without having to discount the input files.
    TempDir files, work;
};

TEST_F(SweepArgs, AreRefusedBeforeAnythingIsWritten) {
    // Some cases turn on defaults or on rounding. With --low 0.02 alone, the message quotes a
    // --high that was never given. 0.30000001 and 0.3 are the same single-precision number, hence
    // "twice", and 1e-50 rounds to zero there, hence "above 0". For --committee the upper limit is
    // the number of starts, so with two starts only 2 is left.
    struct Case {
        std::vector<std::string> change;  // option, value, ...: replaced, or added ("" as the value: removed)
        std::string said;                 // the start of the message
    } cases[] = {
        {{"--size", "2"},
         files.Path("t.ptn") + ":1:1: its 3 entries do not fit a net of 2 neurons (--size 2; Teacher: "
                               "\"Problem and Net Sizes are in conflict.\")"},
        {{"--size", "65"}, "booktool sweep: --size \"65\": expected a whole number 2 .. 64"},
        {{"--size", "5.5"}, "booktool sweep: --size \"5.5\": expected a whole number 2 .. 64"},
        {{"--size", ","}, "booktool sweep: --size \",\": an empty entry"},
        {{"--size", "5,,6"}, "booktool sweep: --size \"5,,6\": an empty entry"},
        {{"--size", "5,6,5"}, "booktool sweep: --size \"5\": in the list twice"},
        {{"--time", "0"}, "booktool sweep: --time \"0\": expected a whole number 1 .. 10"},
        {{"--time", "2,11"}, "booktool sweep: --time \"11\": expected a whole number 1 .. 10"},
        {{"--characteristic", "0"}, "booktool sweep: --characteristic \"0\": expected a real above 0"},
        {{"--characteristic", "0.3,-1"}, "booktool sweep: --characteristic \"-1\": expected a real above 0"},
        {{"--characteristic", "1e-50"}, "booktool sweep: --characteristic \"1e-50\": expected a real above 0"},
        {{"--characteristic", "0.3,0.30000001"}, "booktool sweep: --characteristic \"0.30000001\": in the list twice"},
        {{"--low", "0.5", "--high", "0.5"}, "booktool sweep: --low \"0.5\" is not below --high \"0.5\""},
        {{"--low", "0.02"}, "booktool sweep: --low \"0.02\" is not below --high \"0.02\""},
        {{"--low", "1"}, "booktool sweep: --low \"1\": expected a real, -1 <= low < 1"},
        {{"--high", "1.5"}, "booktool sweep: --high \"1.5\": expected a real, high <= 1"},
        {{"--polls", "0"}, "booktool sweep: --polls \"0\": expected a whole number 1 .. 999999999"},
        {{"--polls", "100,2e3"}, "booktool sweep: --polls \"2e3\": expected a whole number 1 .. 999999999"},
        {{"--polls", "100,200,100"}, "booktool sweep: --polls \"100\": in the list twice"},
        {{"--polls", "100,"}, "booktool sweep: --polls \"100,\": an empty entry"},
        {{"--starts", "0"}, "booktool sweep: --starts 0: expected 1 .. 1000"},
        {{"--folds", "1"}, "booktool sweep: --folds 1: expected 2 .. 100 (or 0: no folds)"},
        {{"--folds", "4"}, files.Path("b.pbl") + ":1:1: its smaller class has 3 examples, too few for 4 folds"},
        {{"--folds", "2", "--seed", "-1"}, "booktool sweep: --seed -1: expected a whole number 0 or more"},
        {{"--test", ""}, "booktool sweep: --test BOOK is needed without --folds"},
        {{"--committee", "2", "--starts", "2"}, "booktool sweep: --committee needs --folds"},
        {{"--committee", "3", "--starts", "2", "--folds", "3"}, "booktool sweep: --committee 3: expected 2 .. 2"},
        {{"--committee", "1", "--starts", "2", "--folds", "3"}, "booktool sweep: --committee 1: expected 2 .. 2"},
        {{"-j", "0"}, "booktool sweep: -j 0: expected 1 or more"},
        {{"--test", files.Path("bad.pbl")}, files.Path("bad.pbl") + ":5:1: "},
        {{"--test", files.Path("bad.pbl"), "--emit-jobs", work.Path("jobs.txt")}, files.Path("bad.pbl") + ":5:1: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = Args();
        // Takes the changes two at a time. A case with several options, such as --low with --high,
        // needs all of them applied before the one run.
        for (size_t i = 0; i + 1 < c.change.size(); i += 2) {
            auto at = std::find(args.begin(), args.end(), c.change[i]);
            // Removes the option together with its value; leaving the value behind would turn it
            // into a stray argument. This is how the case without --test is made.
            if (at != args.end() && c.change[i + 1].empty()) args.erase(at, at + 2);
            else if (at != args.end()) *(at + 1) = c.change[i + 1];
            else args.insert(args.end(), {c.change[i], c.change[i + 1]});
        }
        const auto r = Booktool(work.path(), args);
        EXPECT_EQ(r.status, 1) << c.said;
        // rfind with position 0 can match only at the start, so this is a test for a prefix. The
        // rest of the message is left open, as in the bad.pbl cases, which give only file and
        // position, and it is printed when the test fails.
        EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << "expected: " << c.said << "\nsaid: " << r.err;
        EXPECT_EQ(r.out, "") << c.said;
        // Covers both the sweep's directory and the file of --emit-jobs. All cases share one work
        // directory, so a file left by one case makes the later ones fail as well; look at the
        // first failure.
        EXPECT_EQ(Names(work.path()), std::vector<std::string>{}) << c.said << ": something was written";
    }
}

TEST_F(SweepArgs, CollectNeedsASweepsDirectoryAndNothingElse) {
    auto r = Booktool(work.path(), {"sweep", "--collect", work.Path("none")});
    EXPECT_EQ(r.status, 1);
    // The expected text stops at the bracket, leaving the reason for the failed read unchecked.
    // The position 1:1 is reported even though there is no file to have a line.
    EXPECT_EQ(r.err.rfind(work.Path("none") + "/plan.txt:1:1: cannot be read (", 0), 0u) << r.err;
    r = Booktool(work.path(), {"sweep", "--collect", work.Path("none"), "--size", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("booktool sweep: --collect DIR takes nothing else", 0), 0u) << r.err;
    // Also shows that --collect does not create the directory it was asked to read.
    EXPECT_EQ(Names(work.path()), std::vector<std::string>{});
}

// Another task, book, test book, weight bounds, folds or seed are refused on
// a directory; other lists are not.
TEST_F(SweepArgs, ADirectoryOfAnotherSweepIsRefused) {
    std::vector<std::string> args = Args();
    args.insert(args.end(), {"--emit-jobs", work.Path("jobs.txt")});
    // This first run sets up the directory that the later runs are measured against. It has to
    // succeed, or there is no plan to compare with, hence ASSERT.
    ASSERT_EQ(Booktool(work.path(), args).status, 0);
    const std::string plan = Text(work.Path("s/plan.txt"));
    args.push_back("--force");  // the jobs' file again
    struct Case {
        std::vector<std::string> more;
        std::string differs;
    } cases[] = {
        {{"--low", "-0.02"}, "low -0.01, not low -0.02"},
        {{"--test", files.Path("b.pbl")}, "test " + files.Path("v.pbl") + ", not test " + files.Path("b.pbl")},
        {{"--folds", "2"}, "folds 0, not folds 2"},
    };
    for (const Case& c : cases) {
        // Works on a copy, so that each case differs from the first run in one argument only and
        // the message names just that one.
        std::vector<std::string> a = args;
        const auto at = std::find(a.begin(), a.end(), c.more[0]);
        // --test is already among the arguments and gets a new value; --low and --folds are not
        // and are appended. Each case holds exactly one option and its value.
        if (at != a.end()) *(at + 1) = c.more[1];
        else a.insert(a.end(), c.more.begin(), c.more.end());
        const auto r = Booktool(work.path(), a);
        EXPECT_EQ(r.status, 1);
        // Compares the whole message: the directory's own value comes first, then the one just
        // given. The first run named neither low nor folds, so the -0.01 and the 0 are the
        // defaults recorded in its plan.
        EXPECT_EQ(r.err, "booktool sweep: " + work.Path("s") + " holds a sweep of other arguments (" + c.differs +
                             "); give another -o DIR\n");
        // A refused run must leave the plan byte for byte as it was, since the directory still
        // belongs to the first sweep.
        EXPECT_EQ(Text(work.Path("s/plan.txt")), plan);
    }
    // Other lists add their trainings to the plan.
    args.insert(args.end(), {"--polls", "400,300000"});
    ASSERT_EQ(Booktool(work.path(), args).status, 0);
    // Only the 400-poll trainings are new, one for each size. Those of 300000 polls add no line
    // because the first run, given no --polls, had already planned them. New lines go after the
    // old text, which stays unchanged.
    EXPECT_EQ(Text(work.Path("s/plan.txt")), plan + "training 5 2 0.3 0 400\ntraining 6 2 0.3 0 400\n");
}

using namespace booktool;

// A plan built in memory for the tests below. Low and high are text, not numbers, so they are
// compared and written back exactly as given.
Plan SmallPlan() {
    Plan p;
    // The blank in the path makes the round trip check that a path is read to the end of its line
    // rather than to the first space.
    p.task = "/t/a b.ptn";
    p.book = "/t/b.pbl";
    p.test = "/t/v.pbl";
    p.low = "-0.01";
    p.high = "0.01";
    p.folds = 3;
    p.seed = 7;
    p.committee = 2;
    // Gives four trainings in the order size 5 start 0, size 5 start 1, size 6 start 0, size 6
    // start 1. Fold 0 stands for a training not yet assigned to a fold; FoldTrainings makes the
    // trainings of the folds from it.
    for (int size : {5, 6})
        for (int start : {0, 1}) p.trainings.push_back(Training{size, 2, "0.3", start, 500, 0});
    return p;
}

TEST(SweepPlan, ReadsBackAsWrittenAndNamesABadLine) {
    TempDir d;
    Plan p = SmallPlan();
    d.Write("plan.txt", PlanText(p));
    Plan back;
    Failure f;
    ASSERT_TRUE(ReadPlan(d.Path("plan.txt"), back, f)) << f.Text();
    EXPECT_EQ(back.FixedLines(), p.FixedLines());
    EXPECT_EQ(back.committee, 2);
    ASSERT_EQ(back.trainings.size(), 4u);
    EXPECT_EQ(back.trainings[3].Name(), "s6-t2-c0.3-k1-p500");
    // One training becomes three under this plan's three folds, so the last has the suffix -f3. A
    // training of fold 0 has no such suffix in its name.
    EXPECT_EQ(FoldTrainings(back, {back.trainings[3]}).back().Name(), "s6-t2-c0.3-k1-p500-f3");

    // With folds the test book may be left out.
    p.test = "";
    d.Write("plan.txt", PlanText(p));
    ASSERT_TRUE(ReadPlan(d.Path("plan.txt"), back, f)) << f.Text();
    // back still held the test book of the first read, so this also shows that reading a plan
    // replaces the old value instead of keeping it.
    EXPECT_EQ(back.test, "");

    // The added line has four values where a training needs five: the polls are left out. It is
    // the fourteenth line because the plan's text before it takes thirteen, so a new line in the
    // plan's head moves the expected position.
    d.Write("plan.txt", PlanText(p) + "training 7 2 0.3 0\n");
    EXPECT_FALSE(ReadPlan(d.Path("plan.txt"), back, f));
    EXPECT_EQ(f.Text(), d.Path("plan.txt") + ":14:1: not a line of a sweep's plan: \"training 7 2 0.3 0\"");
}

TEST(SweepPlan, AJobIsOneStartOnOneFoldWithEachOfItsLengths) {
    Plan p = SmallPlan();
    // The longer length is listed first on purpose, to show that a job sorts its lengths. Over
    // three folds these are nine trainings, but the two lengths of start 0 share a job, which
    // leaves two starts times three folds, or six jobs.
    p.trainings = {Training{5, 2, "0.3", 0, 900, 0}, Training{5, 2, "0.3", 0, 30, 0}, Training{5, 2, "0.3", 1, 30, 0}};
    const std::vector<Job> jobs = JobsOf(FoldTrainings(p, p.trainings));
    ASSERT_EQ(jobs.size(), 6u);
    // A job's training has no -p part in its name, since the lengths are held in the job's own
    // list.
    EXPECT_EQ(jobs[0].training.Name(), "s5-t2-c0.3-k0-f1");
    EXPECT_EQ(jobs[0].polls, (std::vector<long>{30, 900}));
    EXPECT_EQ(jobs[5].training.Name(), "s5-t2-c0.3-k1-f3");
    EXPECT_EQ(jobs[5].polls, (std::vector<long>{30}));
}

// A file of rows/ counts as the row of the training it is named after only
// when it is that training's whole row with the directory's fixed
// arguments; anything else is named and refused, and a FIFO is not opened.
TEST(SweepRows, OnlyAWholeRowOfTheDirectorysArgumentsCounts) {
    TempDir d;
    const Plan p = SmallPlan();
    Plan other = p;
    other.low = "-0.02";
    std::filesystem::create_directory(d.Path("rows"));
    // Builds the row of a finished training. Only size, start, fold and the wrong validation
    // answers vary; the map entry is derived from the training so that the two agree.
    const auto row = [](int size, int start, int fold, const char* valid) {
        Row r;
        r.training = Training{size, 2, "0.3", start, 500, fold};
        r.trainWrong = "1";
        r.trainAverage = "0.1000000";
        r.validWrong = valid;
        r.validAverage = "0.2000000";
        r.map = MapEntry(r.training);
        r.status = StatusOk;
        return r;
    };
    // A failed training still has a row that counts: its numbers and its map are empty and the
    // status holds the reason.
    const Row own = row(5, 0, 1, "2"), failed = [&] {
        Row r = row(5, 0, 2, "");
        r.trainWrong = r.trainAverage = r.validAverage = r.map = "";
        r.status = "training failed: Out of Memory";
        return r;
    }();
    // The cases spoil this text in different ways: without its last character it is incomplete,
    // under another training's name it does not match, and cut down to the line from "training,"
    // on it lacks the fixed arguments. The positions follow the file's layout: 4:1 is the line of
    // low, 8:1 the row itself after the fixed lines.
    const std::string whole = RowFileText(p, own);
    struct Case {
        std::string name, text;
        std::string refused;  // the start of the message after FILE:; "" when the row counts
    } cases[] = {
        {"s5-t2-c0.3-k0-p500-f1", whole, ""},
        {"s5-t2-c0.3-k0-p500-f2", RowFileText(p, failed), ""},
        {"s5-t2-c0.3-k0-p500-f3", whole.substr(0, whole.size() - 1), "1:1: not a whole row of a training"},
        {"s5-t2-c0.3-k1-p500-f1", RowFileText(other, row(5, 1, 1, "0")),
         "4:1: a row of other arguments (low -0.02, not low -0.01)"},
        {"s6-t2-c0.3-k0-p500-f1", whole, "8:1: the row of s5-t2-c0.3-k0-p500-f1, not of s6-t2-c0.3-k0-p500-f1"},
        {"s6-t2-c0.3-k1-p500-f1", RowFileText(p, own).substr(RowFileText(p, own).find("training,")),
         "1:1: not a whole row of a training"},
    };
    for (const Case& c : cases) d.Write("rows/" + c.name + ".csv", c.text);
    // Opening a FIFO for reading normally blocks until something opens it for writing. A scan that
    // opened the file before checking its type would hang here instead of failing.
    ASSERT_EQ(mkfifo(d.Path("rows/s6-t2-c0.3-k1-p500-f2.csv").c_str(), 0644), 0);
    // Neither counted nor refused: the name appears in neither of the lists checked below,
    // although the content is a whole row.
    d.Write("rows/.s6-t2-c0.3-k1-p500-f3.csv.a1b2c3", whole);  // a row on its way into place
    std::vector<std::string> refused;
    const Rows rows = ScanRows(p, d.path(), &refused);
    std::vector<std::string> counted;
    for (const auto& [name, r] : rows) counted.push_back(name);
    EXPECT_EQ(counted, (std::vector<std::string>{"s5-t2-c0.3-k0-p500-f1", "s5-t2-c0.3-k0-p500-f2"}));
    // Compared as written lines, which covers all the columns at once, the empty ones and the
    // failure's text included.
    EXPECT_EQ(RowLine(rows.at("s5-t2-c0.3-k0-p500-f2")), RowLine(failed));
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (!c.refused.empty())
            expected.push_back(d.Path("rows/" + c.name + ".csv") + ":" + c.refused + ": refused, not in results.csv");
    // The refusals are expected in the order of the file names. The FIFO's name sorts after the
    // four refused cases, hence the offset 4; another refused case in the table may need a
    // different one.
    expected.insert(expected.begin() + 4,
                    d.Path("rows/s6-t2-c0.3-k1-p500-f2.csv") + ":1:1: not a regular file: refused, not in results.csv");
    EXPECT_EQ(refused, expected);
    EXPECT_TRUE(ReadRow(p, d.path(), own.training).has_value());
    // A file with this training's name does exist, but it holds the row of a size 5 net. Reading a
    // single row applies the same check as the scan.
    EXPECT_FALSE(ReadRow(p, d.path(), Training{6, 2, "0.3", 0, 500, 1}).has_value());
}

TEST(SweepRows, TheBestHasFewerWrongValidationAnswersThenASmallerAverageThenTheSimplerNet) {
    // Mind the order of the parameters: time comes before size here, while Training takes size
    // first. The defaults let each check below state only what it varies.
    const auto row = [](const char* wrong, const char* average, int time = 2, int size = 7, const char* c = "1",
                        long polls = 100, const char* status = "ok") {
        Row r;
        r.training = Training{size, time, c, 0, polls, 0};
        r.validWrong = wrong;
        r.validAverage = average;
        r.status = status;
        return r;
    };
    // As text "10" would sort before "2". The averages favour the other row, so this also shows
    // that wrong answers are decided before averages.
    EXPECT_TRUE(Better(row("2", "0.9"), row("10", "0.1")));  // wrong answers compared as numbers
    EXPECT_TRUE(Better(row("2", "0.1000000"), row("2", "0.2000000")));
    // Equal rows are not better than each other; an ordering used for sorting or for finding the
    // best has to be strict in this way.
    EXPECT_FALSE(Better(row("2", "0.2"), row("2", "0.2")));
    EXPECT_TRUE(Better(row("2", "0.2", 2, 40), row("2", "0.2", 3, 7)));                    // smaller Time first
    EXPECT_TRUE(Better(row("2", "0.2", 2, 7), row("2", "0.2", 2, 8)));                     // then smaller Size
    EXPECT_TRUE(Better(row("2", "0.2", 2, 7, "3"), row("2", "0.2", 2, 7, "1")));           // then larger characteristic
    EXPECT_TRUE(Better(row("2", "0.2", 2, 7, "1", 10), row("2", "0.2", 2, 7, "1", 100)));  // then shorter
    // Even a poor result ranks above a failed training, whose numbers are empty. The next line
    // checks the reverse, so that the two cannot both claim to be better.
    EXPECT_TRUE(Better(row("50", "9"), row("", "", 2, 7, "1", 100, "training failed: Out of Memory")));
    EXPECT_FALSE(Better(row("", "", 2, 7, "1", 100, "training failed: Out of Memory"), row("50", "9")));
}

// The folds: each example in one, each class dealt evenly over them (the
// next class where the last one ended), the same for the same seed.
TEST(SweepFolds, AreStratifiedEvenAndTheSameForTheSameSeed) {
    std::vector<bool> blue;
    for (int i = 0; i < 23; ++i) blue.push_back(i % 3 == 0);  // 8 Blue, 15 Red
    for (int k : {2, 3, 5}) {
        const std::vector<int> f = FoldsOf(blue, k, 1);
        ASSERT_EQ(f.size(), blue.size());
        // Folds count from 1, so the element at index 0 stays unused; this is why the searches for
        // the smallest and largest start at begin() + 1.
        std::vector<int> red(size_t(k) + 1), of(size_t(k) + 1);
        for (size_t i = 0; i < f.size(); ++i) {
            // These two checks stop the test before a fold number out of range is used as an
            // index.
            ASSERT_GE(f[i], 1);
            ASSERT_LE(f[i], k);
            ++of[size_t(f[i])];
            red[size_t(f[i])] += !blue[i];
        }
        const auto [rlo, rhi] = std::minmax_element(red.begin() + 1, red.end());
        const auto [lo, hi] = std::minmax_element(of.begin() + 1, of.end());
        EXPECT_LE(*rhi - *rlo, 1) << k << " folds: Red spread evenly";
        EXPECT_LE(*hi - *lo, 1) << k << " folds: the folds' sizes";
        EXPECT_EQ(FoldsOf(blue, k, 1), f);
        // Holds for this pair of seeds and this book. It shows that the seed has an effect, not
        // that two seeds can never deal alike.
        EXPECT_NE(FoldsOf(blue, k, 2), f) << "another seed, other folds";
    }
}

// A fold's two books hold the book's examples between them, each once, in
// the book's order, with their entries and classes.
TEST(SweepFolds, TheTwoBooksOfAFoldHoldTheBookBetweenThem) {
    TempDir d;
    // The book has two parts, of six and two examples, so the split is also checked across the
    // boundary between parts.
    d.Write("b.pbl",
            "3 3\n0.1 0.2 1\nR\n0.3 0.4 1\nL\n0.5 0.2 1\nR\n0.3 0.7 1\nL\n0.1 0.9 1\nR\n0.6 0.4 1\nL\n"
            "\n1 1\n-1 -0.5 1\nR\n0.25 0.75 1\nL\n");
    vesk::Book book;
    ASSERT_TRUE(vesk::GetProblBook(book, d.Path("b.pbl"), 3).empty());
    const std::vector<vesk::ExampleValues> all = ExamplesOf(book);
    ASSERT_EQ(all.size(), 8u);
    std::vector<int> seen(all.size(), 0);
    for (int fold = 1; fold <= 2; ++fold) {
        vesk::Book train, valid;
        // Both rounds use the same seed, 9, and so the same deal of the examples. With a seed per
        // round the two validation books would not complement each other and the count in seen
        // would fail.
        ASSERT_FALSE(FoldBooks(book, 2, 9, fold, train, valid));
        const std::vector<vesk::ExampleValues> t = ExamplesOf(train), v = ExamplesOf(valid);
        EXPECT_EQ(t.size() + v.size(), all.size());
        EXPECT_EQ(v.size(), 4u);
        // Merged in the book's order they give the book.
        size_t i = 0, j = 0;
        for (size_t k = 0; k < all.size(); ++k) {
            // No two examples of this book have the same entries, so comparing entries is enough
            // to tell which of the two books holds the next one. Repeating an example in the text
            // above would make this ambiguous.
            const bool inValid = j < v.size() && v[j].Ex == all[k].Ex;
            const vesk::ExampleValues& e = inValid ? v[j++] : t[i++];
            EXPECT_EQ(e.Ex, all[k].Ex) << "example " << k + 1;
            EXPECT_EQ(e.ExType, all[k].ExType);
            seen[k] += inValid;
        }
    }
    EXPECT_EQ(seen, std::vector<int>(all.size(), 1)) << "each example validated once";
}

// The choice among configurations: the fewest mean validation wrong
// answers, then the smallest mean average error, then the simpler net;
// none while trainings have no row, and a failed configuration not ranked.
TEST(SweepChoice, FollowsTheStatedOrderOverCompleteConfigurations) {
    Plan p = SmallPlan();
    p.folds = 2;
    p.trainings.clear();
    struct Valid {
        int wrong;
        const char* average;
    };
    struct Net {
        int size, time;
        const char* c;
        Valid valid[2][2];  // [start][fold]
    };
    // Each step of the order removes a net: the mean of wrong answers drops size 7 despite its
    // tiny average error, the mean average drops size 6, the smaller Time drops 5,3, and the
    // characteristic decides between the last two.
    const Net nets[] = {
        {5, 3, "1", {{{1, "0.1"}, {1, "0.1"}}, {{0, "0.1"}, {2, "0.1"}}}},      // mean 1, average 0.1
        {6, 2, "1", {{{1, "0.3"}, {1, "0.1"}}, {{1, "0.1"}, {1, "0.1"}}}},      // mean 1, average 0.15
        {5, 2, "1", {{{1, "0.1"}, {1, "0.1"}}, {{1, "0.1"}, {1, "0.1"}}}},      // as 5,3 but simpler
        {5, 2, "3", {{{1, "0.1"}, {1, "0.1"}}, {{1, "0.1"}, {1, "0.1"}}}},      // larger characteristic: the choice
        {7, 2, "1", {{{2, "0.01"}, {0, "0.01"}}, {{2, "0.01"}, {2, "0.01"}}}},  // mean 1.5
    };
    Rows rows;
    for (const Net& n : nets)
        for (int k = 0; k < 2; ++k) {
            // The plan lists each training once with fold 0, while the rows are stored per fold
            // under names ending in -f1 or -f2. Five nets, two starts and two folds give twenty
            // rows.
            p.trainings.push_back(Training{n.size, n.time, n.c, k, 100, 0});
            for (int f = 0; f < 2; ++f) {
                Row r;
                r.training = Training{n.size, n.time, n.c, k, 100, f + 1};
                r.validWrong = std::to_string(n.valid[k][f].wrong);
                r.validAverage = n.valid[k][f].average;
                r.trainWrong = std::to_string(0);
                r.trainAverage = std::string("0.05");
                r.status = StatusOk;
                rows[r.training.Name()] = r;
            }
        }
    std::vector<Summary> s = Summarise(p, rows);
    ASSERT_EQ(s.size(), 5u);
    Choice c = Choose(s);
    ASSERT_NE(c.chosen, nullptr);
    EXPECT_EQ(ConfigText(c.chosen->config), "Size 5, Time 2, Characteristic 3, 100 polls");
    // The start and fold columns are empty because a summary covers all of them.
    EXPECT_EQ(RowLine(c.chosen->AsRow()),
              "summary,5,2,3,,100,,0.0000,0.0500000,1.0000,0.1000000,0.0000,0.0000000,,,,ok\n");
    const Summary& first = *std::find_if(s.begin(), s.end(), [](const Summary& x) { return x.config.time == 3; });
    // The wrong answers are 1, 1, 0 and 2 with mean 1. Their squared distances add up to 2;
    // divided by 3, one less than the count, the root is 0.8165. The spread is thus taken over all
    // four rows, not over the means of the starts, which are both 1.
    EXPECT_EQ(RowLine(first.AsRow()), "summary,5,3,1,,100,,0.0000,0.0500000,1.0000,0.1000000,0.8165,0.0000000,,,,ok\n");
    const std::vector<Training> whole = WholeBookTrainings(*c.chosen, 2);
    ASSERT_EQ(whole.size(), 2u);
    // The trainings on the whole book keep the chosen settings and differ in their start; without
    // a fold the name has no -f part.
    EXPECT_EQ(whole[1].Name(), "s5-t2-c3-k1-p100");

    // A training that failed: its configuration is not ranked, the next is chosen.
    rows["s5-t2-c3-k1-p100-f2"].status = "training failed: Out of Memory";
    s = Summarise(p, rows);
    c = Choose(s);
    ASSERT_NE(c.chosen, nullptr);
    // One failed row out of four is enough to take the configuration out of the ranking. The
    // runner-up differs from it only in the characteristic.
    EXPECT_EQ(ConfigText(c.chosen->config), "Size 5, Time 2, Characteristic 1, 100 polls");
    EXPECT_EQ(c.failed, 1u);
    // A training without a row: the choice waits.
    rows.erase("s7-t2-c1-k1-p100-f1");
    c = Choose(Summarise(p, rows));
    // The missing row belongs to the net that ranked last, but its result could still matter: with
    // 0 wrong answers instead of 2 the mean would fall from 1.5 to 1, and a small average error
    // would then win.
    EXPECT_EQ(c.chosen, nullptr);
    EXPECT_EQ(c.waiting, 1u);
}

}  // namespace
