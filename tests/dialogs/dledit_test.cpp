/*
 * Feeds key words to ReadString, the one-line field editor, and checks the text, the escape flag,
 * the closing command and the screen. One shot is taken before each key acts, so shot i shows the
 * state that key i meets. Tests that need the cursor or the keyboard flags at that moment install
 * a key function that records them and then passes on the real key. Options, the key function and
 * the flags are global and outlast a test, so the options and the key function are set back after
 * use.
 */
#include <gtest/gtest.h>

#include "dialogs/dledit.h"
#include "pc/keyboard.h"
#include "screen/tograph.h"
#include "tests/dialogs/dialog_fixture.h"

using namespace dledit;
using namespace dialogtest;

namespace {

// The editor of the tests: prompt "Name: " at row 5, column 10, so the
// field starts at column 16.
constexpr int Row = 5, Col = 10, FieldCol = 16;

struct Edited {
    std::string s;
    bool escaped;
};

class EditTest : public DialogTest {
protected:
    // The string carries the default in and the result out. The default ctrlAttr differs from the
    // field's 0x70 on purpose, since ^P is ignored when the two are equal.
    Edited Edit(const std::string& def, std::initializer_list<uint16_t> ks, uint8_t maxLen = 20,
                uint8_t ctrlAttr = 0x4F) {
        feeder.Keys(ks);
        std::string s = def;
        bool esc = false;
        ReadString("Name: ", Row, Col, maxLen, 0x1F, 0x70, ctrlAttr, esc, s);
        EXPECT_EQ(feeder.Pending(), 0u) << "keys left unread";
        return {s, esc};
    }
    Feeder feeder;
};

uint16_t K(char c) { return keys::WordOfChar(c); }

}  // namespace

// The cursor starts behind the default, and the first key decides its fate: a printable one
// replaces the text, while after a cursor key, or even F1 or F3, the next letter is inserted.
TEST_F(EditTest, CommandsOfTheEditor) {
    using namespace keys;
    // ^Q and ^P are prefixes that take the following key with them, so they use two places in a
    // key list. After ^Q the small letter works.
    struct Case {
        const char* name;
        std::string def;
        // The limit holds for the default as well as for typing. With 5 cells, overwriting at the
        // end of "abc" takes x and y and drops z.
        uint8_t maxLen;
        std::initializer_list<uint16_t> ks;
        std::string want;
    } cases[] = {
        {"first printable key replaces", "hello", 20, {K('a'), K('b'), Enter}, "ab"},
        {"cursor key first, then insert", "hello", 20, {Home, K('x'), Enter}, "xhello"},
        {"insert before the last", "hello", 20, {Left, K('x'), Enter}, "hellxo"},
        {"Enter keeps the default", "hello", 20, {Enter}, "hello"},
        {"default cut to the field", "abcdefgh", 5, {Enter}, "abcde"},
        {"full field in insert mode", "abcde", 5, {Home, K('x'), Right, K('y'), Enter}, "abcde"},
        {"overwrite", "abcde", 5, {Home, Ins, K('x'), K('y'), Enter}, "xycde"},
        {"overwrite extends the text", "abc", 5, {End, Ins, K('x'), K('y'), K('z'), Enter}, "abcxy"},
        {"overwrite stops past the field", "abcde", 5, {End, Ins, K('z'), Enter}, "abcde"},
        {"Ins twice inserts again", "abc", 5, {Home, Ins, Ins, K('x'), Enter}, "xabc"},
        {"Ctrl-Y deletes the line", "hello", 20, {Ctrl('Y'), K('a'), Enter}, "a"},
        {"^X deletes the line", "hello", 20, {Ctrl('X'), Enter}, ""},
        {"Backspace", "hello", 20, {Backspace, Backspace, Enter}, "hel"},
        {"Backspace at the start", "hello", 20, {Home, Backspace, Enter}, "hello"},
        {"Ctrl-Backspace deletes too", "hello", 20, {CtrlBackspace, Enter}, "hell"},
        {"Del and ^G", "hello", 20, {Home, Del, Ctrl('G'), Enter}, "llo"},
        {"Del at the end", "hello", 20, {Del, Enter}, "hello"},
        {"Ctrl-End deletes to the end", "hello", 20, {Home, Right, Right, CtrlEnd, Enter}, "he"},
        {"^Q Y deletes to the end", "hello", 20, {Home, Right, Ctrl('Q'), K('y'), Enter}, "h"},
        {"Ctrl-Home deletes to the start", "hello", 20, {Left, Left, CtrlHome, K('x'), Enter}, "xlo"},
        {"^Q S and ^Q D", "hello", 20, {Ctrl('Q'), K('s'), K('1'), Ctrl('Q'), K('d'), K('2'), Enter}, "1hello2"},
        {"^S and ^D", "abc", 20, {Ctrl('S'), Ctrl('S'), K('x'), Ctrl('D'), K('y'), Enter}, "axbyc"},
        {"Ctrl-Left to the word start", "one two three", 20, {CtrlLeft, K('X'), Enter}, "one two Xthree"},
        {"^A twice", "one two three", 20, {Ctrl('A'), Ctrl('A'), K('X'), Enter}, "one Xtwo three"},
        {"word left over blanks at the end", "one two  ", 20, {CtrlLeft, K('X'), Enter}, "one Xtwo  "},
        {"word left at the start", "one", 20, {Home, CtrlLeft, K('X'), Enter}, "Xone"},
        {"Ctrl-Right to the next word", "one two three", 20, {Home, CtrlRight, K('X'), Enter}, "one Xtwo three"},
        {"^F to the end", "one two", 20, {Home, Ctrl('F'), Ctrl('F'), K('X'), Enter}, "one twoX"},
        {"^T deletes a word and its blanks", "one two three", 20, {Home, Ctrl('T'), Enter}, "two three"},
        {"^T from blanks deletes the blanks", "one   two", 20, {Home, Right, Right, Right, Ctrl('T'), Enter}, "onetwo"},
        {"^T at the end", "one", 20, {Ctrl('T'), Enter}, "one"},
        {"^R brings back the default", "hello", 20, {Ctrl('Y'), K('a'), Ctrl('R'), K('!'), Enter}, "hello!"},
        {"^Q L brings back the default", "hello", 20, {Backspace, Ctrl('Q'), K('l'), Enter}, "hello"},
        {"F1 does nothing", "hello", 20, {F(1), K('x'), Enter}, "hellox"},
        {"an unknown key is not the first command", "hello", 20, {F(3), K('x'), Enter}, "hellox"},
        {"^P takes the next key literally", "ab", 20, {End, Ctrl('P'), Ctrl('A'), Enter}, "ab\x01"},
        {"^P takes Enter too", "ab", 20, {End, Ctrl('P'), Enter, Enter}, "ab\r"},
    };
    for (const Case& c : cases) {
        Edited e = Edit(c.def, c.ks, c.maxLen);
        EXPECT_EQ(e.s, c.want) << c.name;
        EXPECT_FALSE(e.escaped) << c.name;
        // Enter closes each of these edits. In the last case the first Enter is text, because ^P
        // took it, and the second one ends the edit.
        EXPECT_EQ(input.RSCommand, RSenter) << c.name;
    }
}

TEST_F(EditTest, EscBringsBackTheDefault) {
    Edited e = Edit("hello", {keys::Home, K('x'), K('y'), keys::Esc});
    EXPECT_EQ(e.s, "hello");
    EXPECT_TRUE(e.escaped);
    EXPECT_EQ(input.RSCommand, RSquit);
    // What comes back is the default as the field held it, cut to five characters, not the eight
    // passed in.
    e = Edit("abcdefgh", {K('x'), keys::Esc}, 5);
    EXPECT_EQ(e.s, "abcde");
    EXPECT_TRUE(e.escaped);
    // Ctrl-Break counts as Esc.
    e = Edit("hello", {keys::CtrlBreak});
    EXPECT_TRUE(e.escaped);
}

TEST_F(EditTest, TrimBlanksTrimsTheResult) {
    options.TrimBlanks = true;
    // Only the blanks at the two ends go; the one between the letters stays.
    EXPECT_EQ(Edit("", {K(' '), K('a'), K(' '), K('b'), K(' '), keys::Enter}).s, "a b");
    options.TrimBlanks = false;
    EXPECT_EQ(Edit("", {K(' '), K('a'), K(' '), keys::Enter}).s, " a ");
}

TEST_F(EditTest, ClearFirstCharOffInserts) {
    // With this off the first printable key no longer replaces the default but is added at the
    // cursor.
    options.ClearFirstChar = false;
    EXPECT_EQ(Edit("hello", {K('x'), keys::Enter}).s, "hellox");
    options.ClearFirstChar = true;
}

TEST_F(EditTest, ScreenDuringAndAfterTheEdit) {
    tograph::TClearWindow(0, 0, 25, 80, 0x07);
    // Laid from column 13 to 27, so that it runs both under the field and past its end.
    tograph::TWriteString("under the field", Row, Col + 3, 0x02);
    Screen before = ShownScreen();
    uint8_t r0, c0;
    uint16_t shape0;
    // A cursor position away from the field, so that its return can be told from being left where
    // the edit ended.
    tograph::TSetCrsPos(1, 2);
    tograph::TGetCrsState(r0, c0, shape0);
    // Static because the key function is a plain pointer, so the lambda cannot capture locals.
    static uint8_t crsRow, crsCol;
    static uint16_t shape;
    // The edit's own cursor can be seen only while a key is awaited, since it is put back before
    // ReadString returns.
    input.EditKeyPtr = [] {
        tograph::TGetCrsState(crsRow, crsCol, shape);
        return tograph::TReadKeyWord();
    };
    Edited e = Edit("abc", {keys::Enter}, 8);
    input.EditKeyPtr = tograph::TReadKeyWord;
    EXPECT_EQ(e.s, "abc");
    const Screen& s = feeder.shots[0];
    EXPECT_EQ(s.Text(Row, Col, 6), "Name: ");
    EXPECT_EQ(s.Attr(Row, Col), 0x1F);
    EXPECT_EQ(s.Text(Row, FieldCol, 9), "abc      ");  // the field and the cursor's cell
    for (int c = FieldCol; c <= FieldCol + 8; ++c) EXPECT_EQ(s.Attr(Row, c), 0x70) << c;
    // Column 25 is index 12 of the text laid from column 13, the e of "field". The saved part of
    // the line is the prompt, the eight field cells and the cursor's cell, columns 10 to 24.
    EXPECT_EQ(s.Text(Row, FieldCol + 9, 3), "eld");  // beyond the saved line
    EXPECT_EQ(crsRow, Row);
    EXPECT_EQ(crsCol, FieldCol + 3);
    EXPECT_EQ(shape, 0x0607);
    // Afterwards: the line and the cursor as they were.
    EXPECT_EQ(ShownScreen().cells, before.cells);
    uint8_t r1, c1;
    uint16_t shape1;
    tograph::TGetCrsState(r1, c1, shape1);
    EXPECT_EQ(r1, r0);
    EXPECT_EQ(c1, c0);
    EXPECT_EQ(shape1, shape0);
}

TEST_F(EditTest, ControlCharactersShowInTheControlAttribute) {
    Edited e = Edit("", {keys::Ctrl('P'), keys::Ctrl('B'), K('z'), keys::Enter});
    EXPECT_EQ(e.s, "\x02z");
    // Shot 3 follows ^P, ^B and z, so both characters are in the field.
    const Screen& s = feeder.shots[3];
    // A control character is shown as its letter, 0x02 + 0x40 = 0x42, and only the attribute sets
    // it apart from a typed B.
    EXPECT_EQ(s.Char(Row, FieldCol), 'B');
    EXPECT_EQ(s.Attr(Row, FieldCol), 0x4F);
    EXPECT_EQ(s.Char(Row, FieldCol + 1), 'z');
    EXPECT_EQ(s.Attr(Row, FieldCol + 1), 0x70);
    // Without the mapping the character itself is shown.
    options.EditMapCtrls = false;
    feeder.shots.clear();
    Edit("", {keys::Ctrl('P'), keys::Ctrl('B'), keys::Enter});
    EXPECT_EQ(feeder.shots[2].Char(Row, FieldCol), 0x02);
    options.EditMapCtrls = true;
}

TEST_F(EditTest, CtrlPIsIgnoredWhenControlCharactersWouldLookLikeLetters) {
    // ^P does nothing; the ^A after it is a word move, the x inserted at
    // the start of the word.
    Edited e = Edit("ab cd", {keys::Ctrl('P'), keys::Ctrl('A'), K('x'), keys::Enter}, 20, 0x70);
    // The cursor went from the end of the text to the c at index 3, where x was inserted.
    EXPECT_EQ(e.s, "ab xcd");
    // With the mapping off it is taken literally again.
    options.EditMapCtrls = false;
    e = Edit("ab", {keys::End, keys::Ctrl('P'), keys::Ctrl('A'), keys::Enter}, 20, 0x70);
    EXPECT_EQ(e.s, "ab\x01");
    options.EditMapCtrls = true;
}

TEST_F(EditTest, EditSizeScrollsTheText) {
    options.EditSize = 5;
    static uint8_t crsCol;
    static std::vector<uint8_t> cols;
    // Static data survives when the test is repeated in one process, so it is emptied first.
    cols.clear();
    input.EditKeyPtr = [] {
        uint8_t r;
        uint16_t sh;
        tograph::TGetCrsState(r, crsCol, sh);
        cols.push_back(crsCol);
        return tograph::TReadKeyWord();
    };
    // Eight editing keys and Enter give nine shots; the index in cols is the same as in shots.
    Edited e = Edit("abcdefghij", {keys::Home, keys::End, keys::Backspace, keys::Left, keys::Left, keys::Left,
                                   keys::Left, keys::Left, keys::Enter});
    input.EditKeyPtr = tograph::TReadKeyWord;
    options.EditSize = 0;
    EXPECT_EQ(e.s, "abcdefghi");
    ASSERT_EQ(feeder.shots.size(), 9u);
    // Five cells shown; the cursor at the end of the text stands after it.
    EXPECT_EQ(feeder.shots[0].Text(Row, FieldCol, 6), "ghij  ");
    // Behind ten letters the cursor needs a place of its own, so the five cells show g to j and
    // one blank, with the cursor in the last.
    EXPECT_EQ(cols[0], FieldCol + 4);
    EXPECT_EQ(feeder.shots[1].Text(Row, FieldCol, 6), "abcde ");
    EXPECT_EQ(cols[1], FieldCol);
    EXPECT_EQ(feeder.shots[2].Text(Row, FieldCol, 5), "ghij ");
    // Backspace scrolls back by one.
    EXPECT_EQ(feeder.shots[3].Text(Row, FieldCol, 5), "fghi ");
    EXPECT_EQ(cols[3], FieldCol + 4);
    // Moving left scrolls once the cursor reaches the first shown cell.
    EXPECT_EQ(feeder.shots[7].Text(Row, FieldCol, 5), "fghi ");
    // After Backspace the cursor stands in cell 4. Four Lefts take it to cell 0 while the text
    // stays still; the fifth has no cell left and scrolls by one, to efghi.
    EXPECT_EQ(cols[7], FieldCol);
    EXPECT_EQ(feeder.shots[8].Text(Row, FieldCol, 5), "efghi");
    EXPECT_EQ(cols[8], FieldCol);
}

TEST_F(EditTest, JustModeOneAlignsRight) {
    // The field has ten cells and one more for the cursor, so "abc" fills cells 7 to 9 and the
    // cursor behind it stands in cell 10.
    options.JustMode = 1;
    static std::vector<uint8_t> cols;
    cols.clear();
    input.EditKeyPtr = [] {
        uint8_t r, c;
        uint16_t sh;
        tograph::TGetCrsState(r, c, sh);
        cols.push_back(c);
        return tograph::TReadKeyWord();
    };
    Edited e = Edit("abc", {keys::Home, K('x'), keys::Enter}, 10);
    input.EditKeyPtr = tograph::TReadKeyWord;
    // Alignment is shared by all edits, so the value is set back before the next one.
    options.JustMode = -1;
    EXPECT_EQ(e.s, "xabc");
    EXPECT_EQ(feeder.shots[0].Text(Row, FieldCol, 11), "       abc ");
    EXPECT_EQ(cols[0], FieldCol + 10);
    EXPECT_EQ(cols[1], FieldCol + 7);
    EXPECT_EQ(feeder.shots[2].Text(Row, FieldCol, 11), "      xabc ");
    // The x moves the start of the text from cell 7 to cell 6, so the cursor, now behind x, stays
    // in the same column.
    EXPECT_EQ(cols[2], FieldCol + 7);
}

TEST_F(EditTest, TheInsertBitOfTheKeyboardFlags) {
    // Two low bits are set and the insert bit 0x80 is clear, to see which of them the editor
    // touches.
    pc::keyboard().flags = 0x03;
    static std::vector<uint8_t> flags;
    flags.clear();
    input.EditKeyPtr = [] {
        flags.push_back(pc::keyboard().flags);
        return tograph::TReadKeyWord();
    };
    Edit("a", {keys::Ins, keys::Enter});
    // An edit starts in insert mode, so the first key finds 0x03 + 0x80 = 0x83; Ins then clears
    // that bit and leaves the low ones alone.
    EXPECT_EQ(flags, (std::vector<uint8_t>{0x83, 0x03}));
    EXPECT_EQ(pc::keyboard().flags, 0x03);  // left as the last toggle set it
    flags.clear();
    Edit("a", {keys::Enter});
    input.EditKeyPtr = tograph::TReadKeyWord;
    // The edit before ended with the bit clear, yet this one starts with it set: insert mode is
    // not carried over.
    EXPECT_EQ(flags, (std::vector<uint8_t>{0x83}));
    // Without Ins nothing clears the bit, and it stays set after the return.
    EXPECT_EQ(pc::keyboard().flags, 0x83);
}

TEST_F(EditTest, TheKeyFunctionStartsAsTReadKeyWord) {
    // Null first, so that the value checked can only come from the fresh Input. This also leaves
    // the shared key function usable for later tests.
    input.EditKeyPtr = nullptr;
    input = Input{};
    EXPECT_EQ(input.EditKeyPtr, &tograph::TReadKeyWord);
}

TEST_F(EditTest, InitHidesTheCursor) {
    // A visible cursor is set first, so that the hidden shape must come from Init.
    tograph::TSetCrsStartEnd(6, 7);
    Init();
    uint8_t r, c;
    uint16_t shape;
    tograph::TGetCrsState(r, c, shape);
    // Bit 0x20 in the start line's byte turns the cursor off.
    EXPECT_EQ(shape, 0x2000);
}
