/*
 * Checks the conversions between CP866 codes, Unicode and UTF-8. Single codes go through ToUnicode
 * and FromUnicode, and whole texts through FromUtf8, which refuses a character without a code and
 * names it. File names go through NameToScreen, which puts a question mark there instead, and back
 * through NameFromScreen. The tests share no state.
 */
#include "pc/cp866.h"

#include <gtest/gtest.h>

namespace {

using namespace pc::cp866;

TEST(Cp866, EveryCodeRoundTripsThroughUnicode) {
    // Code 0 is left out: it is shown as a space, and a space goes back to 32, not 0.
    for (int c = 1; c < 256; ++c) EXPECT_EQ(FromUnicode(ToUnicode(uint8_t(c))), c) << "code " << c;
    EXPECT_EQ(ToUnicode(0), 0x20u);  // shown blank
    EXPECT_EQ(FromUnicode(0x20), 32);
}

TEST(Cp866, KnownCharacters) {
    struct Case {
        uint32_t cp;
        int code;
    } cases[] = {
        {'A', 65},      {0x0416, 0x86},                                  // Ж
        {0x044F, 0xEF}, {0x0451, 0xF1},                                  // я ё
        {0x2550, 0xCD}, {0x2554, 0xC9}, {0x2500, 0xC4}, {0x2502, 0xB3},  // ═ ╔ ─ │
        {0x263A, 1},    {0x2191, 24},   {0x2302, 127},  {0x00A0, 0xFF},
        {0x00E9, -1},   {0x0001, -1},   {0x0000, -1},   {0x20AC, -1},  // é, control codes, €
    };
    for (const Case& c : cases) EXPECT_EQ(FromUnicode(c.cp), c.code) << std::hex << c.cp;
}

TEST(Cp866, Utf8Conversions) {
    std::string out, bad;
    ASSERT_TRUE(FromUtf8("Привет, ok", out));
    EXPECT_EQ(out, "\x8F\xE0\xA8\xA2\xA5\xE2, ok");
    EXPECT_FALSE(FromUtf8("caf\xC3\xA9", out, &bad));
    EXPECT_EQ(bad, "U+00E9");
    const uint8_t codes[] = {1, 127, 0xC4, 'x', 0};
    EXPECT_EQ(ToUtf8(codes, 5), "☺⌂─x ");
}

TEST(Cp866, MalformedUtf8IsRejected) {
    std::vector<uint32_t> cps;
    // In order: two overlong forms of 0, the surrogate U+D800, 0x110000 beyond the last code
    // point, a cut pair, a lone continuation byte and a cut triple.
    for (const char* s : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xD0", "\x80", "a\xE2\x82"})
        EXPECT_FALSE(DecodeUtf8(s, cps)) << s;
    ASSERT_TRUE(DecodeUtf8("a\xF0\x9F\x98\x80", cps));
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0x1F600}));
    std::string back;
    for (uint32_t cp : cps) AppendUtf8(back, cp);
    EXPECT_EQ(back, "a\xF0\x9F\x98\x80");
}

TEST(Cp866, FileNamesBetweenDiskAndScreen) {
    struct Case {
        const char* what;
        std::string disk, screen;
    } cases[] = {
        {"ASCII", "net-1.map", "net-1.map"},
        {"Cyrillic", "тест.map", "\xE2\xA5\xE1\xE2.map"},
        {"box drawing and NBSP", "\u2550\u00A0", "\xCD\xFF"},
        {"no code: e acute, euro sign, emoji", "café€\xF0\x9F\x98\x80.x", "caf???.x"},
        {"a PC glyph of codes 1-31", "\u263A.map", "?.map"},
        {"bytes that are no UTF-8, one ? each", "\xFF\xFE\xD0.map", "???.map"},
        {"a cut sequence before ASCII", "\xE2\x82x", "??x"},
    };
    // A whole character without a code costs one ?, bytes that form no character one ? apiece.
    // U+263A has code 1 in FromUnicode but still becomes ? in a name.
    for (const Case& c : cases) EXPECT_EQ(NameToScreen(c.disk), c.screen) << c.what;

    // Typed names: ASCII (control codes included) as they are, the rest
    // in UTF-8; every name made of codes 128-255 comes back.
    EXPECT_EQ(NameFromScreen("\xE2\xA5\xE1\xE2.map"), "тест.map");
    EXPECT_EQ(NameFromScreen(std::string("a\x01\x7F", 3)), std::string("a\x01\x7F", 3));
    std::string all;
    for (int c = 0x80; c < 0x100; ++c) all += char(c);
    EXPECT_EQ(NameToScreen(NameFromScreen(all)), all);
}

}  // namespace
