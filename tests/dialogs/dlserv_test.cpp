/*
 * Checks the string helpers of dlserv: case mapping, comparison, padding and trimming. The tests
 * need no screen or keys, and they concentrate on bytes above 0x7F, where a signed char would give
 * wrong answers.
 */
#include <gtest/gtest.h>

#include "dialogs/dlserv.h"

using namespace dlserv;

TEST(DlServ, CaseFollowsTheCodePage866Pairs) {
    // Every byte: upper-casing maps exactly the three small-letter ranges,
    // lower-casing exactly the three capital ranges, and they are inverse.
    for (int b = 0; b < 256; ++b) {
        char c = char(b), up = Upcase(c), lo = Locase(c);
        // Small letters sit in two separate blocks: 0xA0-0xAF pair with 0x80-0x8F, and 0xE0-0xEF
        // with 0x90-0x9F, so no single offset fits both.
        bool small = (b >= 'a' && b <= 'z') || (b >= 0xA0 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF);
        bool capital = (b >= 'A' && b <= 'Z') || (b >= 0x80 && b <= 0x9F);
        EXPECT_EQ(up != c, small) << b;
        EXPECT_EQ(lo != c, capital) << b;
        if (small) {
            // Without the cast, a high byte would be negative where char is signed and could not
            // equal b.
            EXPECT_EQ(uint8_t(Locase(up)), b) << b;
        }
        if (capital) {
            EXPECT_EQ(uint8_t(Upcase(lo)), b) << b;
        }
    }
    EXPECT_EQ(uint8_t(Upcase('\xA5')), 0x85);
    EXPECT_EQ(uint8_t(Upcase('\xE5')), 0x95);
    EXPECT_EQ(uint8_t(Locase('\x9F')), 0xEF);
    // 0xF0 and 0xF1 stay as they are in both directions.
    EXPECT_EQ(StUpcase("ab1,.\xF0\xF1\xA0\xEF"), "AB1,.\xF0\xF1\x80\x9F");
    EXPECT_EQ(StLocase("AB1,.\xF0\xF1\x80\x9F"), "ab1,.\xF0\xF1\xA0\xEF");
}

// The first differing byte decides before length does, so "abd" is greater than "abcz".
TEST(DlServ, CompStringOrdersByUnsignedBytesThenLength) {
    struct Case {
        std::string a, b;
        CompareType want;
    } cases[] = {
        {"", "", Equal},          {"abc", "abc", Equal}, {"ab", "abc", Less}, {"abc", "ab", Greater},
        {"B", "A", Greater},      {"A", "B", Less},      {"z", "\x80", Less}, {"\xE0", "\x7F", Greater},
        {"abd", "abcz", Greater}, {"", "a", Less},
    };
    for (const Case& c : cases) EXPECT_EQ(CompString(c.a, c.b), c.want) << c.a << " / " << c.b;
}

TEST(DlServ, PaddingAndRepetition) {
    std::string ten = "0123456789";
    std::string padded = PadCh(ten, '*', 200);
    ASSERT_EQ(padded.size(), 200u);
    EXPECT_EQ(padded.substr(0, 10), ten);
    EXPECT_EQ(padded.find_first_not_of('*', 10), std::string::npos);
    // A width below the length returns the text uncut.
    EXPECT_EQ(PadCh(ten, '*', 5), ten);
    EXPECT_EQ(Pad("ab", 4), "ab  ");
    EXPECT_EQ(CharStr('-', 3), "---");
    EXPECT_EQ(CharStr('-', 0), "");
}

// Bytes up to 0x20 are removed, and just from the end that each function works on.
TEST(DlServ, TrimRemovesControlsAndBlanksButKeepsHighCharacters) {
    EXPECT_EQ(TrimLead(" \t\x01\x20x y "), "x y ");
    EXPECT_EQ(TrimTrail(" x y\t \x1F"), " x y");
    EXPECT_EQ(TrimLead("\x80\xC4 a"), "\x80\xC4 a");
    EXPECT_EQ(TrimTrail("a \xB3\xE0"), "a \xB3\xE0");
    EXPECT_EQ(TrimLead(" \t "), "");
    EXPECT_EQ(TrimTrail(""), "");
}
