// booktool import: every refusal names its place and leaves no file; the
// book written is read by Teacher's reader as the scaled values; the test
// share is stratified and the same for the same seed; the pages.
#include <gtest/gtest.h>

#include <cmath>

#include "book/book.h"
#include "tests/booktool/booktool_fixture.h"
#include "tools/booktool/import/split.h"
#include "tools/booktool/import/task_text.h"
#include "tools/booktool/scaled_values.h"
#include "tools/booktool/task_files.h"

namespace {

using booktooltest::Booktool;
using booktooltest::Names;
using booktooltest::TempDir;
using booktooltest::Text;

// A header of n feature columns f1..fn and the class column c.
std::string Wide(int n) {
    // Makes the header and two rows together: Wide(2) is "f1,f2,c", "1,1,M", "2,2,B". Both classes
    // occur and each value is a number, so the width is the only thing import can refuse.
    std::string h, r1, r2;
    for (int i = 1; i <= n; ++i) {
        h += 'f';
        h += std::to_string(i);
        h += ',';
        r1 += "1,";
        r2 += "2,";
    }
    h += "c\n";
    return h + r1 + "M\n" + r2 + "B\n";
}

// One CSV text with the options that make import refuse it. The place counts lines and fields from
// 1, and says needs to be just a telling part of the message, so its wording may change around it.
struct ImportError {
    const char* why;
    std::string csv;
    std::vector<std::string> args;  // behind "import data.csv"
    const char* place;              // "LINE:FIELD"
    const char* says;               // part of the message
};

TEST(Import, EveryRefusalNamesItsPlaceAndWritesNothing) {
    const std::vector<std::string> cls = {"--class", "c"};
    // Puts the class option in front of a case's own options. A case that needs another class
    // column, or none that exists, gives its full list instead.
    const auto with = [&cls](std::vector<std::string> more) {
        more.insert(more.begin(), cls.begin(), cls.end());
        return more;
    };
    // The place is where the user has to look. A short row is named at its first missing field
    // (3:3), a long one at its first surplus field (3:4), and a fault of a whole column in the
    // header line. The limit is 64 entries with the bias counted: 64 features and the bias make
    // 65, as do 65 features without it. A test share of 0.2 of 2 rows is 0.4, which rounds to
    // none.
    const ImportError cases[] = {
        {"not a number", "a,b,c\n1,2,M\n1,x,B\n", cls, "3:2", "\"x\" is not a number"},
        {"missing value", "a,b,c\n1,,M\n2,3,B\n", cls, "2:2", "missing value"},
        {"too few fields", "a,b,c\n1,2,M\n1,2\n", cls, "3:3", "2 fields; expected 3"},
        {"too many fields", "a,b,c\n1,2,M\n1,2,B,4\n", cls, "3:4", "4 fields; expected 3"},
        {"no class value", "a,c\n1,M\n2,\n", cls, "3:2", "no class value"},
        {"one class value", "a,c\n1,M\n2,M\n", cls, "2:2", "only the value \"M\""},
        {"a third value without --red", "a,c\n1,M\n2,B\n3,B\n4,X\n", cls, "5:2", "a third class value \"X\""},
        {"--red names no row", "a,c\n1,M\n2,B\n", with({"--red", "Z"}), "1:2", "Red would have no examples"},
        {"65 entries with the bias", Wide(64), cls, "1:64", "65 entries"},
        {"65 entries without it", Wide(65), with({"--no-bias"}), "1:65", "65 entries"},
        {"unknown class column", "a,c\n1,M\n2,B\n", {"--class", "kind"}, "1:1", "no column of that name"},
        {"unknown feature column", "a,c\n1,M\n2,B\n", with({"--columns", "a,nope"}), "1:1", "--columns nope"},
        {"class column as a feature", "a,c\n1,M\n2,B\n", with({"--columns", "c"}), "1:2", "cannot be a feature"},
        {"hole-able column not a feature", "a,b,c\n1,2,M\n2,3,B\n", with({"--columns", "a", "--holes", "b"}), "1:2",
         "not one of the feature columns"},
        {"column number beyond the row", "a,c\n1,M\n2,B\n", {"--class", "3"}, "1:1", "no such column"},
        {"a name without a header row", "1,0\n2,1\n", {"--class", "c"}, "1:1", "no header row"},
        {"quote out of place", "a,b,c\n1,\"2\"x,M\n", cls, "2:2", "quote out of place"},
        {"empty file", "", cls, "1:1", "no rows"},
        {"header alone", "a,c\n", cls, "1:1", "no data rows"},
        {"no feature column", "c\nM\nB\n", cls, "1:1", "no feature column"},
        {"a test share that takes none of a class", "a,c\n1,M\n2,M\n3,B\n4,B\n5,B\n", with({"--test", "0.2"}), "1:2",
         "holds back 0 of the 2 \"M\" rows"},
        {"a class too small for the pages",
         "a,c\n" + std::string("1,M\n") +
             [] {
                 // Together with the single M row this makes 21 B rows. B sorts first and becomes
                 // Red, 21 Red need two pages at 20 a page, and one Blue cannot stand on both.
                 std::string s;
                 for (int i = 0; i < 21; ++i) s += "2,B\n";
                 return s;
             }(),
         cls, "1:2", "1 Blue examples cannot stand on each of the 2 pages"},
    };
    for (const ImportError& c : cases) {
        // Each case has its own directory, so the listing at the end shows the leavings of this
        // case alone.
        TempDir dir;
        dir.Write("data.csv", c.csv);
        std::vector<std::string> args = {"import", "data.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Booktool(dir.path(), args);
        EXPECT_EQ(r.status, 1) << c.why;
        EXPECT_EQ(r.err.rfind(std::string("data.csv:") + c.place + ": ", 0), 0u) << c.why << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.why << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.why;
        // Import must find the fault before it writes anything: a pattern file left without its
        // book would look like a finished task.
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"data.csv"}) << c.why << ": a file was left";
    }
}

// Goes the whole way round: import writes the files, and the readers that check and Teacher's
// format rely on load them again, so a fault in either the scaling or the text shows up as a wrong
// value.
TEST(Import, TheBookIsReadBackAsTheScaledValues) {
    TempDir dir;
    dir.Write("data.csv", "x,y,kind,z\n1,10,a,5\n2,,b,5\n3,30,a,5\n4,40,b,5\n");
    const auto r = Booktool(dir.path(), {"import", "data.csv", "--class", "kind", "--holes", "y", "-o", "t"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"data.csv", "t.pbl", "t.ptn", "t.scale"}));
    EXPECT_NE(r.out.find("Size 6 (4 entries"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("booktool check t.ptn t.pbl"), std::string::npos) << r.out;

    booktool::Failure f;
    // The patterns are loaded first, as the book can be read only with the entry size they give.
    const booktool::Task task = booktool::LoadTask(dir.Path("t.ptn"), f);
    ASSERT_TRUE(task) << f.Text();
    vesk::Book book;
    ASSERT_TRUE(booktool::LoadBook(book, dir.Path("t.pbl"), task->EntrySize, f)) << f.Text();
    const probl::TPtn& p = *task;
    EXPECT_EQ(p.RedName, "a");  // the first value in sorted order
    EXPECT_EQ(p.BlueName, "b");
    EXPECT_EQ(p.EntrySize, 4);
    ASSERT_EQ(p.HardNeurons, 1);
    // Hole-able entries are numbered from 1: y is the second column, so the list holds 2.
    EXPECT_EQ(p.HoleList[0], 2);
    EXPECT_EQ(p.FirstPattrn->Label(), " x");
    EXPECT_EQ(p.LastPattrn->Label(), " " + booktool::BiasLabel);

    // x from 1..4, y from 10..40 with its missing value 0 (unknown), z
    // constant, then the bias.
    const double third = 1.0 / 3;
    // The scale is 2 * (v - min) / (max - min) - 1. For x = 2 in 1..4 that is 2 * 1 / 3 - 1 =
    // -1/3, for y = 30 in 10..40 it is 2 * 20 / 30 - 1 = 1/3. The missing y takes no part in the
    // range; counted as 0 it would shift the other values.
    const double want[4][4] = {{-1, -1, 0, 1}, {-third, 0, 0, 1}, {third, third, 0, 1}, {1, 1, 0, 1}};
    const bool blue[4] = {false, true, false, true};
    ASSERT_NE(book.FirstPage, nullptr);
    EXPECT_EQ(book.FirstPage->Next, nullptr);
    EXPECT_EQ(book.FirstPage->NRed, 2);
    EXPECT_EQ(book.FirstPage->NBlue, 2);
    int k = 0;
    for (const vesk::TExample* e = book.FirstPage->FirstEx; e; e = e->Next, ++k) {
        // Guards the index into want and blue should the page hold more examples than the CSV has
        // rows.
        ASSERT_LT(k, 4);
        EXPECT_EQ(e->ExType, blue[k]) << k;
        // The values have passed through decimal text, so they are compared within the precision
        // that ValueText keeps.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(e->Ex[i].value(), want[k][i], 1e-9) << k << "," << i;
    }
    EXPECT_EQ(k, 4);

    // The file keeps each column's range and the class names, which is what scoring a CSV with
    // --scale needs to scale new rows as the training rows were. The features are numbered by
    // their CSV column, so z is 4 because the class stands at 3.
    EXPECT_EQ(Text(dir.Path("t.scale")),
              "role,number,column,minimum,maximum,value\n"
              "feature,1,x,1,4,\n"
              "hole-able,2,y,10,40,\n"
              "feature,4,z,5,5,\n"
              "bias,,,,,1\n"
              "red,3,kind,,,a\n"
              "blue,3,kind,,,b\n");
}

TEST(Import, ClassesNamesAndColumns) {
    TempDir dir;
    // No header row: columns by number; Red against the rest; long names cut.
    dir.Write("n.csv", "1;0.5;setosa-long-name\n2;0.25;versicolor\n3;0;virginica\n");
    auto r = Booktool(dir.path(), {"import", "n.csv", "--class", "3", "--red", "setosa-long-name", "--no-bias"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The class name is cut to 10 characters, "setosa-lon". With three values and one named Red,
    // the rest become Blue under the name "other".
    EXPECT_EQ(Text(dir.Path("n.ptn")), "setosa-lon\nother\n\nf 1 column 1\nf 1 column 2\n");
    // The scale file keeps the uncut name, as it has to match the values in the CSV's class
    // column.
    EXPECT_NE(Text(dir.Path("n.scale")).find("red,3,,,,setosa-long-name\nrest,3,,,,\n"), std::string::npos);

    // --columns picks and orders the features; "all" makes every one hole-able.
    dir.Write("h.csv", "a,b,c,d\n1,2,M,4\n2,,B,\n");
    r = Booktool(dir.path(), {"import", "h.csv", "--class", "c", "--columns", "d,a", "--holes", "all", "--red", "B"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Text(dir.Path("h.ptn")), "B\nM\n\n* 1 d\n* 1 a\nb 1 " + booktool::BiasLabel + "\n");
    // The first row is M, so Blue, written L. Its d is the only known value of that column, so the
    // range is empty and 4 becomes 0; its a is the minimum, -1; the bias is 1. The second row is
    // Red: the missing d gives 0 and a = 2 gives 1. Column b was not picked and does not appear,
    // though its value is missing too.
    EXPECT_EQ(Text(dir.Path("h.pbl")), "1 1\n0 -1 1\nL\n0 1 1\nR\n");
}

TEST(Import, TestShareIsStratifiedAndTheSameForTheSameSeed) {
    TempDir dir;
    std::string csv = "v,c\n";
    for (int i = 0; i < 80; ++i) csv += std::to_string(i) + (i % 8 < 5 ? ",M\n" : ",B\n");  // 50 M, 30 B
    dir.Write("d.csv", csv);
    // Imports the same CSV under another output name, so that the runs stand side by side and only
    // the seed can make them differ.
    const auto run = [&dir](const std::string& seed, const std::string& name) {
        const auto r = Booktool(
            dir.path(), {"import", "d.csv", "--class", "c", "--red", "M", "--test", "0.3", "--seed", seed, "-o", name});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string out = run("7", "a");
    // 0.3 of the 50 M is 15 and of the 30 B is 9, which leaves 35 and 21. A draw over all 80 rows
    // together would give such counts only by chance.
    EXPECT_NE(out.find("56 examples: 35 M (Red), 21 B (Blue)"), std::string::npos) << out;
    EXPECT_NE(out.find("24 examples: 15 M (Red), 9 B (Blue)"), std::string::npos) << out;
    run("7", "b");
    run("8", "c");
    EXPECT_EQ(Text(dir.Path("test/a.pbl")), Text(dir.Path("test/b.pbl")));
    EXPECT_EQ(Text(dir.Path("a.pbl")), Text(dir.Path("b.pbl")));
    // The counts are the same for both seeds, so the difference lies in which rows were drawn.
    EXPECT_NE(Text(dir.Path("test/a.pbl")), Text(dir.Path("test/c.pbl")));
}

TEST(Import, HoldBackDrawsFromEachClassAlike) {
    std::vector<bool> blue;
    for (int i = 0; i < 100; ++i) blue.push_back(i % 4 == 0);  // 75 Red, 25 Blue
    const auto held = booktool::HoldBack(blue, 0.3, 42);
    int n[2] = {0, 0};
    // The bools serve as numbers: blue picks the counter, 0 for Red and 1 for Blue, and held adds
    // 1 for a row held back.
    for (size_t i = 0; i < blue.size(); ++i) n[blue[i]] += held[i];
    EXPECT_EQ(n[0], 23);  // 22.5 rounded
    EXPECT_EQ(n[1], 8);   // 7.5 rounded
    EXPECT_EQ(booktool::HoldBack(blue, 0.3, 42), held);
    // Were the seed ignored, the equality above would still hold; this line shows that it matters.
    EXPECT_NE(booktool::HoldBack(blue, 0.3, 43), held);
    EXPECT_EQ(booktool::HoldBack(blue, 0, 42), std::vector<bool>(100, false));
}

TEST(Import, PagesHoldBothClassesAtMost20OfEachSpreadEvenly) {
    std::vector<bool> blue;
    for (int i = 0; i < 45; ++i) blue.push_back(false);
    for (int i = 0; i < 7; ++i) blue.push_back(true);
    std::string err;
    // The larger class sets the number of pages: 45 Red at 20 a page need 3. The 7 Blue are then
    // dealt out as 3, 2 and 2, with the odd one on the first page.
    const auto pages = vesk::LayOutPages(blue, err);
    ASSERT_EQ(pages.size(), 3u) << err;
    const int red[3] = {15, 15, 15}, bl[3] = {3, 2, 2};
    size_t seen = 0;
    for (size_t p = 0; p < 3; ++p) {
        int n[2] = {0, 0};
        for (size_t k = 0; k < pages[p].size(); ++k) {
            // A page is a list of indices into blue, so each one leads back to its example's
            // class.
            ++n[blue[pages[p][k]]];
            if (k) {
                // Strictly rising indices also mean that no example stands twice on a page.
                EXPECT_LT(pages[p][k - 1], pages[p][k]) << "in their order";
            }
        }
        EXPECT_EQ(n[0], red[p]);
        EXPECT_EQ(n[1], bl[p]);
        seen += pages[p].size();
    }
    // No example may be lost when the pages are filled: the sizes must add up to all 52.
    EXPECT_EQ(seen, blue.size());
    // Three pages for 45 Red need at least 3 Blue.
    blue.resize(47);
    // Cutting the list to 47 leaves the 45 Red and 2 Blue. A failure is told by an empty result
    // with the reason in err.
    EXPECT_TRUE(vesk::LayOutPages(blue, err).empty());
    EXPECT_NE(err.find("2 Blue examples cannot stand on each of the 3 pages"), std::string::npos) << err;
}

TEST(Import, ValuesAreWrittenPlainWithinAMilliardth) {
    for (double v : {0.0, -0.0, 1.0, -1.0, 1.0 / 3, -2.0 / 3, 1e-11, 12345.678901234567, -0.25}) {
        // The text must not use an exponent, even for 1e-11, where the usual shortest form would.
        // Such a small value may come out as 0, which is still within the tolerance.
        const std::string t = booktool::ValueText(v);
        EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << t;
        EXPECT_NEAR(std::stod(t), v, 1e-9) << t;
    }
    // A negative zero is written without its sign.
    EXPECT_EQ(booktool::ValueText(-0.0), "0");
    EXPECT_EQ(booktool::ValueText(-0.25), "-0.25");
    EXPECT_EQ(booktool::ValueText(1), "1");
    // The range is zero here, so the plain formula would divide 0 by 0; the column gets the middle
    // value instead.
    EXPECT_EQ(booktool::Scaled(5, 5, 5), 0) << "a constant column";
    // 2 * (7 - 1) / (4 - 1) - 1 = 3. New rows scored with an old scale can lie outside the
    // training range, and clipping would hide how far.
    EXPECT_EQ(booktool::Scaled(7, 1, 4), 3) << "beyond the range, not clipped";
}

}  // namespace
