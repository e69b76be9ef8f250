// Reading CSV files: the delimiter, quotes, blank lines and the line each
// row starts on.
#include <gtest/gtest.h>

#include "tests/booktool/booktool_fixture.h"
#include "tools/booktool/csv_table.h"

namespace {

using booktool::CsvTable;
using booktool::Failure;
using booktool::ReadCsv;
using booktooltest::TempDir;

using Rows = std::vector<std::vector<std::string>>;

// Leaves out the line numbers, so that a whole table can be compared with a literal.
Rows FieldsOf(const CsvTable& t) {
    Rows r;
    for (const auto& row : t.rows) r.push_back(row.fields);
    return r;
}

// In "a,b;c" comma and semicolon occur once each, and the comma wins the tie; it is also the
// answer when no delimiter occurs. In the quoted case the two semicolons do not count against the
// one comma outside.
TEST(Csv, DelimiterIsTheOneTheFirstLineUsesMost) {
    struct Case {
        const char* text;
        char delimiter;
    } cases[] = {
        {"a,b;c\n1,2;3\n", ','}, {"a;b;c,d\n", ';'},
        {"a\tb\tc\n", '\t'},     {"\"x;y;z\",b\n", ','},  // inside quotes nothing counts
        {"single\n", ','},
    };
    for (const Case& c : cases) EXPECT_EQ(booktool::DetectDelimiter(c.text), c.delimiter) << c.text;
}

TEST(Csv, QuotesBlanksAndLineEnds) {
    TempDir dir;
    CsvTable t;
    Failure f;
    ASSERT_TRUE(
        ReadCsv(dir.Write("a.csv", "\xEF\xBB\xBFname, \"a, b\" ,\"say \"\"hi\"\"\"\r\n\r\n\n 1 ,2,3\n4,,6"), t, f))
        << f.Text();
    EXPECT_EQ(FieldsOf(t), (Rows{{"name", "a, b", "say \"hi\""}, {"1", "2", "3"}, {"4", "", "6"}}));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].line, 1);
    EXPECT_EQ(t.rows[1].line, 4) << "blank lines are skipped but counted";
    EXPECT_EQ(t.rows[2].line, 5);

    // A tab file keeps blanks inside its fields as they are.
    ASSERT_TRUE(ReadCsv(dir.Write("t.csv", "a b\tc\n1\t2 \n"), t, f));
    // The blank inside "a b" does not split the field, while the one after "2" is dropped.
    EXPECT_EQ(t.delimiter, '\t');
    EXPECT_EQ(FieldsOf(t), (Rows{{"a b", "c"}, {"1", "2"}}));
    // With the semicolon as delimiter a decimal comma stays in its field; ParseNumber refuses it
    // later.
    ASSERT_TRUE(ReadCsv(dir.Write("s.csv", "a;b\n1,5;2\n"), t, f));
    EXPECT_EQ(FieldsOf(t), (Rows{{"a", "b"}, {"1,5", "2"}}));
}

TEST(Csv, QuoteOutOfPlaceNamesItsLineAndField) {
    TempDir dir;
    CsvTable t;
    Failure f;
    EXPECT_FALSE(ReadCsv(dir.Write("q.csv", "a,b,c\n1,\"2\"x,3\n"), t, f));
    EXPECT_EQ(f.Text().substr(0, f.Text().find(": ")), dir.Path("q.csv") + ":2:2");
    EXPECT_FALSE(ReadCsv(dir.Write("u.csv", "a,b\n1,\"open\n"), t, f));
    // A quote that is not closed is reported at the line it opened on, not at the end of the file.
    EXPECT_EQ(f.line, 2);
    EXPECT_FALSE(ReadCsv(dir.Path("missing.csv"), t, f));
    EXPECT_EQ(f.Text(), dir.Path("missing.csv") + ":1:1: the file cannot be opened for reading");
}

TEST(Csv, Numbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1", true, 1},      {" -2.5 ", true, -2.5}, {"3e-2", true, 0.03}, {".5", true, 0.5}, {"+7.", true, 7},
        {"", false, 0},      {"abc", false, 0},      {"1,5", false, 0},    {"nan", false, 0}, {"inf", false, 0},
        {"1e999", false, 0}, {"0x10", false, 0},     {"1 2", false, 0},
    };
    // The whole text must be one finite decimal number, apart from blanks around it. Forms that
    // strtod would take, such as "nan", "inf" and "0x10", are refused, as is the overflowing
    // "1e999".
    for (const Case& c : cases) {
        double v = 99;
        EXPECT_EQ(booktool::ParseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
