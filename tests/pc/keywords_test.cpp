/*
 * Tests the conversions between key names, characters and key words, in which the high byte is the
 * scan code and the low byte the character in code page 866.
 */
#include "pc/keywords.h"

#include <gtest/gtest.h>

namespace {

using namespace pc::keys;

TEST(KeyWords, Names) {
    struct Case {
        const char* name;
        // Wider than a key word, so that -1 can mean an unknown name; 0 cannot, because it is the
        // word of Ctrl-Break.
        int word;
    } cases[] = {
        {"Enter", 0x1C0D},
        {"Esc", 0x011B},
        {"Tab", 0x0F09},
        {"Backspace", 0x0E08},
        {"Space", 0x3920},
        {"Up", 0x4800},
        {"Down", 0x5000},
        {"Left", 0x4B00},
        {"Right", 0x4D00},
        {"Home", 0x4700},
        {"End", 0x4F00},
        {"PgUp", 0x4900},
        {"PgDn", 0x5100},
        {"Ins", 0x5200},
        {"Del", 0x5300},
        {"F1", 0x3B00},
        {"F10", 0x4400},
        {"Ctrl-A", 0x1E01},
        {"Ctrl-Z", 0x2C1A},
        {"Ctrl-M", 0x320D},
        {"Ctrl-Left", 0x7300},
        {"Ctrl-Right", 0x7400},
        {"Ctrl-Home", 0x7700},
        {"Ctrl-End", 0x7500},
        {"Ctrl-Backspace", 0x0E7F},
        {"Ctrl-Break", 0x0000},
        {"enter", 0x1C0D},
        {"ctrl-c", 0x2E03},
        {"F11", -1},
        {"Ctrl-1", -1},
        {"Ctrl-", -1},
        {"Enterx", -1},
    };
    // Names match in either case but only whole: "enter" is found, "Enterx" is not. Ctrl-M and
    // Enter share the character 0x0D and differ in the scan code alone.
    for (const Case& c : cases) EXPECT_EQ(WordOfName(c.name), c.word) << c.name;
}

TEST(KeyWords, ScanCodesOfTypedCharacters) {
    struct Case {
        uint8_t code;
        uint8_t scan;
    } cases[] = {
        {'a', 0x1E},  {'A', 0x1E}, {'1', 0x02},  {'!', 0x02},
        {' ', 0x39},  {'/', 0x35}, {'\\', 0x2B}, {0xA9, 0x10},  // й on the Q key
        {0x86, 0x27},                                           // Ж on the ; key
        {0xEF, 0x2C},                                           // я on the Z key
        {0xF1, 0x29},                                           // ё on the ` key
        {0xCD, 0x00},                                           // ═ has no key
    };
    // The scan code belongs to the key, so 'a' and 'A' give the same one. The cast makes a failure
    // print a number instead of a raw character.
    for (const Case& c : cases) EXPECT_EQ(ScanOfChar(c.code), c.scan) << int(c.code);
}

TEST(KeyWords, ReadableNames) {
    EXPECT_EQ(NameOfWord(0x1C0D), "Enter");
    EXPECT_EQ(NameOfWord(0x0000), "Ctrl-Break");
    EXPECT_EQ(NameOfWord(0x1E01), "Ctrl-A");
    EXPECT_EQ(NameOfWord(0x1E61), "\"a\"");
    EXPECT_EQ(NameOfWord(0x2786), "\"Ж\"");
    // A quote or backslash is named with its escape, as a script would write it.
    EXPECT_EQ(NameOfWord(0x2822), "\"\\\"\"");
    EXPECT_EQ(NameOfWord(0x2B5C), "\"\\\\\"");
    EXPECT_EQ(NameOfWord(0x1234), "0x1234");  // '4' with a scan code not its own
    // A word without a character or a known name falls back to its hex form.
    EXPECT_EQ(NameOfWord(0x5400), "0x5400");
}

}  // namespace
