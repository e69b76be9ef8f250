// booktool plot in this process: the log read as Teacher writes it, the
// picture of one log and of several, the x axis, the error 0 on a
// logarithmic axis, the refusals that write nothing, and a drawing that
// fails without taking booktool with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/booktool/booktool_fixture.h"
#include "tests/booktool/train_logs.h"
#include "tools/booktool/plot/curve_draw.h"
#include "tools/booktool/plot/curve_frame.h"
#include "tools/booktool/plot/train_log.h"

namespace {

using booktool::CurveBox;
using booktool::CurveColour;
using booktooltest::Booktool;
using booktooltest::CountNear;
using booktooltest::HandLog;
using booktooltest::LogHeader;
using booktooltest::LongLog;
using booktooltest::Names;
using booktooltest::ReadRgbPng;
using booktooltest::RgbPicture;
using booktooltest::TempDir;

// Pixels of the n-th log's colour inside the plot box.
size_t InBox(const RgbPicture& p, size_t n) {
    // Starting one pixel inside the left and top edges and stopping before the right and bottom
    // ones leaves the box's own frame out of the count.
    return CountNear(p, CurveColour(n), CurveBox.left + 1, CurveBox.top + 1, CurveBox.right, CurveBox.bottom);
}

// The columns of the box holding the n-th log's colour in the rows y0 <= y < y1.
std::vector<int> ColumnsIn(const RgbPicture& p, size_t n, unsigned y0, unsigned y1) {
    std::vector<int> v;
    // Each column is counted as a strip one pixel wide, from x up to but not including x + 1, so
    // the result lists the columns in rising order.
    for (int x = CurveBox.left + 1; x < CurveBox.right; ++x)
        if (CountNear(p, CurveColour(n), unsigned(x), y0, unsigned(x) + 1, y1) > 0) v.push_back(x);
    return v;
}

TEST(TrainLogReader, ReadsWalksCommandsAndRunsAppendedToTheLog) {
    TempDir dir;
    const std::string header = std::string(LogHeader) + "\n";
    // The header row comes a second time in the middle of the file, which is how a second run
    // appended to the same log begins. A walk's row leaves its last field, the event, empty; a
    // command's row fills only seconds, count and event.
    dir.Write("t.csv", header + "0.5,12,G,96.5,10,4,4.5,3.5,0,0,\n0.75,24,H,1.5e-3,2,,,,0,0,\n1,24,,,,,,,,,save\n" +
                           header + "0.25,36,G,0,0,0,0,0,0,0,\n0.5,36,,,,,,,,,quit\n");
    booktool::TrainLog log;
    booktool::Failure f;
    ASSERT_TRUE(booktool::ReadTrainLog(dir.Path("t.csv"), log, f)) << f.Text();
    ASSERT_EQ(log.walks.size(), 3u);
    ASSERT_EQ(log.events.size(), 2u);
    const booktool::LogWalk& h = log.walks[1];
    EXPECT_EQ(h.seconds, 0.75);
    EXPECT_EQ(h.count, 24);
    EXPECT_FALSE(h.gradient);
    EXPECT_EQ(h.error, 1.5e-3);
    EXPECT_EQ(h.wrong, 2);
    EXPECT_EQ(log.events[0].text, "save");
    // The second run's seconds go on from the last row of the first.
    EXPECT_EQ(log.walks[2].run, 1);
    // The first run's last row is the save at second 1, so 0.25 becomes 1.25 and the quit at 0.5
    // becomes 1.5. Going on from the last walk, at 0.75, would give 1 instead.
    EXPECT_EQ(log.walks[2].seconds, 1.25);
    EXPECT_EQ(log.walks[2].error, 0);
    EXPECT_EQ(log.events[1].run, 1);
    EXPECT_EQ(log.events[1].seconds, 1.5);
}

TEST(CommandLabels, NamesThatWouldOverlapAreJoined) {
    using booktool::CommandMark;
    // A mark is a place along the axis, the number of its log and the command. The first two lie
    // 0.001 apart and come from different logs, the next five lie between 0.5 and 0.502 and come
    // from log 0, and the last stands alone: three groups.
    const std::vector<CommandMark> marks = {{0.10, 0, "save"},     {0.101, 1, "quit"},   {0.5, 0, "save"},
                                            {0.5005, 0, "save"},   {0.5008, 0, "save"},  {0.5009, 0, "bump 0.5"},
                                            {0.502, 0, "holes 2"}, {0.9, 1, "page mode"}};
    // Marks closer than 0.01 share a label, and no label may be longer than 16 characters.
    const std::vector<booktool::CommandLabel> labels = booktool::CommandLabels(marks, 0.01, 16);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "save, quit");
    // A joined label stands where its first mark stands.
    EXPECT_EQ(labels[0].at, 0.10);
    EXPECT_FALSE(labels[0].oneLog) << "of two logs";
    // Equal neighbours are counted, so the full text would be "save x3, bump 0.5, holes 2". Its
    // first 13 characters and the three dots make up the 16 allowed.
    EXPECT_EQ(labels[1].text, "save x3, bump...") << "cut to 16 characters";
    EXPECT_TRUE(labels[1].oneLog);
    EXPECT_EQ(labels[1].log, 0u);
    EXPECT_EQ(labels[2].text, "page mode");
    EXPECT_EQ(labels[2].log, 1u);
}

class Plot : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the lists of names checked below hold only what
    // that test wrote.
    TempDir dir;
};

TEST_F(Plot, ALogGivesAPictureOfItsCurve) {
    dir.Write("run.csv", HandLog);
    const auto r = Booktool(dir.path(), {"plot", "run.csv", "-o", "curve.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The whole of standard output is compared, so a change of wording or of a count in the
    // summary fails here. The error and the wrong answers are given as first and last value.
    EXPECT_EQ(r.out,
              "booktool plot: curve.png, 800 x 500, x = walks, from 1 log\n"
              "  run.csv: 12 gradient walks, 5 trials, 9 commands; error 96.5 to 2.875, wrong answers 10 to 1\n");
    // Nothing but the log and the picture may stand in the directory, so a temporary file left
    // behind would show.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"curve.png", "run.csv"}));
    const RgbPicture p = ReadRgbPng(dir.Path("curve.png"));
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.rgbFile);
    EXPECT_EQ(p.width, 800u);
    EXPECT_EQ(p.height, 500u);
    EXPECT_GT(booktooltest::Colours(p), 100u) << "axes, text, grid, curves and their smoothed edges";
    EXPECT_GT(InBox(p, 0), 300u) << "the curve in its colour";
    EXPECT_EQ(InBox(p, 1), 0u) << "no second curve";
    // The error falls: the curve begins in the upper half of the box and
    // ends in the lower.
    const unsigned middle = (CurveBox.top + CurveBox.bottom) / 2;
    // Picture rows count downwards from the top, so a large error has a small row number. The
    // first 20 columns are searched above the middle and the last 20 below it.
    EXPECT_GT(CountNear(p, CurveColour(0), CurveBox.left, CurveBox.top, CurveBox.left + 20, middle), 0u);
    EXPECT_GT(CountNear(p, CurveColour(0), CurveBox.right - 20, middle, CurveBox.right, CurveBox.bottom), 0u);
}

TEST_F(Plot, ALongRunDownToErrorZeroEndsOnTheBottomEdge) {
    dir.Write("long.csv", LongLog(3000));
    booktool::TrainLog log;
    booktool::Failure f;
    ASSERT_TRUE(booktool::ReadTrainLog(dir.Path("long.csv"), log, f)) << f.Text();
    // There are three trials between each gradient walk and the next: 3 * 2999 = 8997, the number
    // the summary further down must give.
    ASSERT_EQ(log.walks.size(), 3000u + 3 * 2999);
    double least = HUGE_VAL, most = 0;
    // Walks with error 0 are passed over, because they have no logarithm; least is the smallest
    // error that can stand on the axis by its own value.
    for (const booktool::LogWalk& w : log.walks)
        if (w.gradient && w.error > 0) least = std::min(least, w.error), most = std::max(most, w.error);
    ASSERT_LT(least, 1e-12);
    const booktool::ErrorAxis axis = booktool::ErrorAxisOf({log});
    EXPECT_TRUE(axis.zero);
    // For a least error of 3e-13 the logarithm is about -12.5, which floors to -13, and one decade
    // more gives -14. Without that decade, 0 could not be told from the smallest real errors.
    EXPECT_EQ(axis.lo, int(std::floor(std::log10(least))) - 1) << "0 stands a decade below the least error";
    EXPECT_EQ(axis.hi, int(std::ceil(std::log10(most))));

    const auto r = Booktool(dir.path(), {"plot", "long.csv", "-o", "long.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("long.csv: 3000 gradient walks, 8997 trials, 10 commands; error 1000 to 0, wrong answers "
                         "40 to 0"),
              std::string::npos)
        << r.out;
    const RgbPicture p = ReadRgbPng(dir.Path("long.png"));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.width, 800u);
    // The last walk, error 0, on the bottom edge at the right end of the
    // run (the x axis has a margin of 1 % on each side).
    const unsigned end = CurveBox.right - (CurveBox.right - CurveBox.left) / 102;
    // The window reaches 8 pixels to each side of that end and 2 rows below the box's edge, since
    // a line drawn on the edge itself can spread over it.
    EXPECT_GT(CountNear(p, CurveColour(0), end - 8, CurveBox.bottom - 8, end + 8, CurveBox.bottom + 2), 10u);
    // Before it, the curve falls through the whole box: from the top decade
    // at the left to the decade above the edge at the right.
    EXPECT_GT(CountNear(p, CurveColour(0), CurveBox.left, CurveBox.top, CurveBox.left + 30, CurveBox.top + 40), 0u);
}

TEST_F(Plot, SeveralLogsGiveOneCurveEachInItsOwnColour) {
    // The three logs differ in length, so they must share one x axis and one error axis and still
    // each show its curve.
    dir.Write("a.csv", HandLog);
    dir.Write("b.csv", LongLog(500));
    dir.Write("c.csv", LongLog(200, false));
    const auto r = Booktool(dir.path(), {"plot", "a.csv", "b.csv", "c.csv", "-o", "all.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The line end and two blanks tie each name to the start of a line of the summary, so a name
    // elsewhere does not count.
    for (const char* name : {"\n  a.csv: 12 gradient", "\n  b.csv: 500 gradient", "\n  c.csv: 200 gradient"})
        EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
    const RgbPicture p = ReadRgbPng(dir.Path("all.png"));
    ASSERT_TRUE(p.ok);
    for (size_t n = 0; n < 3; ++n) EXPECT_GT(InBox(p, n), 80u) << "log " << n;
    // The fourth colour must be missing, as only three logs were given.
    EXPECT_EQ(InBox(p, 3), 0u);
    // InBox tells the curves apart by colour alone, so the counts above mean something only if the
    // colours differ. The loops compare all pairs among the first four, including the one that
    // must be absent.
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = a + 1; b < 4; ++b) EXPECT_NE(CurveColour(a), CurveColour(b));
}

TEST_F(Plot, TheXAxisIsTheCountOrTheSeconds) {
    // The error steps down half way through the walks, which take 90
    // seconds for the first half and 10 for the second.
    std::string log = std::string(LogHeader) + "\n";
    for (int i = 0; i < 100; ++i) {
        char row[128];
        // Walk 49 falls at 88.2 seconds, walk 50 at 90 and walk 99 at 99.8. The drop in error
        // between walks 49 and 50 is therefore half way along by walks but nine tenths along by
        // seconds.
        const double seconds = i < 50 ? i * 90.0 / 50 : 90 + (i - 50) * 10.0 / 50;
        // The count grows by 10 with each walk, from 10 to 1000, so an axis by count puts the step
        // in the same place as one by walks.
        std::snprintf(row, sizeof row, "%.2f,%d,G,%g,%d,,,,0,0,\n", seconds, 10 * (i + 1), i < 50 ? 1e3 : 1e-3,
                      i < 50 ? 9 : 0);
        log += row;
    }
    dir.Write("step.csv", log);
    const unsigned width = CurveBox.right - CurveBox.left;
    struct Case {
        std::vector<std::string> x;
        double at;  // where the step stands, as a share of the box's width
    } cases[] = {{{}, 0.5}, {{"--x", "walks"}, 0.5}, {{"--x", "count"}, 0.5}, {{"--x", "seconds"}, 0.9}};
    for (const Case& c : cases) {
        // Each case draws to the same name, so from the second on the picture of the case before
        // stands there and --force is needed.
        std::vector<std::string> args = {"plot", "step.csv", "-o", "step.png", "--force"};
        args.insert(args.end(), c.x.begin(), c.x.end());
        const auto r = Booktool(dir.path(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        const RgbPicture p = ReadRgbPng(dir.Path("step.png"));
        ASSERT_TRUE(p.ok);
        // The step is the one part of the curve that crosses the middle of
        // the box (10^0 between 10^-3 and 10^3).
        const unsigned middle = (CurveBox.top + CurveBox.bottom) / 2;
        // Five rows around the middle are searched. The two level parts of the curve lie three
        // decades above and below it, so only the step can put the colour there.
        const std::vector<int> xs = ColumnsIn(p, 0, middle - 2, middle + 3);
        ASSERT_FALSE(xs.empty());
        // The step joins two neighbouring walks, so it must be nearly upright; a wide spread would
        // mean that something else crosses the middle.
        EXPECT_LE(xs.back() - xs.front(), 8);
        // The tolerance of 3 % of the width takes in the margins at the ends and the step's own
        // width. By seconds the place is about (1 + 90) / 101.8 = 0.894, not exactly 0.9.
        EXPECT_NEAR(double(xs.front() - CurveBox.left) / width, c.at, 0.03) << (c.x.empty() ? "default" : c.x[1]);
    }
}

TEST_F(Plot, TheLegendStandsInTheCornerTheCurvesLeaveFree) {
    // A falling run leaves the top right free, a rising one the top left.
    struct Case {
        bool rising;
        bool legendLeft;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        std::string log = std::string(LogHeader) + "\n";
        for (int i = 0; i < 200; ++i) {
            // u goes from 0 to 1 in a rising run and from 1 to 0 in a falling one. The error
            // 10^(6u - 3) then covers 0.001 to 1000 evenly on a logarithmic axis, and the wrong
            // answers go from 0 to 40 beside it.
            const double u = (c.rising ? i : 199 - i) / 199.0;
            char row[128];
            // Seventeen significant digits are enough for a double to be read back as the same
            // value.
            std::snprintf(row, sizeof row, "%d,%d,G,%.17g,%d,,,,0,0,\n", i, 10 * i, std::pow(10.0, 6 * u - 3),
                          int(40 * u));
            log += row;
        }
        dir.Write("run.csv", log);
        const auto r = Booktool(dir.path(), {"plot", "run.csv", "-o", "run.png", "--force"});
        ASSERT_EQ(r.status, 0) << r.err;
        const RgbPicture p = ReadRgbPng(dir.Path("run.png"));
        ASSERT_TRUE(p.ok);
        // The legend's black frame and text, away from the box's edges and
        // their ticks.
        const unsigned top = CurveBox.top + 12, bottom = CurveBox.top + 45;
        const size_t left = CountNear(p, 0x000000, CurveBox.left + 12, top, CurveBox.left + 150, bottom);
        const size_t right = CountNear(p, 0x000000, CurveBox.right - 150, top, CurveBox.right - 12, bottom);
        EXPECT_GT(c.legendLeft ? left : right, 20u) << (c.rising ? "rising" : "falling");
        // The other corner must hold no black pixel at all, so a legend in the wrong corner or one
        // stretched across the box fails.
        EXPECT_EQ(c.legendLeft ? right : left, 0u) << (c.rising ? "rising" : "falling");
    }
}

TEST_F(Plot, RefusesWhatIsNoTrainingLogAndWritesNothing) {
    const std::string header = std::string(LogHeader) + "\n";
    const std::string walk = "0.5,12,G,96.5,10,4,4.5,3.5,0,0,\n";
    struct Case {
        // The second number in a message counts fields, not characters: "1.2.3" is the fourth
        // field of its row, hence 3:4. For the row with 5 of 11 fields it is 6, the first field
        // missing. That row ends with a line end and no header follows, so it counts as a fault
        // and not as a torn row.
        std::string log, message;  // message: the whole first line of standard error
    } cases[] = {
        {"", "log.csv:1:1: the log is empty; a training log begins with the row " + header},
        {header, "log.csv:2:1: the log holds no rows after its header row: no walk was logged\n"},
        {header + "0.5,12,,,,,,,,,save\n0.5,12,H,3,1,,,,0,0,\n",
         "log.csv:4:1: the log holds no gradient walk (walk G): there is no error to draw\n"},
        {"seconds,count,walk,wrong,event\n0,1,G,1,\n",
         "log.csv:1:1: no column \"error\" in the header row; a training log begins with the row " + header},
        {"0.5,12,G,96.5,10,4,4.5,3.5,0,0,\n",
         "log.csv:1:1: no column \"seconds\" in the header row; a training log begins with the row " + header},
        {header + walk + "1,24,X,3,1,,,,0,0,\n",
         "log.csv:3:3: walk: \"X\" is no walk; expected G (a walk with gradient) or H (a line-search trial), or an "
         "event\n"},
        {header + "1,24,,3,1,,,,0,0,\n",
         "log.csv:2:3: walk: \"\" is no walk; expected G (a walk with gradient) or H (a line-search trial), or an "
         "event\n"},
        {header + walk + "1,24,G,1.2.3,1,,,,0,0,\n", "log.csv:3:4: error: \"1.2.3\" is not a number\n"},
        {header + walk + "1,24,G,-3,1,,,,0,0,\n", "log.csv:3:4: error: \"-3\" is negative; expected 0 or more\n"},
        {header + walk + "1,24,H,inf,1,,,,0,0,\n", "log.csv:3:4: error: \"inf\" is not a number\n"},
        {header + walk + "soon,24,G,3,1,,,,0,0,\n", "log.csv:3:1: seconds: \"soon\" is not a number\n"},
        {header + walk + "1,24.5,G,3,1,,,,0,0,\n", "log.csv:3:2: count: \"24.5\" is not a whole number\n"},
        {header + walk + "1,24,G,3,,,,,0,0,\n", "log.csv:3:5: wrong: \"\" is not a number\n"},
        {header + walk + "1,,,,,,,,,,save\n", "log.csv:3:2: count: \"\" is not a number\n"},
        {header + walk + "1,24,G,3,1\n", "log.csv:3:6: 5 fields; expected 11, as many as the header row has\n"},
        {header + walk + "1,24,G,\"3,1\n",
         "log.csv:3:4: a quote out of place: a quoted field must be closed by a "
         "quote that is followed by the delimiter or the end of the line\n"},
    };
    for (const Case& c : cases) {
        TempDir d;
        d.Write("log.csv", c.log);
        d.Write("good.csv", HandLog);
        // A fault in the second log refuses the first as well.
        const auto r = Booktool(d.path(), {"plot", "good.csv", "log.csv", "-o", "c.png"});
        EXPECT_EQ(r.status, 1) << c.log;
        EXPECT_EQ(r.err, c.message) << c.log;
        EXPECT_EQ(r.out, "");
        // Only the two logs may remain, so the sound first log must not have led to a picture
        // before the second was read.
        EXPECT_EQ(Names(d.path()), (std::vector<std::string>{"good.csv", "log.csv"})) << c.log;
    }
    const auto missing = Booktool(dir.path(), {"plot", "none.csv", "-o", "c.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "none.csv:1:1: the file cannot be opened for reading\n");
}

TEST_F(Plot, DrawsALogWithATornRowAndNamesTheRow) {
    // Rows cut short by a full disk or a crash: the file's last line without
    // a line end, a run's last row shorter than the header row that follows,
    // and a row that an older Teacher glued the next run's header to.
    const std::string header = std::string(LogHeader), walk = "0.5,12,G,96.5,10,4,4.5,3.5,0,0,\n";
    // This is an appended run: its header row and one gradient walk. A log ending in it must count
    // two walks, and one without it just the first.
    const std::string next = header + "\n0.25,36,G,1.5,2,,,,0,0,\n";
    const std::string one = "1 gradient walk, 0 trials, 0 commands; error 96.5 to 96.5, wrong answers 10 to 10\n";
    const std::string two = "2 gradient walks, 0 trials, 0 commands; error 96.5 to 1.5, wrong answers 10 to 2\n";
    // Three of the rows without a line end are dropped for that alone: "1,24,G,3,1,,,,0,0," and
    // the one ending in "page mo" have all 11 fields, but nothing shows whether the last was
    // finished. In the last case the header is glued to "1,24,G,3" and must still be found, or the
    // second run would be lost.
    struct Case {
        std::string log, summary;
    } cases[] = {
        {header + "\n" + walk + "1,24,G,3", one},
        {header + "\n" + walk + "1,24,G,3,1,,,,0,0,", one},
        {header + "\n" + walk + "1,24,,,,,,,,,page mo", one},
        {header + "\n" + walk + "seconds,cou", one},
        {header + "\n" + walk + "1,24,G,3\n" + next, two},
        {header + "\n" + walk + "1,24,G,3" + next, two},
    };
    for (const Case& c : cases) {
        TempDir d;
        d.Write("log.csv", c.log);
        const auto r = Booktool(d.path(), {"plot", "log.csv", "-o", "c.png"});
        EXPECT_EQ(r.status, 0) << c.log;
        // In each case the torn row is the third line: the header and one whole walk come before
        // it.
        EXPECT_EQ(r.err, "log.csv:3: warning: a torn row, cut short while it was written, is left out\n") << c.log;
        EXPECT_NE(r.out.find("\n  log.csv: " + c.summary), std::string::npos) << c.log << "\n" << r.out;
        EXPECT_EQ(Names(d.path()), (std::vector<std::string>{"c.png", "log.csv"})) << c.log;
        EXPECT_TRUE(ReadRgbPng(d.Path("c.png")).ok) << c.log;
    }
}

TEST_F(Plot, AnOutputThatCannotBeWrittenIsReportedAndNothingIsLeft) {
    dir.Write("run.csv", HandLog);
    // The first two have no directory to write in, the second because run.csv is a file. The next
    // two name the log itself, once by another spelling and with --force, which does not lift the
    // rule. The last two fail on the command's options.
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the start of standard error
    } cases[] = {
        {{"-o", "no/such/dir/c.png"}, "booktool plot: cannot create a file beside no/such/dir/c.png: "},
        {{"-o", "run.csv/c.png"}, "booktool plot: cannot create a file beside run.csv/c.png: "},
        {{"-o", "run.csv"},
         "booktool plot: run.csv is a log (run.csv), an input of this command; it is never written "
         "over: give the output another name\n"},
        {{"-o", "./run.csv", "--force"}, "booktool plot: ./run.csv is a log (run.csv), an input of this command"},
        {{"-o", "c.png", "--x", "passes"}, "booktool: --x: passes not in {walks,count,seconds}"},
        {{}, "booktool: --output is required"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"plot", "run.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Booktool(dir.path(), args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"run.csv"}) << c.message;
        // The log's contents are compared as well as its name, since a file written over would
        // still be in the list.
        EXPECT_EQ(booktooltest::Text(dir.Path("run.csv")), HandLog);
    }
}

TEST_F(Plot, ADrawingThatFailsIsAMessageAndWritesNothing) {
    // PLplot finds no drivers and ends its process: booktool reports it.
    dir.Write("run.csv", HandLog);
    TempDir empty;
    // The drawing's process gets this variable with the rest of the environment, so PLplot looks
    // for its drivers in a directory that has none.
    setenv("PLPLOT_DRV_DIR", empty.path().c_str(), 1);
    const auto r = Booktool(dir.path(), {"plot", "run.csv", "-o", "c.png"});
    // The variable belongs to the whole test program, so it is removed before the checks;
    // otherwise later drawings would fail too.
    unsetenv("PLPLOT_DRV_DIR");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("booktool plot: the drawing failed: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("PLPLOT_DRV_DIR"), std::string::npos) << "PLplot's own words: " << r.err;
    // The first line end must be the last character, so what PLplot says over several lines has to
    // arrive joined into one.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"run.csv"});
}

}  // namespace
