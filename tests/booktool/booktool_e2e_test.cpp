// booktool built, beside the built Teacher and Mapsmith: check refuses
// what Teacher refuses, score gives Teacher's totals row and plot after one
// walk, the examples import as committed, train headless and score on
// their test books; plot draws without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/booktool/tool_process.h"
#include "tests/booktool/train_logs.h"
#include "tests/generator/e2e_support.h"
#include "tests/pc/png_read.h"
#include "tests/support/bad_task_files.h"
#include "tools/booktool/plot/curve_draw.h"

namespace {

using e2e::Frame;
using e2e::TempDir;

// The committed example tasks, read in place or copied from here. The tools run in temporary
// directories, and Teacher saves over the map it trains, so a test that trains must work on a
// copy.
const std::string Examples = EXAMPLES_DIR;

using booktooltest::ToolRun;

std::string Text(const std::string& path) {
    const e2e::Bytes b = e2e::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// Runs the built booktool in cwd; its output goes through files in scratch.
ToolRun RunBooktool(const std::string& cwd, const std::string& scratch, const std::vector<std::string>& args) {
    // The program's own path has to stand first in argv; the arguments follow it.
    std::vector<std::string> argv = {BOOKTOOL_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return booktooltest::RunTool(argv, cwd, scratch);
}

void Copy(const std::string& from, const std::string& to) { e2e::WriteBytes(to, e2e::ReadBytes(from)); }

bool AnyFrameHas(const std::vector<Frame>& frames, const std::string& text) {
    for (const Frame& f : frames)
        if (f.Has(text)) return true;
    return false;
}

// A line of text that begins with start.
std::string Line(const std::string& text, const std::string& start) {
    // The search takes the first occurrence of start anywhere in text, so start must be words that
    // do not turn up earlier. A line without a newline at its end runs to the end of text, as
    // substr cuts the huge length short. A missing line gives a text that shows in the failed
    // expectation what was looked for.
    const size_t a = text.find(start);
    if (a == std::string::npos) return "<no line " + start + ">";
    return text.substr(a, text.find('\n', a) - a);
}

// The label "wrong answers: " is 15 characters long, so the number begins at offset 15. atoi skips
// blanks before it and stops at whatever follows the digits.
int WrongAnswers(const std::string& out) { return std::atoi(Line(out, "wrong answers: ").c_str() + 15); }

// A screen-log row's cells from column 13 on, trailing blanks dropped: the
// totals row as score prints it.
std::string Totals(const std::string& row) {
    std::string s;
    size_t cell = 0;
    // The row is UTF-8, so bytes and screen columns differ: i moves by bytes, cell by characters.
    // The first byte of a character gives its length; a character starting with 0xE2 moves i by 3
    // and cell by 1. Columns 13 to 77 are kept whole, which byte offsets alone could not do once a
    // frame character stands before them.
    for (size_t i = 0; i < row.size(); ++cell) {
        const auto c = uint8_t(row[i]);
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (cell >= 13 && cell < 78) s += row.substr(i, len);
        i += len;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class BooktoolRun : public ::testing::Test {
protected:
    // Relative names in args are looked up in work. The captured output goes to scratch, so a
    // listing of work shows just what the tools themselves left there.
    ToolRun Tool(const std::vector<std::string>& args) { return RunBooktool(work.path(), scratch.path(), args); }
    e2e::RunResult Teacher(const std::string& script) {
        return e2e::Run(TEACHER_BIN, work.path(), script, scratch.path());
    }
    // The example's map, pattern file and training book, alone in the work
    // directory: Enter picks each in its chooser.
    void TakeExample(const std::string& name) {
        // A test may call this once for each example in the same work directory. A map or book
        // left from the last one would stand in the chooser too, and Enter could pick the wrong
        // file.
        for (const std::string& old : e2e::Names(work.path())) std::remove((work / old).c_str());
        for (const char* ext : {".map", ".ptn", ".pbl"})
            Copy(Examples + "/" + name + "/" + name + ext, work / (name + ext));
    }
    // The test book has the same file name as the training book, so it is scored by its full path;
    // copied into work it would replace the training book.
    std::string TestBook(const std::string& name) { return Examples + "/" + name + "/test/" + name + ".pbl"; }

    TempDir work, scratch;
};

// Each bad file goes through both programs: check must exit with 1 and name the exact place, and
// Teacher must show its own message and not start to train. That ties check's verdict to Teacher's
// rather than to a list kept here.
TEST_F(BooktoolRun, CheckAndTeacherRefuseEveryBadFileOfTheReaders) {
    Copy(Examples + "/separable.map", work / "net.map");
    struct Kind {
        const std::vector<badfiles::BadFile>& files;
        const char* named;    // the file that holds the fault
        const char* message;  // Teacher's box
        int chosen;           // files chosen before the box
    } kinds[] = {{badfiles::Patterns, "t.ptn", "Incorrect Ptn-file", 2},
                 {badfiles::Books, "b.pbl", "Incorrect pbl-file.", 3}};
    for (const Kind& k : kinds) {
        for (const badfiles::BadFile& bad : k.files) {
            // Kind holds references, so comparing addresses tells which of the two tables this is.
            const bool book = &k.files == &badfiles::Books;
            // Just one of the two files is bad in a round. The other is a sound one, so the
            // refusal can come from nothing but the fault under test.
            e2e::WriteText(work / "t.ptn", book ? badfiles::TwoEntries : bad.text);
            e2e::WriteText(work / "b.pbl", book ? bad.text : "1 1\n1 1\nR\n1 1\nL\n");
            const ToolRun c = Tool({"check", "t.ptn", "b.pbl"});
            EXPECT_EQ(c.status, 1) << bad.why;
            const std::string place = std::string(k.named) + ":" + std::to_string(bad.line) + ":" +
                                      std::to_string(bad.column) + ": ";
            // rfind with position 0 matches at the very start only: the place must open the
            // message, as in "t.ptn:3:1: ", not merely occur in it.
            EXPECT_EQ(c.err.rfind(place, 0), 0u) << bad.why << ": " << c.err;
            EXPECT_NE(c.err.find(std::string("(Teacher: \"") + k.message + "\")"), std::string::npos) << c.err;
            EXPECT_EQ(c.out, "") << bad.why;

            // The loop runs to chosen inclusive, which gives one Enter for each file and one more
            // for the box: 3 for a bad pattern file, 4 for a bad book.
            std::string script;
            for (int i = 0; i <= k.chosen; ++i) script += "Enter ";
            const auto t = Teacher(script + "\n");
            // A refused file is no crash: Teacher still has to end with status 0.
            EXPECT_EQ(t.status, 0) << bad.why << ": " << t.stderrText;
            EXPECT_TRUE(AnyFrameHas(t.frames, k.message)) << bad.why;
            // The message alone would not show that Teacher stopped there; a frame with "Count ="
            // would mean that it went on to train with the bad file.
            EXPECT_FALSE(AnyFrameHas(t.frames, "Count =")) << bad.why << ": Teacher trained";
        }
    }
}

// The imported books show how the page count follows from the larger class at 20 examples a page:
// 250 Blue need 13 pages, 107 need 6, 35 need 2 and 15 fit on 1.
TEST_F(BooktoolRun, CheckAcceptsTheExamples) {
    struct Case {
        std::string ptn, pbl, ok;
    } cases[] = {
        {"separable.ptn", "separable.pbl", "ok: 2 pages, 12 red, 12 blue, entry size 3, hole-able 2"},
        {"iris/iris.ptn", "iris/iris.pbl", "ok: 2 pages, 35 red, 35 blue, entry size 5, hole-able 0"},
        {"iris/iris.ptn", "iris/test/iris.pbl", "ok: 1 pages, 15 red, 15 blue, entry size 5, hole-able 0"},
        {"breast-cancer/breast-cancer.ptn", "breast-cancer/breast-cancer.pbl",
         "ok: 13 pages, 148 red, 250 blue, entry size 31, hole-able 0"},
        {"breast-cancer/breast-cancer.ptn", "breast-cancer/test/breast-cancer.pbl",
         "ok: 6 pages, 64 red, 107 blue, entry size 31, hole-able 0"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool({"check", Examples + "/" + c.ptn, Examples + "/" + c.pbl});
        EXPECT_EQ(r.status, 0) << c.pbl << ": " << r.err;
        EXPECT_EQ(r.out, c.ok + "\n");
    }
}

// The committed files must come out of the committed CSV byte for byte, so a change to scaling,
// number format, page layout or the seeded draw fails here until the examples are made anew. The
// 0.3 share is taken from each class: of 212 M rows 63.6 rounds to 64, of 357 B rows 107.1 rounds
// to 107.
TEST_F(BooktoolRun, ImportOfTheExamplesGivesTheCommittedFiles) {
    struct Case {
        std::string name;
        std::vector<std::string> options;
    } cases[] = {{"breast-cancer", {"--class", "diagnosis", "--red", "M", "--test", "0.3"}},
                 {"iris", {"--class", "species", "--test", "0.3"}}};
    for (const Case& c : cases) {
        // The CSV is read from the examples, but the files are written to the current directory
        // under the CSV's base name. The committed ones are therefore not touched and can be
        // compared with.
        std::vector<std::string> args = {"import", Examples + "/" + c.name + "/" + c.name + ".csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = Tool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& file : {c.name + ".ptn", c.name + ".pbl", "test/" + c.name + ".pbl", c.name + ".scale"})
            EXPECT_EQ(Text(work / file), Text(Examples + "/" + c.name + "/" + file)) << c.name << ": " << file;
    }
}

TEST_F(BooktoolRun, MapsmithMakesTheExamplesMapsFromTheirKeys) {
    for (const std::string name : {"breast-cancer", "iris"}) {
        // A fresh directory for each map keeps the first map out of the second run.
        TempDir dir;
        const auto r = e2e::Run(MAPSMITH_BIN, dir.path(), Text(Examples + "/" + name + "/mapsmith.keys"),
                                scratch.path());
        EXPECT_EQ(r.status, 0) << name << ": " << r.stderrText;
        // Whole files are compared, weights included, so the same keys must give the same bytes on
        // each run.
        EXPECT_EQ(e2e::ReadBytes(dir / (name + ".map")), e2e::ReadBytes(Examples + "/" + name + "/" + name + ".map"))
            << name;
    }
}

// Three steps that depend on their order: Teacher trains the map and saves it; Teacher starts
// again from that map and is caught after its first walk; score then works on the same trained
// map. Both programs thus judge equal weights, and their totals and pictures can be compared.
TEST_F(BooktoolRun, ScoreGivesTeachersTotalsRowAndPlotAfterOneWalk) {
    TakeExample("breast-cancer");
    const e2e::Bytes fresh = e2e::ReadBytes(work / "breast-cancer.map");
    ASSERT_EQ(Teacher("Enter Enter Enter\nwait 20000\nEsc\n").status, 0);
    ASSERT_NE(e2e::ReadBytes(work / "breast-cancer.map"), fresh) << "trained";
    // The next session may save the map again, so its state before that session is kept here.
    const e2e::Bytes trained = e2e::ReadBytes(work / "breast-cancer.map");

    // The first walk's totals stand until the second walk ends: the key
    // after them is read with them on the screen.
    const std::string shot = scratch / "teacher.png";
    const auto t = Teacher("Enter Enter Enter\nwait-text \" Errors:\"\nsnap " + shot + "\nEsc\n");
    ASSERT_EQ(t.status, 0) << t.stderrText;
    const Frame* esc = nullptr;
    // The loop does not stop at a match, so the last frame logged for Esc is taken. Its rows hold
    // the totals that the script waited for.
    for (const Frame& f : t.frames)
        if (f.reason == "key Esc") esc = &f;
    ASSERT_NE(esc, nullptr);
    ASSERT_EQ(esc->rows.size(), 25u);

    // Score has to see the weights that Teacher's second session began with, not those it left
    // behind.
    e2e::WriteBytes(work / "breast-cancer.map", trained);
    const ToolRun r = Tool({"score", "breast-cancer.map", "breast-cancer.ptn", "breast-cancer.pbl", "--png", "s.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Line(r.out, "totals row:"), "totals row:" + Totals(esc->rows[23]));
    // Offset 14 is the blank after the colon, so 3 characters from there are that blank and two
    // places of the number. With 12 wrong answers both sides read " Errors: 12", which is 8 + 3 =
    // 11 characters.
    EXPECT_EQ(" Errors:" + Line(r.out, "wrong answers: ").substr(14, 3), Totals(esc->rows[23]).substr(0, 11))
        << "the wrong answers counted as Teacher counts them";
    // The plot and everything between the top and the bottom row (which
    // hold counters) as Teacher shows them.
    const IndexedPng a = ReadIndexedPng(shot), b = ReadIndexedPng(work / "s.png");
    ASSERT_TRUE(a.ok && b.ok);
    // A text row is 14 pixel lines of 640 pixels. Starting at 14 * 640 = 8960 skips row 0, and
    // ending at 24 * 14 * 640 = 215040 leaves out row 24, the last of the 25.
    const size_t from = 14 * 640, to = 24 * 14 * 640;
    EXPECT_TRUE(std::equal(a.pixels.begin() + long(from), a.pixels.begin() + long(to), b.pixels.begin() + long(from)))
        << "the screens differ between rows 1 and 23";
}

TEST_F(BooktoolRun, TheExamplesTrainHeadlessAndScoreOnTheirTestBooks) {
    struct Case {
        std::string name;
        // These are upper bounds, not exact counts, so the training may end at somewhat different
        // weights. They allow about 5 and 7 percent wrong for breast-cancer, 6 and 10 percent for
        // iris.
        int training, test;  // wrong answers at most, of 398 and 171, of 70 and 30
    } cases[] = {{"breast-cancer", 20, 12}, {"iris", 4, 3}};
    for (const Case& c : cases) {
        TakeExample(c.name);
        const e2e::Bytes fresh = e2e::ReadBytes(work / (c.name + ".map"));
        const auto t = Teacher("Enter Enter Enter\nwait 30000\nEsc\n");  // train.keys, shorter
        ASSERT_EQ(t.status, 0) << c.name << ": " << t.stderrText;
        // Without this check a session that saved nothing would go on to score the fresh map.
        EXPECT_NE(e2e::ReadBytes(work / (c.name + ".map")), fresh) << c.name << ": the map was trained and saved";
        // Both books are scored with the one map just trained; a second training in between would
        // make the sum checked below meaningless.
        const ToolRun train = Tool({"score", c.name + ".map", c.name + ".ptn", c.name + ".pbl"});
        const ToolRun test = Tool({"score", c.name + ".map", c.name + ".ptn", TestBook(c.name)});
        ASSERT_EQ(train.status, 0) << train.err;
        ASSERT_EQ(test.status, 0) << test.err;
        EXPECT_LE(WrongAnswers(train.out), c.training) << train.out;
        EXPECT_LE(WrongAnswers(test.out), c.test) << test.out;
        // The CSV file of all rows, scaled by the task's scale file: each
        // row is answered as its example in one of the books.
        const std::string dir = Examples + "/" + c.name + "/" + c.name;
        const ToolRun all = Tool({"score", c.name + ".map", c.name + ".ptn", dir + ".csv", "--scale", dir + ".scale"});
        ASSERT_EQ(all.status, 0) << all.err;
        // The two books share out the CSV's rows, so the errors must add up exactly. A row scaled
        // differently from its example in the book could change its answer and break the sum.
        EXPECT_EQ(WrongAnswers(all.out), WrongAnswers(train.out) + WrongAnswers(test.out)) << all.out;
    }
}

// A training log of the breast-cancer example, as its train.keys trains
// it, drawn: a picture of 800 x 500 with the curve across the plot box.
TEST_F(BooktoolRun, PlotDrawsTheTrainingLogOfTheBreastCancerExample) {
    TakeExample("breast-cancer");
    // Teacher writes the log into work, where the plot command below finds it by its bare name.
    const auto t = e2e::Run(TEACHER_BIN, work.path(), Text(Examples + "/breast-cancer/train.keys"), scratch.path(), {},
                            60, {"--train-log", work / "train.csv"});
    ASSERT_EQ(t.status, 0) << t.stderrText;
    const ToolRun r = Tool({"plot", "train.csv", "-o", "curve.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Line(r.out, "booktool plot:"), "booktool plot: curve.png, 800 x 500, x = walks, from 1 log");
    EXPECT_NE(r.out.find("1 command; error "), std::string::npos) << "the quit: " << r.out;
    const booktooltest::RgbPicture p = booktooltest::ReadRgbPng(work / "curve.png");
    ASSERT_TRUE(p.ok);
    // The size is checked against the drawing code's constants here and as the literal 800 x 500
    // in the printed line above, so the two cannot drift apart.
    EXPECT_EQ(p.width, unsigned(booktool::CurveWidth));
    EXPECT_EQ(p.height, unsigned(booktool::CurveHeight));
    EXPECT_GT(booktooltest::Colours(p), 100u) << "axes, text, grid and curves";
    // The error curve from the left end of the box to the right.
    const booktool::PixelBox& box = booktool::CurveBox;
    const uint32_t curve = booktool::CurveColour(0);
    // The search begins one pixel inside the box, which keeps its left and top edges out of the
    // count.
    EXPECT_GT(booktooltest::CountNear(p, curve, box.left + 1, box.top + 1, box.right, box.bottom), 300u);
    // A count over the whole box could come from a curve bunched in one part. These two strips at
    // the left and right ends show that it spans the full width.
    EXPECT_GT(booktooltest::CountNear(p, curve, box.left + 1, box.top + 1, box.left + 20, box.bottom), 0u);
    EXPECT_GT(booktooltest::CountNear(p, curve, box.right - 20, box.top + 1, box.right, box.bottom), 0u);
}

// The README's small task: XOR is learned with the bias entry, and without
// it the mirror images (-1, -1) and (1, 1) keep answers apart.
TEST_F(BooktoolRun, XorNeedsTheBiasEntry) {
    e2e::WriteText(scratch / "xor.csv", "a,b,class\n-1,-1,Same\n-1,1,Differ\n1,-1,Differ\n1,1,Same\n");
    // The name typed here becomes the map's file name, which score is given below as xor.map.
    const std::string map = "Space \"xor\" Enter \"5\" Enter \"3\" Enter \"0.3\" Enter Enter Enter Enter Enter\n";
    for (const bool bias : {true, false}) {
        // The second round must not find the first round's map, or Teacher's chooser would have an
        // old file to offer.
        for (const std::string& old : e2e::Names(work.path())) std::remove((work / old).c_str());
        // The CSV stays in scratch; import writes xor.ptn and xor.pbl to the current directory, so
        // work holds just the task's files.
        std::vector<std::string> args = {"import", scratch / "xor.csv", "--class", "class", "--red", "Same"};
        if (!bias) args.push_back("--no-bias");
        ASSERT_EQ(Tool(args).status, 0);
        ASSERT_EQ(e2e::Run(MAPSMITH_BIN, work.path(), map, scratch.path()).status, 0);
        ASSERT_EQ(Teacher("Enter Enter Enter\nwait 30000\nEsc\n").status, 0);
        const ToolRun r = Tool({"score", "xor.map", "xor.ptn", "xor.pbl"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Of the four rows exactly two must fail without the bias. Any other count, even a better
        // one, would contradict the rule this test shows.
        EXPECT_EQ(WrongAnswers(r.out), bias ? 0 : 2) << (bias ? "with" : "without") << " the bias\n" << r.out;
    }
}

// PLplot draws in memory: no display is asked for, and nothing of its own
// reaches booktool's output.
TEST_F(BooktoolRun, PlotNeedsNoDisplayAndKeepsItsOutputClean) {
    e2e::WriteText(work / "long.csv", booktooltest::LongLog(3000));
    const std::vector<std::string> displays = {"DISPLAY", "WAYLAND_DISPLAY"};
    // The values are copied into strings before unsetenv, as the pointer from getenv need not stay
    // valid after it. A variable that was not set is not listed and so stays unset afterwards.
    std::vector<std::pair<std::string, std::string>> kept;
    for (const std::string& d : displays)
        if (const char* v = std::getenv(d.c_str())) kept.emplace_back(d, v);
    // The tool inherits this process's environment, so the variables have to be gone before it
    // starts.
    for (const std::string& d : displays) unsetenv(d.c_str());
    const ToolRun r = Tool({"plot", "long.csv", "-o", "long.png", "--x", "seconds"});
    // The environment is put back before the first ASSERT: a failed one leaves the test at once,
    // and later tests in this process would run without a display.
    for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "booktool plot: long.png, 800 x 500, x = seconds, from 1 log\n"
              "  long.csv: 3000 gradient walks, 8997 trials, 10 commands; error 1000 to 0, wrong answers 40 to 0\n");
    // The exact listing also catches a temporary file left beside the picture.
    EXPECT_EQ(e2e::Names(work.path()), (std::vector<std::string>{"long.csv", "long.png"}));
    const booktooltest::RgbPicture p = booktooltest::ReadRgbPng(work / "long.png");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 800u);
    EXPECT_EQ(p.height, 500u);
    EXPECT_GT(booktooltest::Colours(p), 100u);

    const ToolRun help = Tool({"plot", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--x"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
}

}  // namespace
