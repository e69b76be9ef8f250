// The text-file reader: lines, numbers across blanks and line ends, the
// deferred error that makes the end tests answer true, and the conversions.
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "text/text_file.h"

namespace {

using testsupport::TempDir;
using text::TextFile;

class TextFileTest : public ::testing::Test {
protected:
    TextFile& Open(const std::string& text) {
        EXPECT_TRUE(f.Open(dir.Write("f.txt", text)));
        return f;
    }
    TempDir dir;
    TextFile f;
};

TEST_F(TextFileTest, LinesAreCutAndTheirRestSkipped) {
    Open("abcdef\r\nxy\n\nlast");
    EXPECT_EQ(f.ReadLine(3), "abc");
    EXPECT_EQ(f.ReadLine(80), "xy");
    EXPECT_TRUE(f.Eoln());
    EXPECT_FALSE(f.Eof());
    EXPECT_EQ(f.ReadLine(80), "");
    EXPECT_EQ(f.ReadLine(80), "last");
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadLine(80), "");  // at the end: empty, no error
    EXPECT_EQ(f.IOResult(), 0);
}

TEST_F(TextFileTest, NumbersSkipBlanksTabsAndLineEnds) {
    Open("  12\t-3\n\n   $1F\n 2.5e1 -0.125\n7");
    EXPECT_EQ(f.ReadInteger(), 12);
    EXPECT_EQ(f.ReadInteger(), -3);
    EXPECT_TRUE(f.Eoln());
    EXPECT_EQ(f.ReadInteger(), 31);
    EXPECT_TRUE(f.Eoln());
    EXPECT_EQ(f.ReadReal(), real6::Real(25.0));
    EXPECT_EQ(f.ReadReal(), real6::Real(-0.125));
    EXPECT_EQ(f.ReadInteger(), 7);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadInteger(), 0);  // at the end of the file: 0 without an error
    EXPECT_EQ(f.IOResult(), 0);
}

TEST_F(TextFileTest, BadNumberLeavesAnErrorThatEndsEverything) {
    Open("1 x2 3\nmore\n");
    EXPECT_EQ(f.ReadInteger(), 1);
    EXPECT_EQ(f.ReadInteger(), 0);
    // The error is pending: the end tests answer true, reads do nothing.
    EXPECT_TRUE(f.Eoln());
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadInteger(), 0);
    EXPECT_EQ(f.ReadLine(80), "");
    EXPECT_EQ(f.IOResult(), TextFile::InvalidNumber);
    // Fetched and cleared: reading goes on behind the bad token.
    EXPECT_EQ(f.IOResult(), 0);
    EXPECT_EQ(f.ReadInteger(), 3);
    EXPECT_EQ(f.ReadLine(80), "");
    EXPECT_EQ(f.ReadLine(80), "more");
}

TEST_F(TextFileTest, CharacterAtLineEndIsCarriageReturn) {
    Open("r\n\nL");
    EXPECT_EQ(f.ReadChar(), 'r');
    EXPECT_EQ(f.ReadChar(), '\r');  // the line end is not passed
    f.ReadLn();
    EXPECT_EQ(f.ReadChar(), '\r');
    f.ReadLn();
    EXPECT_EQ(f.ReadChar(), 'L');
    EXPECT_EQ(f.ReadChar(), char(26));
}

TEST_F(TextFileTest, CtrlZEndsTheFile) {
    Open("one\n\x1Atwo\n");
    EXPECT_EQ(f.ReadLine(80), "one");
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadLine(80), "");
}

TEST_F(TextFileTest, UnopenedFileIsAnError) {
    EXPECT_FALSE(f.Open(dir.Path("none")));
    EXPECT_TRUE(f.Eof());
    EXPECT_NE(f.IOResult(), 0);
    EXPECT_FALSE(f.Open(dir.path()));
    EXPECT_FALSE(f.IsOpen());
    TextFile never;
    EXPECT_TRUE(never.Eoln());
    EXPECT_EQ(never.IOResult(), TextFile::NotOpen);
}

TEST_F(TextFileTest, PlacesCountLinesOfEveryEndAndColumnsFromOne) {
    Open("ab\r\ncd\ref\n\n  12\tx9\n");
    EXPECT_EQ(f.Here().Line, 1);
    EXPECT_EQ(f.Here().Column, 1);
    EXPECT_EQ(f.ReadLine(1), "a");  // the rest of the line is passed all the same
    EXPECT_EQ(f.Here().Line, 2);
    EXPECT_EQ(f.ReadChar(), 'c');
    EXPECT_EQ(f.Here().Column, 2);
    f.ReadLn();  // a lone CR ends a line too
    EXPECT_EQ(f.Here().Line, 3);
    EXPECT_EQ(f.Here().Column, 1);
    // Tokens skip blanks, tabs and line ends; their place is where they begin.
    EXPECT_EQ(f.ReadInteger(), 0);
    EXPECT_EQ(f.Token(), "ef");
    EXPECT_EQ(f.TokenPlace().Line, 3);
    EXPECT_EQ(f.TokenPlace().Column, 1);
    EXPECT_EQ(f.IOResult(), TextFile::InvalidNumber);
    EXPECT_EQ(f.ReadInteger(), 12);
    EXPECT_EQ(f.TokenPlace().Line, 5);
    EXPECT_EQ(f.TokenPlace().Column, 3);
    EXPECT_EQ(f.Here().Column, 5);
    // A token that fails stays the one named while its error is pending.
    EXPECT_EQ(f.ReadReal(), real6::Real(0));
    EXPECT_EQ(f.Pending(), TextFile::InvalidNumber);
    EXPECT_EQ(f.ReadReal(), real6::Real(0));
    EXPECT_EQ(f.Token(), "x9");
    EXPECT_EQ(f.TokenPlace().Column, 6);
    EXPECT_EQ(f.Pending(), TextFile::InvalidNumber) << "asking does not clear";
    EXPECT_EQ(f.IOResult(), TextFile::InvalidNumber);
    // At the end the place is behind the last line.
    f.ReadLn();
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.Here().Line, 6);
    EXPECT_EQ(f.Here().Column, 1);
}

TEST(StrToInt, StandardIntegerConversion) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},           {"  42", true, 42},     {"+7", true, 7},     {"-12", true, -12},
        {"$ff", true, 255},       {"$7FFF", true, 32767}, {"-$10", true, -16}, {"32767", true, 32767},
        {"-32768", true, -32768}, {"32768", false, 0},    {"", false, 0},      {"   ", false, 0},
        {"-", false, 0},          {"$", false, 0},        {"1 ", false, 0},    {"1a", false, 0},
        {"$g", false, 0},         {"0x10", false, 0},     {"1.0", false, 0},   {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        int16_t v = 1234;
        EXPECT_EQ(text::StrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(StrToReal, DecimalReals) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] =
        {
            {"0", true, 0},     {"1.5", true, 1.5},  {"-2", true, -2},    {"+0.25", true, 0.25},
            {"3.", true, 3},    {".5", true, 0.5},   {"1e3", true, 1000}, {"2.5E-1", true, 0.25},
            {"1e-50", true, 0},  // below the 6-byte range: 0
            {"1e39", false, 0},  // beyond it
            {"", false, 0},     {".", false, 0},     {"e5", false, 0},    {"1e", false, 0},
            {"1,5", false, 0},  {"0x1p3", false, 0}, {"inf", false, 0},   {"nan", false, 0},
            {"--1", false, 0},  {"1.5.2", false, 0},
        };
    for (const Case& c : cases) {
        real6::Real v = 99;
        EXPECT_EQ(text::StrToReal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.value(), c.value) << c.text;
        }
    }
}

}  // namespace
