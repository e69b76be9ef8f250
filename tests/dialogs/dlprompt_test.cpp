/*
 * Checks the number parsers and the one-line prompts of dledit by typing scripted keys and looking
 * at what the user would have seen. A test queues keys in the feeder, calls a prompt that reads
 * them until it can return, then compares the answer, the recorded screens and the keys left over.
 * Shot n, counted from 0, is the screen at the moment key n is read, so the effect of a key shows
 * in the shot after it. Keys have to be queued before the call that reads them.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "dialogs/dledit.h"
#include "pc/heap.h"
#include "pc/program.h"
#include "screen/tograph.h"
#include "tests/dialogs/dialog_fixture.h"

using namespace dledit;
using namespace dialogtest;

namespace {

class PromptTest : public DialogTest {
protected:
    // googletest builds a new fixture object for each test. Within one test the shots pile up over
    // successive calls, so loops that look at shots[0] clear them first.
    Feeder feeder;
};

uint16_t K(char c) { return keys::WordOfChar(c); }

// The padded message of an invalid number as the message box shows it:
// row 9 from column (80 - W) / 2.
std::string InvalidBox(int w) {
    // The message has 32 characters, so w = 33 adds one blank. A w below 32 would wrap the
    // unsigned subtraction round to a huge length.
    std::string m = "Invalid number. Press any key...";
    return m + std::string(size_t(w) - m.size(), ' ');
}

}  // namespace

// Leading blanks, one sign and then $ for hexadecimal are taken, but a trailing blank is refused.
// The limits are not symmetric: -2147483648 passes while 2147483648 does not, and $80000000 is
// refused rather than wrapped to a negative number.
TEST(NumberText, IntegersInPascalForm) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", true, 12},
        {"  12", true, 12},
        {"+5", true, 5},
        {"-40", true, -40},
        {"$1F", true, 31},
        {"$1f", true, 31},
        {"-$10", true, -16},
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"$7FFFFFFF", true, 0x7FFFFFFF},
        {"2147483648", false, 0},
        {"$80000000", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"12 ", false, 0},
        {"$G", false, 0},
        {"1.0", false, 0},
        {"--1", false, 0},
        {"+$", false, 0},
    };
    for (const Case& c : cases) {
        // No case has the value -7, so finding it afterwards shows that a refused text leaves the
        // variable alone.
        int32_t v = -7;
        EXPECT_EQ(StrToLong(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -7) << c.text;
        }
    }
}

// Unlike StrToLong, blanks are accepted on both sides. The range ends between 1.7e38 and 1.71e38;
// too small a number such as 1e-400 becomes 0 and is accepted, while 1e400 is refused. The forms
// 0x10, inf and nan, which C's strtod would take, are refused.
TEST(NumberText, RealsInDecimalNotation) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0.5", true, 0.5},       {" 0.5 ", true, 0.5},  {"-1.25e2", true, -125},  {"+2", true, 2},
        {"3", true, 3},           {".5", true, 0.5},     {"5.", true, 5},          {"1E3", true, 1000},
        {"2.5e-3", true, 0.0025}, {"1e38", true, 1e38},  {"1.7e38", true, 1.7e38}, {"-1.7e38", true, -1.7e38},
        {"1e-400", true, 0},      {"1.71e38", false, 0}, {"1e39", false, 0},       {"1e400", false, 0},
        {"", false, 0},           {"abc", false, 0},     {".", false, 0},          {"1e", false, 0},
        {"1e+", false, 0},        {"--2", false, 0},     {"1.2.3", false, 0},      {"1 2", false, 0},
        {"0x10", false, 0},       {"inf", false, 0},     {"nan", false, 0},        {"$10", false, 0},
    };
    for (const Case& c : cases) {
        double v = -7;
        EXPECT_EQ(StrToReal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(PromptTest, ReadIntegerTakesAny16BitNumberWhenLowEqualsHigh) {
    // Prompt 17 + field 15 + 1 = 33 columns: the padded message box.
    const std::string prompt = "Unknown entries: ";
    // The first Enter submits 32768, one above the 16-bit maximum, and Space dismisses the message
    // box. The first character of -32768 then replaces the refused text instead of adding to it.
    feeder.Text("32768").Key(keys::Enter).Key(keys::Space).Text("-32768").Key(keys::Enter);
    bool esc = true;
    int16_t i = 5;
    ReadInteger(prompt, 10, 5, 15, 0x1F, 0x70, 0, 0, esc, i);
    EXPECT_FALSE(esc);
    EXPECT_EQ(i, -32768);
    EXPECT_EQ(feeder.Pending(), 0u);
    // The box waited for its key with the padded message on row 9.
    const Screen& box = feeder.shots[6];
    // Five digits and Enter are shots 0 to 5, so shot 6 is taken at the Space. The box starts at
    // column (80 - 33) / 2 = 23 and ends at 55, where the padding blank must have the box colour
    // too.
    EXPECT_EQ(box.Text(9, (80 - 33) / 2, 33), InvalidBox(33));
    EXPECT_EQ(box.Attr(9, (80 - 33) / 2 + 32), 0x4E);
    // The text stayed in the field for correction.
    EXPECT_EQ(feeder.shots[7].Text(10, 5 + 17, 6), "32768 ");
    // These options outlive the call, so their state after it is checked as well.
    EXPECT_FALSE(options.TrimBlanks);
    EXPECT_TRUE(options.EditMapCtrls);
}

TEST_F(PromptTest, ReadIntegerRingsTheBellInANarrowField) {
    // 3 + 6 + 1 = 10 columns cannot hold the 32-character message, so the refusal is a bell on
    // stdout. No key is spent on dismissing a box: the $ already belongs to the new number.
    feeder.Text("32768").Key(keys::Enter).Text("$1F").Key(keys::Enter);
    bool esc = true;
    int16_t i = 0;
    ::testing::internal::CaptureStdout();
    ReadInteger("N: ", 10, 5, 6, 0x1F, 0x70, 0, 0, esc, i);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\a");
    EXPECT_EQ(i, 31);
    EXPECT_EQ(feeder.Pending(), 0u);
}

TEST_F(PromptTest, ReadIntegerConversionsAndBounds) {
    // The text " 12 " passes although StrToLong refuses a trailing blank, so the prompt has to
    // drop blanks before converting. The bounds 1 and 5 are themselves accepted.
    struct Case {
        std::string typed;
        int16_t low, high;
        int16_t want;
    } cases[] = {
        {" 12 ", 0, 0, 12},     {"$1F", 0, 0, 31}, {"-32768", 0, 0, -32768},
        {"32767", 0, 0, 32767}, {"1", 1, 5, 1},    {"5", 1, 5, 5},
    };
    for (const Case& c : cases) {
        feeder.Text(c.typed).Key(keys::Enter);
        bool esc = true;
        int16_t i = 99;
        ReadInteger("N: ", 10, 5, 6, 0x1F, 0x70, c.low, c.high, esc, i);
        EXPECT_EQ(i, c.want) << c.typed;
        EXPECT_EQ(feeder.Pending(), 0u) << c.typed;
    }
    // Out of the bounds: refused, then a number inside them.
    ::testing::internal::CaptureStdout();
    // 6 lies above the range and 0 below it, so each costs one bell before 3 ends the call.
    feeder.Text("6").Key(keys::Enter).Text("0").Key(keys::Enter).Text("3").Key(keys::Enter);
    bool esc = true;
    int16_t i = 2;
    ReadInteger("N: ", 10, 5, 6, 0x1F, 0x70, 1, 5, esc, i);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a\a");
    EXPECT_EQ(i, 3);
}

TEST_F(PromptTest, EscLeavesTheNumberAsItWas) {
    // 77 and 0.7 would both be acceptable numbers, so it is Esc alone that keeps 4 and 0.25.
    feeder.Text("77").Key(keys::Esc);
    bool esc = false;
    int16_t i = 4;
    ReadInteger("N: ", 10, 5, 6, 0x1F, 0x70, 0, 0, esc, i);
    EXPECT_TRUE(esc);
    EXPECT_EQ(i, 4);
    feeder.Text("0.7").Key(keys::Esc);
    real6::Real r = 0.25;
    ReadReal("R: ", 10, 5, 10, 0x1F, 0x70, 2, 0.0, 1.0, esc, r);
    EXPECT_TRUE(esc);
    EXPECT_EQ(r.value(), 0.25);
}

TEST_F(PromptTest, ReadRealShowsTheDefaultAndKeepsItsBounds) {
    bool esc = true;
    real6::Real r = 0.5;
    // The default as shown, then both bounds accepted.
    for (const char* typed : {"0", "1"}) {
        feeder.shots.clear();
        feeder.Text(typed).Key(keys::Enter);
        // The pass before left its typed number in r, and the default shown comes from r.
        r = 0.5;
        ReadReal("Level: ", 10, 5, 10, 0x1F, 0x70, 4, 0.0, 1.0, esc, r);
        // The field starts at column 5 + 7 = 12, right after the prompt.
        EXPECT_EQ(feeder.shots[0].Text(10, 12, 7), "0.5000 ");
        EXPECT_EQ(r.value(), std::stod(typed));
    }
    // 1.5 is refused (a bell: 7 + 10 + 1 columns), 0.75 taken.
    ::testing::internal::CaptureStdout();
    feeder.Text("1.5").Key(keys::Enter).Text(" 0.75 ").Key(keys::Enter);
    ReadReal("Level: ", 10, 5, 10, 0x1F, 0x70, 4, 0.0, 1.0, esc, r);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a");
    EXPECT_EQ(r.value(), 0.75);
    // Low = High: any real, but nothing beyond the 6-byte range.
    ::testing::internal::CaptureStdout();
    // Equal bounds lift the range check but not the limit of the type, so 1e39 still rings the
    // bell.
    feeder.Text("1e39").Key(keys::Enter).Text("-123.5").Key(keys::Enter);
    ReadReal("Level: ", 10, 5, 10, 0x1F, 0x70, 1, 0.0, 0.0, esc, r);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a");
    EXPECT_EQ(r.value(), -123.5);
    EXPECT_EQ(feeder.Pending(), 0u);
}

TEST_F(PromptTest, ReadRealFormatsWithItsDecimals) {
    struct Case {
        double value;
        uint8_t decimals;
        const char* shown;
    } cases[] = {{0.5, 4, "0.5000"},
                 {2, 0, "2"},
                 {-0.125, 2, "-0.13"} /* a tie goes away from zero */,
                 {12.5, 1, "12.5"}};
    // -0.125 is exact in binary and therefore a true tie at two decimals; rounding half to even
    // would show -0.12 instead.
    for (const Case& c : cases) {
        feeder.shots.clear();
        feeder.Key(keys::Enter);
        bool esc = true;
        real6::Real r = c.value;
        ReadReal("R: ", 10, 5, 12, 0x1F, 0x70, c.decimals, 0.0, 0.0, esc, r);
        std::string shown = feeder.shots[0].Text(10, 8, 12);
        EXPECT_EQ(shown.substr(0, shown.find(' ')), c.shown) << c.value;
    }
}

TEST_F(PromptTest, YesOrNoWithADefaultLetter) {
    // With y or n as the default, Enter answers at once. With x there is no default, so Enter, q
    // and F1 are read and ignored until y or n comes; the empty queue afterwards shows that they
    // were consumed.
    struct Case {
        char def;
        std::initializer_list<uint16_t> ks;
        bool want;
    } cases[] = {
        {'y', {K('y')}, true},
        {'y', {K('Y')}, true},
        {'y', {K('n')}, false},
        {'y', {K('N')}, false},
        {'y', {keys::Enter}, true},
        {'n', {keys::Enter}, false},
        {'N', {K('y')}, true},
        {'x', {keys::Enter, K('q'), keys::F(1), K('y')}, true},
        {'x', {keys::Enter, K('n')}, false},
    };
    for (const Case& c : cases) {
        feeder.Keys(c.ks);
        EXPECT_EQ(YesOrNo(" Again ? ", 11, 30, 0x4E, c.def), c.want) << c.def;
        EXPECT_EQ(feeder.Pending(), 0u) << c.def;
    }
}

TEST_F(PromptTest, YesOrNoShowsItsPromptAndPutsTheLineBack) {
    tograph::TClearWindow(0, 0, 25, 80, 0x07);
    Screen before = ShownScreen();
    feeder.Key(K('y'));
    YesOrNo(" Try again ? ", 11, 30, 0x4E, 'y');
    EXPECT_EQ(feeder.shots[0].Text(11, 30, 20), " Try again ?  [Y]  \x20");
    // The colour covers 13 prompt cells, 5 for the default in brackets with its blanks, and one
    // more: columns 30 to 48.
    EXPECT_EQ(feeder.shots[0].Attr(11, 48), 0x4E);
    EXPECT_EQ(feeder.shots[0].Attr(11, 49), 0x07);
    feeder.Key(K('n'));
    YesOrNo("Sure?", 11, 30, 0x4E, 'x');
    EXPECT_EQ(feeder.shots[1].Text(11, 30, 7), "Sure?  ");
    // Without a default there is no bracketed letter, so just 5 + 1 cells are coloured, columns 30
    // to 35.
    EXPECT_EQ(feeder.shots[1].Attr(11, 35), 0x4E);
    EXPECT_EQ(feeder.shots[1].Attr(11, 36), 0x07);
    EXPECT_EQ(ShownScreen().cells, before.cells);
}

TEST_F(PromptTest, InputBoxCells) {
    Graphics();
    tograph::TClearWindow(0, 0, 25, 80, 0x07);
    Screen before = ShownScreen();
    // StartTalk opens the box, each Talk asks one question in it, and EndTalk restores the screen
    // underneath.
    StartTalk(" Pattern ");
    std::string s = "red";
    feeder.Key(K('b')).Key(K('l')).Key(keys::Enter);
    EXPECT_TRUE(Talk("Name of class 1:", s));
    // Typing replaces the old answer, so the result is "bl" and not "redbl".
    EXPECT_EQ(s, "bl");
    const Screen& box = feeder.shots[0];
    // Frame rows 9-14, columns 20-60, no shadow; title centred.
    EXPECT_EQ(box.Char(9, 20), 0xDA);
    EXPECT_EQ(box.Char(9, 60), 0xBF);
    EXPECT_EQ(box.Char(14, 20), 0xC0);
    EXPECT_EQ(box.Char(14, 60), 0xD9);
    EXPECT_EQ(box.Attr(9, 20), 0x1F);
    // The box is 41 columns wide and the title 9, which puts it at 20 + (41 - 9) / 2 = 36.
    EXPECT_EQ(box.Text(9, 36, 9), " Pattern ");
    EXPECT_EQ(box.Attr(9, 36), 0x1F);
    EXPECT_EQ(box.Attr(15, 21), 0x07);
    EXPECT_EQ(box.Attr(10, 61), 0x07);
    EXPECT_EQ(box.Attr(10, 21), 0x11);
    EXPECT_EQ(box.Text(11, 23, 16), "Name of class 1:");
    EXPECT_EQ(box.Attr(11, 23), 0x1E);
    // The field: 35 cells from column 23 on row 12, the cursor cell after it.
    EXPECT_EQ(box.Text(12, 23, 4), "red ");
    for (int c = 23; c <= 58; ++c) EXPECT_EQ(box.Attr(12, c), 0x1E) << c;
    EXPECT_EQ(box.Attr(12, 59), 0x11);
    // A second question clears the box first; Esc is not a confirmation.
    feeder.Key(keys::Esc);
    EXPECT_FALSE(Talk("Class 2:", s));
    EXPECT_EQ(s, "bl");
    // The first question took three keys, so Esc is shot 3. The eight blanks show that the longer
    // first question was wiped.
    EXPECT_EQ(feeder.shots[3].Text(11, 23, 16), "Class 2:        ");
    EndTalk();
    EXPECT_EQ(ShownScreen().cells, before.cells);
    EXPECT_EQ(input.TalkBuffer, nullptr);
}

// The budget leaves too little for StartTalk, which must end the program with code 0 after the
// message; if it returned, exit(1) would fail the test. The queued Enter answers the message box.
TEST_F(PromptTest, NoMemoryForTheInputBoxEndsTheProgram) {
    EXPECT_EXIT(
        {
            feeder.Key(keys::Enter);
            static Feeder* f = &feeder;
            pc::ExitProc = [] {
                // This runs as the program ends. A lambda without captures cannot hold the
                // fixture, hence the static pointer to the feeder.
                std::fprintf(stderr, "shown: [%s] cleared: %d\n", f->shots.at(0).Text(9, 30, 20).c_str(),
                             ShownScreen().Attr(12, 40));
            };
            // Room for the message box, not for the input box.
            pc::heap::SetBudget(pc::heap::Used() + 300);
            StartTalk(" T ");
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "shown: \\[   Out of memory!   \\] cleared: 0");
}
