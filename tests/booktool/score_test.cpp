// booktool score and check in this process: the wrong-side rule, the
// averages, the answers written, the plot, a CSV file scaled as the book,
// and refusals that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "book/lawn.h"
#include "tests/booktool/booktool_fixture.h"
#include "tests/pc/png_read.h"

namespace {

using booktooltest::Booktool;
using booktooltest::Names;
using booktooltest::SixByteMap;
using booktooltest::TempDir;
using booktooltest::Text;

// Searches the whole text, so a label is found wherever it first stands. When no newline follows,
// the count passed to substr is huge and is cut to the end of the text. A missing label gives a
// marker naming what was sought, so the failed comparison explains itself.
std::string Line(const std::string& text, const std::string& start) {
    const size_t a = text.find(start);
    if (a == std::string::npos) return "<no line " + start + ">";
    return text.substr(a, text.find('\n', a) - a);
}

// The first name is Red's class and the second Blue's, as the expected reports below show (Lo is
// Red, Hi is Blue). The two entry lines of 1 each make examples of two values, which the books
// written by hand here must match.
const char* const Task = "Lo\nHi\n\nx 1 first\ny 1 second\n";

// GoogleTest builds a new fixture for each test, so no test sees files that another one wrote. The
// commands run with this directory as their own, which is why files go by bare names in the
// arguments and in the expected messages.
class Score : public ::testing::Test {
protected:
    void SetUp() override { dir.Write("t.ptn", Task); }
    // d.csv of 24 rows imported as d.ptn, d.pbl and d.scale, and a net n.map
    // for its task.
    void ImportRowsAndMakeAMap() {
        std::string csv = "u,v,k\n";
        // Rows whose number divides by 3 are q, so 24 rows give 8 q and 16 p. Row 0 is a q, yet
        // the reports call p Red, so the colours do not follow which class is met first.
        for (int i = 0; i < 24; ++i)
            csv += std::to_string(std::sin(i)) + "," + std::to_string(i % 5) + (i % 3 ? ",p\n" : ",q\n");
        dir.Write("d.csv", csv);
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without the files.
        ASSERT_EQ(Booktool(dir.path(), {"import", "d.csv", "--class", "k", "-o", "d"}).status, 0);
        std::vector<double> w;
        // A net of size 5 takes 5 x 5 = 25 weights, one for each pair of neurons. The cosine gives
        // varied, repeatable values of both signs, so the outputs differ from row to row.
        for (int k = 0; k < 25; ++k) w.push_back(std::cos(3.0 * k) * 0.5);
        dir.Write("n.map", SixByteMap(5, 3, 0.5, w));
    }
    TempDir dir;
};

TEST_F(Score, OutputsOnTheDiagonalAreWrongForRedOnly) {
    // All weights 0: both outputs are exactly 0, every answer is Blue, and
    // every error is the fourth power of the distance sqrt(2) to its target.
    dir.Write("z.map", SixByteMap(4, 2, 1));
    // The header counts 3 Red and 2 Blue examples; each example is a line of values and a line
    // with R or L. The classes are mixed here, and the CSV answers below must keep this order
    // rather than group them.
    dir.Write("b.pbl", "3 2\n0.1 0.2\nR\n0.3 0.4\nL\n0.5 0.6\nR\n0.7 0.8\nR\n0.9 1\nL\n");
    const auto r = Booktool(dir.path(), {"score", "z.map", "t.ptn", "b.pbl", "--out", "a.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("5 examples, 3 Lo (Red), 2 Hi (Blue)"), std::string::npos) << r.out;
    // The two figures count this class's examples by the answer given, Lo first and then Hi. All 3
    // Lo examples got Hi, so they are the wrong ones; in the next line the 2 Hi examples in the
    // second column are right.
    EXPECT_EQ(Line(r.out, "  class Lo"), "  class Lo          0          3");
    EXPECT_EQ(Line(r.out, "  class Hi"), "  class Hi          0          2");
    EXPECT_EQ(Line(r.out, "wrong answers"), "wrong answers: 3 of 5 (60.0 %)");
    EXPECT_EQ(Line(r.out, "average error"), "average error: 4.0000000 in total; Lo 4.0000000, Hi 4.0000000");
    EXPECT_EQ(Line(r.out, "totals row"), "totals row: Errors:  3    Average:  4.0000000 :  4.0000000 ;  4.0000000");
    EXPECT_EQ(
        Text(dir.Path("a.csv")),
        "example,class,x,y,answer,score\n1,Lo,0,0,Hi,0\n2,Hi,0,0,Hi,0\n3,Lo,0,0,Hi,0\n4,Lo,0,0,Hi,0\n5,Hi,0,0,Hi,0\n");
}

TEST_F(Score, AnswersFollowTheNetsOutputs) {
    // Output x follows entry 1, output y entry 2: Red is answered when the
    // first entry is the smaller.
    std::vector<double> w(16, 0.0);
    // Weights lie row by row with the receiving neuron as the row, counted from 0: 2 * 4 + 0 is
    // row 3, column 1. The outputs are the last two of the 4 neurons, so each entry reaches one
    // output and no other.
    w[2 * 4 + 0] = 1;  // neuron 3 from neuron 1
    w[3 * 4 + 1] = 1;  // neuron 4 from neuron 2
    dir.Write("c.map", SixByteMap(4, 2, 1, w));
    dir.Write("b.pbl", "2 2\n0.1 0.9\nR\n0.9 0.1\nL\n0.5 -0.5\nR\n-0.5 0.5\nL\n");
    const auto r = Booktool(dir.path(), {"score", "c.map", "t.ptn", "b.pbl", "--out", "a.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Line(r.out, "  class Lo"), "  class Lo          1          1");
    EXPECT_EQ(Line(r.out, "  class Hi"), "  class Hi          1          1");
    // Examples 3 and 4 carry the class opposite to their answer. An entry of 0.5 becomes 1/3 and
    // then 1/4, so example 3 has x = 0.25 and y = -0.25; its score of -0.5 means Blue while its
    // class is Red.
    EXPECT_EQ(Line(r.out, "wrong answers"), "wrong answers: 2 of 4 (50.0 %)");
    // x = f(f(0.1)) with f(s) = s / (|s| + 1) = 1/12, y = f(f(0.9)) = 9/28,
    // to 17 significant digits; the score y - x is above 0 where the answer
    // is Red.
    EXPECT_EQ(Text(dir.Path("a.csv")),
              "example,class,x,y,answer,score\n"
              "1,Lo,0.083333333333333343,0.3214285714285714,Lo,0.23809523809523805\n"
              "2,Hi,0.3214285714285714,0.083333333333333343,Hi,-0.23809523809523805\n"
              "3,Lo,0.25,-0.25,Hi,-0.5\n"
              "4,Hi,-0.25,0.25,Lo,0.5\n");
}

TEST_F(Score, ACsvFileScaledAsTheBookScoresAsTheBook) {
    ASSERT_NO_FATAL_FAILURE(ImportRowsAndMakeAMap());
    // The book holds values already scaled by import, while d.csv holds the raw ones. The second
    // run has to apply d.scale to reach the same inputs, and comparing the answer files byte for
    // byte would show a difference in the last printed digit.
    const auto book = Booktool(dir.path(), {"score", "n.map", "d.ptn", "d.pbl", "--out", "b.csv"});
    const auto rows = Booktool(dir.path(),
                               {"score", "n.map", "d.ptn", "d.csv", "--scale", "d.scale", "--out", "c.csv"});
    ASSERT_EQ(book.status, 0) << book.err;
    ASSERT_EQ(rows.status, 0) << rows.err;
    // One page: the book holds the rows in their order.
    EXPECT_EQ(Text(dir.Path("b.csv")), Text(dir.Path("c.csv")));
    EXPECT_EQ(Line(book.out, "totals row"), Line(rows.out, "totals row"));
    EXPECT_EQ(Line(book.out, "  class"), Line(rows.out, "  class"));

    // Rows without a class value are only answered; columns are found by
    // name in any order.
    dir.Write("new.csv", "k,v,u\n,1,0.5\np,2,-0.5\n,3,0\n");
    // The columns stand in the order k, v, u here, against u, v, k at import. The first and third
    // rows have an empty class, so they count among the 3 examples but in neither class.
    const auto fresh = Booktool(dir.path(),
                                {"score", "n.map", "d.ptn", "new.csv", "--scale", "d.scale", "--out", "f.csv"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("3 examples, 1 p (Red), 0 q (Blue)"), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("answered only: 2 rows without a class value"), std::string::npos) << fresh.out;
    const std::string f = Text(dir.Path("f.csv"));
    // The header with its newline is 31 characters, and the row's number and comma make 33.
    EXPECT_EQ(f.substr(0, 33), "example,class,x,y,answer,score\n1,") << f;
    EXPECT_NE(f.find("\n2,p,"), std::string::npos) << f;
    // An empty class field leaves two commas side by side; the row keeps its place and number
    // among the answers.
    EXPECT_NE(f.find("\n3,,"), std::string::npos) << f;
}

TEST_F(Score, ThePlotIsTeachersScreenAfterTheWalk) {
    dir.Write("z.map", SixByteMap(4, 2, 1));
    // With zero weights both examples land on the same point, so the colour left there shows which
    // mark was drawn later.
    dir.Write("b.pbl", "1 1\n0.1 0.2\nR\n0.3 0.4\nL\n");
    const auto r = Booktool(dir.path(), {"score", "z.map", "t.ptn", "b.pbl", "--png", "p.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const IndexedPng png = ReadIndexedPng(dir.Path("p.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 350u);
    // This has to stop the test on failure, since the next line indexes the palette.
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[9], 0x5555FFu);
    // Pixels are colour numbers stored row by row, 640 to a row.
    const auto at = [&png](unsigned x, unsigned y) { return png.pixels[size_t(y) * 640 + x]; };
    EXPECT_EQ(at(15, 25), 2) << "the lawn";
    EXPECT_EQ(at(20, 100), 10) << "the frame";
    EXPECT_EQ(at(120, 130), 9) << "the crosses at the centre, the Blue one drawn last";
    // A cross reaches 5 pixels to the left of its centre at (120, 130).
    EXPECT_EQ(at(115, 130), 9);
    // The target lies 100 pixels to the left of the centre and 100 below it: 120 - 100 = 20 and
    // 130 + 100 = 230.
    EXPECT_EQ(at(20, 230), 12) << "Red's target square at the lower left";
}

// The rows of a CSV file are drawn as the book of the same rows is drawn
// (between the counters of the top row and the bottom row), and a row
// without a class has a white mark.
TEST_F(Score, TheRowsPictureIsTheBooksAndARowWithoutAClassIsWhite) {
    ASSERT_NO_FATAL_FAILURE(ImportRowsAndMakeAMap());
    ASSERT_EQ(Booktool(dir.path(), {"score", "n.map", "d.ptn", "d.pbl", "--png", "b.png"}).status, 0);
    ASSERT_EQ(Booktool(dir.path(), {"score", "n.map", "d.ptn", "d.csv", "--scale", "d.scale", "--png", "c.png"}).status,
              0);
    const IndexedPng book = ReadIndexedPng(dir.Path("b.png")), rows = ReadIndexedPng(dir.Path("c.png"));
    ASSERT_TRUE(book.ok && rows.ok);
    // A text row is 14 pixels high, so the 350 lines make 25 rows, 0 to 24. The range starts at
    // row 1 and ends before row 24, which leaves out the top and bottom rows.
    const size_t from = 14 * 640, to = 24 * 14 * 640;
    EXPECT_TRUE(
        std::equal(book.pixels.begin() + long(from), book.pixels.begin() + long(to), rows.pixels.begin() + long(from)))
        << "the pictures differ between rows 1 and 23";

    dir.Write("new.csv", "k,v,u\np,2,-0.5\n,3,0.25\n");
    ASSERT_EQ(Booktool(dir.path(),
                       {"score", "n.map", "d.ptn", "new.csv", "--scale", "d.scale", "--out", "a.csv", "--png", "p.png"})
                  .status,
              0);
    // The last row's answer: x and y are the third and fourth fields.
    const std::string answers = Text(dir.Path("a.csv"));
    // The search includes the newline before the number, and the + 1 steps over it, so the string
    // begins with "2,,".
    const std::string last = answers.substr(answers.rfind("\n2,,") + 1);
    // The comma at index 2 ends the empty class field, so x starts at index 3 and y after the next
    // comma. stod stops at the comma behind each number, so the fields need no cutting.
    const size_t x = last.find(',', 2) + 1, y = last.find(',', x) + 1;
    // The expected place is worked out from the printed answer with the drawing's own MarkPixel,
    // so the test holds no pixel numbers that depend on the weights.
    const auto px = vesk::MarkPixel(net::RealType(std::stod(last.substr(x))), vesk::MarkX0);
    const auto py = vesk::MarkPixel(net::RealType(std::stod(last.substr(y))), vesk::MarkY0);
    const IndexedPng p = ReadIndexedPng(dir.Path("p.png"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.pixels[size_t(py) * 640 + px], 15) << last;
    EXPECT_EQ(p.pixels[size_t(py) * 640 + px - 5], 15) << "the cross's left end";
}

TEST_F(Score, RefusalsNameTheirFileAndWriteNothing) {
    dir.Write("z.map", SixByteMap(4, 2, 1));
    dir.Write("small.map", SixByteMap(2, 2, 1));
    dir.Write("three.ptn", "A\nB\n\nx 3 three entries\n");
    dir.Write("b.pbl", "1 1\n0.1 0.2\nR\n0.3 0.4\nL\n");
    dir.Write("bad.map", "not a map");
    dir.Write("d.csv", "x,y,k\n1,2,a\n2,1,b\n");
    dir.Write("d.scale",
              "role,number,column,minimum,maximum,value\nfeature,1,x,1,2,\nfeature,2,y,1,2,\n"
              "red,3,k,,,a\nblue,3,k,,,b\n");
    dir.Write("e.csv", "x,y,k\n1,2,a\n2,1,c\n");
    // Taken after the inputs are written, so a name that appears later comes from a refused run.
    const std::vector<std::string> before = Names(dir.path());
    struct Case {
        std::vector<std::string> args;
        const char* starts;
        const char* says;
    } cases[] = {
        {{"bad.map", "t.ptn", "b.pbl"}, "bad.map:1:1: ", "Incorrect map"},
        {{"small.map", "three.ptn", "b.pbl"}, "three.ptn:1:1: ", "Problem and Net Sizes are in conflict"},
        {{"z.map", "t.ptn", "d.csv"}, "d.csv:1:1: ", "Incorrect pbl-file"},
        {{"z.map", "t.ptn", "e.csv", "--scale", "d.scale"}, "e.csv:3:3: ", "\"c\" is neither \"a\" nor \"b\""},
        {{"z.map", "t.ptn", "d.csv", "--scale", "b.pbl"}, "b.pbl:1:1: ", "not a scale file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"score"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Both outputs are asked for in each case, so a file created before the refusal would show
        // in the directory's names.
        args.insert(args.end(), {"--out", "o.csv", "--png", "o.png"});
        const auto r = Booktool(dir.path(), args);
        EXPECT_EQ(r.status, 1) << c.starts;
        // rfind with position 0 can match only at the start, so the message must begin with the
        // file at fault.
        EXPECT_EQ(r.err.rfind(c.starts, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Names(dir.path()), before) << c.starts;
    }
}

TEST_F(Score, CheckSaysOkOrWhereTeacherRefuses) {
    // The two pages hold 1 + 1 = 2 red and 2 + 1 = 3 blue examples, the sums the ok line gives.
    dir.Write("b.pbl", "1 2\n0.1 0.2\nR\n0.3 0.4\nL\n0.5 0.6\nL\n\n1 1\n0 0\nR\n1 1\nL\n");
    auto r = Booktool(dir.path(), {"check", "t.ptn", "b.pbl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 2 pages, 2 red, 3 blue, entry size 2, hole-able 0\n");
    dir.Write("empty.pbl", "");
    r = Booktool(dir.path(), {"check", "t.ptn", "empty.pbl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("empty.pbl:1:1: the book holds no page", 0), 0u) << r.err;
    r = Booktool(dir.path(), {"check", "missing.ptn", "b.pbl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "missing.ptn:1:1: the file cannot be opened for reading; expected a pattern file (Teacher: "
              "\"I/O error on ptn-file reading\")\n");
    // A wrong command line has no file to point at, so the message begins with the program's name
    // instead of a path and position.
    r = Booktool(dir.path(), {"check", "t.ptn"});
    EXPECT_EQ(r.status, 1) << "a missing argument";
    EXPECT_NE(r.err.find("booktool: "), std::string::npos) << r.err;
}

}  // namespace
