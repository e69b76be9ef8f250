// booktool on data as it comes: every fault of a messy CSV file in one run,
// missing markers, the user's labels kept and lined up, the names Teacher
// shows, ids and scores in the answers, values beyond the training range.
#include <gtest/gtest.h>

#include "tests/booktool/booktool_fixture.h"
#include "tools/booktool/display_width.h"

namespace {

using booktooltest::Booktool;
using booktooltest::Names;
using booktooltest::SixByteMap;
using booktooltest::TempDir;
using booktooltest::Text;

// Header, quoted comma, CR LF, byte order mark, UTF-8 labels, "", ? and NA
// cells, a row with a field too many.
const std::string MessyHead =
    "\xEF\xBB\xBFid,name,alcohol,proline,cls\r\n"
    "1,\"a, b\",12.5,?,доброкачественная\r\n"
    "2,x,NA,1200,злокачественная\r\n"
    "3,y,\"\",900,доброкачественная\r\n";
// Ids 5 and 6 follow the row with id 4, the one row in which Messy and Mended differ, so whatever
// changes between the two files comes from that row alone.
const std::string MessyTail =
    "5,w,11.4,1680,доброкачественная\r\n"
    "6,v,14.7,700,злокачественная\r\n";
const std::string Messy = MessyHead + "4,z,13,1000,злокачественная,extra\r\n" + MessyTail;
// The row of a field too many mended.
const std::string Mended = MessyHead + "4,z,13,1000,злокачественная\r\n" + MessyTail;

// Splits at line feeds and drops them, but a carriage return stays in its line. A line feed at the
// very end adds no empty element, a blank line in the middle does, and empty text gives an empty
// vector: "a\n\nb\n" becomes "a", "", "b". The size is therefore the number of lines a command
// printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> v;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        // Without a last line feed end is npos, and end - at is a huge count that substr cuts at
        // the end of the text.
        v.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return v;
}

TEST(RealData, AMessyFileIsRefusedWithEveryFaultInOneRun) {
    TempDir dir;
    dir.Write("m.csv", Messy);
    // Neither --na-values nor --holes is given, so every marker counts as a fault. The name column
    // is not among --columns, and its text raises none.
    const auto r = Booktool(dir.path(), {"import", "m.csv", "--class", "cls", "--columns", "alcohol,proline"});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> err = Lines(r.err);
    ASSERT_EQ(err.size(), 4u) << r.err;
    EXPECT_EQ(err[0].rfind("m.csv:2:4: \"?\" is not a number;", 0), 0u) << err[0];
    EXPECT_NE(err[0].find("--na-values"), std::string::npos) << err[0];
    EXPECT_EQ(err[1].rfind("m.csv:3:3: \"NA\" is not a number;", 0), 0u) << err[1];
    // An empty cell, even a quoted one, is a missing value without any --na-values, whereas NA on
    // the line before is a malformed number.
    EXPECT_EQ(err[2].rfind("m.csv:4:3: a missing value in \"alcohol\", which is not hole-able;", 0), 0u) << err[2];
    EXPECT_NE(err[2].find("--holes alcohol"), std::string::npos) << err[2];
    // Field 6 is the first one too many; the fault is reported for the row as a whole, not for a
    // column.
    EXPECT_EQ(err[3], "m.csv:5:6: 6 fields; expected 5, as many as the first row has");
    // The CSV file is still alone in the directory: a refused import leaves no output behind.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"m.csv"});

    // The markers named: a hole where the column is hole-able, a refusal
    // naming the column and --holes elsewhere.
    const auto n = Booktool(dir.path(), {"import", "m.csv", "--class", "cls", "--columns", "alcohol,proline",
                                         "--na-values", "?,NA", "--holes", "alcohol"});
    EXPECT_EQ(n.status, 1);
    // NA and the empty cell are now holes in alcohol. What remains is the question mark in proline
    // and the row of six fields.
    EXPECT_EQ(Lines(n.err).size(), 2u) << n.err;
    EXPECT_EQ(n.err.rfind("m.csv:2:4: a missing value (\"?\") in \"proline\", which is not hole-able;", 0), 0u)
        << n.err;
    EXPECT_NE(n.err.find("--holes proline"), std::string::npos) << n.err;
}

TEST(RealData, AtMost20FaultsAreShownThenTheCountOfTheRest) {
    TempDir dir;
    std::string csv = "a,cls\n";
    for (int i = 0; i < 25; ++i) {
        csv += 'x';
        // The number makes each bad cell unique, so a message can be matched to its row.
        csv += std::to_string(i);
        csv += i % 2 ? ",p\n" : ",q\n";
    }
    dir.Write("d.csv", csv);
    const auto r = Booktool(dir.path(), {"import", "d.csv", "--class", "cls"});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> err = Lines(r.err);
    // 20 faults and the line that counts the other 5.
    ASSERT_EQ(err.size(), 21u) << r.err;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(err[size_t(i)].rfind("d.csv:" + std::to_string(i + 2) + ":1: \"x" + std::to_string(i) + "\"", 0), 0u)
            << err[size_t(i)];
    EXPECT_EQ(err[20], "booktool: 5 more faults not shown (25 in all)");
}

TEST(RealData, TheMendedFileImportsAndScoresWithTheUsersLabelsIdsAndScores) {
    TempDir dir;
    dir.Write("m.csv", Mended);
    const auto r = Booktool(dir.path(), {"import", "m.csv", "--class", "cls", "--columns", "alcohol,proline",
                                         "--na-values", "?,NA", "--holes", "all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Teacher's screen shows \"доброкачественная\" (Red) as \"доброкачес\""), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Teacher's screen shows \"злокачественная\" (Blue) as \"злокачеств\""), std::string::npos);
    EXPECT_NE(Text(dir.Path("m.scale"))
                  .find("red,5,cls,,,доброкачественная\nblue,5,cls,,,злокачественная\n"
                        "missing,,,,,?\nmissing,,,,,NA\n"),
              std::string::npos)
        << "the user's values kept whole, and the markers";
    // The book: the holes are 0.
    EXPECT_EQ(Text(dir.Path("m.pbl")).substr(0, 24), "3 3\n-0.3333333333 0 1\nR\n") << Text(dir.Path("m.pbl"));

    // Output y follows alcohol, x follows proline.
    std::vector<double> w(25, 0.0);
    // The weights lie row by row, 5 to a row, with the receiving neuron as the row and the source
    // as the column, both from 0: here 3 * 5 + 1 = 16, below 4 * 5 + 0 = 20. The inputs cross over
    // to the outputs, so a swap of columns or of outputs would change the answers.
    w[3 * 5 + 1] = 1;  // neuron 4 (x) from proline
    w[4 * 5 + 0] = 1;  // neuron 5 (y) from alcohol
    dir.Write("n.map", SixByteMap(5, 2, 1, w));
    // No --na-values here: the markers in m.csv are understood through the "missing" lines that
    // import wrote to m.scale.
    const auto s = Booktool(dir.path(),
                            {"score", "n.map", "m.ptn", "m.csv", "--scale", "m.scale", "--id", "id", "--out", "a.csv"});
    ASSERT_EQ(s.status, 0) << s.err;
    const std::vector<std::string> a = Lines(Text(dir.Path("a.csv")));
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0], "example,id,class,x,y,answer,score");
    // Row 1: proline missing (0), alcohol 12.5 scales below 0: y < x, Blue.
    EXPECT_EQ(a[1].rfind("1,1,доброкачественная,0,-0.", 0), 0u) << a[1];
    // Alcohol runs from 11.4 to 14.7, so 12.5 scales to 2 * 1.1 / 3.3 - 1 = -0.333 and y is
    // negative while x is 0. The example is Red, so this answer is a wrong one.
    EXPECT_NE(a[1].find(",злокачественная,-0."), std::string::npos) << "Blue, y - x below 0: " << a[1];
    // Row 6: alcohol at its maximum, proline at its minimum.
    EXPECT_EQ(a[6].rfind("6,6,злокачественная,-0.", 0), 0u) << a[6];
    // Alcohol 14.7 scales to 1 and proline 700 to -1, so y is above x and the answer is Red with a
    // score above 0.
    EXPECT_NE(a[6].find(",доброкачественная,0."), std::string::npos) << a[6];
    // The table lined up by width on the screen, not by bytes.
    const std::vector<std::string> out = Lines(s.out);
    ASSERT_GE(out.size(), 4u) << s.out;
    // The two labels have 17 and 15 letters, at two bytes each in UTF-8, so padding by bytes would
    // shift the columns.
    EXPECT_EQ(booktool::DisplayWidth(out[1]), booktool::DisplayWidth(out[2])) << s.out;
    EXPECT_EQ(booktool::DisplayWidth(out[2]), booktool::DisplayWidth(out[3])) << s.out;

    // A book beside its scale file is named the same way.
    const auto b = Booktool(dir.path(), {"score", "n.map", "m.ptn", "m.pbl"});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.out.find("3 доброкачественная (Red), 3 злокачественная (Blue)"), std::string::npos) << b.out;
}

TEST(RealData, LabelsThatTeacherWouldShowAlikeAreRefusedWithTheRemedy) {
    TempDir dir;
    // The two spellings differ only near their end, and their first ten letters, all that the
    // screen shows, are the same.
    dir.Write("d.csv", "v,cls\n1,доброкачественная\n2,доброкачественный\n3,доброкачественный\n");
    const auto r = Booktool(dir.path(), {"import", "d.csv", "--class", "cls"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("d.csv:1:2: the classes \"доброкачественная\" (Red) and \"доброкачественный\" (Blue) "
                          "would both show as \"доброкачес\"",
                          0),
              0u)
        << r.err;
    // Code page 866 has neither character, so both turn into a question mark. Red goes to 乙
    // although 甲 comes first in the file; 乙 is the lower in byte order.
    dir.Write("c.csv", "v,cls\n1,甲\n2,乙\n3,甲\n4,乙\n");
    const auto c = Booktool(dir.path(), {"import", "c.csv", "--class", "cls"});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.err,
              "c.csv:1:2: the classes \"乙\" (Red) and \"甲\" (Blue) would both show as \"?\" on Teacher's "
              "screen (10 characters of code page 866); choose the names it shows with --red-name and "
              "--blue-name\n");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"c.csv", "d.csv"}));
    const auto ok = Booktool(dir.path(),
                             {"import", "c.csv", "--class", "cls", "--red-name", "yi", "--blue-name", "jia"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    // The pattern file carries the names for the screen, while the user's own labels still appear
    // in what import and score print.
    EXPECT_EQ(Text(dir.Path("c.ptn")).substr(0, 8), "yi\njia\n\n");
    EXPECT_NE(ok.out.find("Teacher's screen shows \"乙\" (Red) as \"yi\""), std::string::npos) << ok.out;
    // score names them as the user does.
    dir.Write("n.map", SixByteMap(4, 2, 1));
    const auto s = Booktool(dir.path(), {"score", "n.map", "c.ptn", "c.csv", "--scale", "c.scale"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("2 乙 (Red), 2 甲 (Blue)"), std::string::npos) << s.out;
    const std::vector<std::string> out = Lines(s.out);
    EXPECT_EQ(booktool::DisplayWidth(out[1]), booktool::DisplayWidth(out[2])) << s.out;
}

TEST(RealData, ValuesBeyondTheTrainingRangeAreCountedOrRefused) {
    TempDir dir;
    dir.Write("d.csv", "alcohol,proline,cls\n11.41,278,p\n14.75,1680,q\n13,900,p\n12,700,q\n");
    ASSERT_EQ(Booktool(dir.path(), {"import", "d.csv", "--class", "cls"}).status, 0);
    dir.Write("n.map", SixByteMap(5, 2, 1));
    // 1680 + a tenth of the range 278 .. 1680 is 1820.2: 1820 is within.
    dir.Write("new.csv", "alcohol,proline,cls\n99,1e9,\n13,1820,p\n12,2000,\n13,1821,q\n13,1e9,\n");
    // For alcohol the limit is 14.75 + 0.334 = 15.084, which only 99 passes. For proline 1821 is
    // just over 1820.2, and with 2000 and the two cells of 1e9 that makes 4 rows, of which three
    // are quoted. Rows with an empty class are checked as well.
    const auto w = Booktool(dir.path(), {"score", "n.map", "d.ptn", "new.csv", "--scale", "d.scale"});
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.err,
              "new.csv:2:1: warning: 1 row has alcohol beyond the training range (max 14.75) by more than a tenth of "
              "it: \"99\" (line 2); the net never saw such values (--strict-range refuses them)\n"
              "new.csv:2:2: warning: 4 rows have proline beyond the training range (max 1680) by more than a tenth "
              "of it: \"1e9\" (line 2), \"2000\" (line 4), \"1821\" (line 5), ...; the net never saw such values "
              "(--strict-range refuses them)\n");
    const auto s = Booktool(
        dir.path(), {"score", "n.map", "d.ptn", "new.csv", "--scale", "d.scale", "--strict-range", "--out", "a.csv"});
    EXPECT_EQ(s.status, 1);
    // The strict run reports each cell on its own line instead of one line per column: 1 for
    // alcohol and 4 for proline.
    EXPECT_EQ(Lines(s.err).size(), 5u) << s.err;
    EXPECT_EQ(s.err.rfind("new.csv:2:1: \"99\" in alcohol lies beyond the training range 11.41 to 14.75", 0), 0u)
        << s.err;
    EXPECT_EQ(s.out, "");
    // a.csv is absent although --out names it: the refusal comes before any answer is written.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"d.csv", "d.pbl", "d.ptn", "d.scale", "n.map", "new.csv"}));
}

TEST(RealData, DisplayWidthCountsColumnsOnTheScreen) {
    EXPECT_EQ(booktool::DisplayWidth("abc"), 3u);
    EXPECT_EQ(booktool::DisplayWidth("доброкачес"), 10u);
    EXPECT_EQ(booktool::DisplayWidth("甲乙"), 4u);
    // The accent is a code point of its own that takes no column, so two code points in three
    // bytes have width 1.
    EXPECT_EQ(booktool::DisplayWidth("e\xCC\x81"), 1u) << "a combining accent";
    EXPECT_EQ(booktool::PadLeft("甲", 4), "  甲");
    EXPECT_EQ(booktool::PadRight("bé", 4), "bé  ");
}

TEST(RealData, ImportTest0KeepsEveryRowForTraining) {
    TempDir dir;
    dir.Write("d.csv", "v,cls\n1,p\n2,q\n3,p\n4,q\n5,p\n6,q\n");
    const auto r = Booktool(dir.path(), {"import", "d.csv", "--class", "cls", "--test", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"d.csv", "d.pbl", "d.ptn", "d.scale"}));
    const auto c = Booktool(dir.path(), {"check", "d.ptn", "d.pbl"});
    // All six rows, 3 of each class, are in the training book, so none was held back.
    EXPECT_EQ(c.out, "ok: 1 pages, 3 red, 3 blue, entry size 2, hole-able 0\n");
}

}  // namespace
