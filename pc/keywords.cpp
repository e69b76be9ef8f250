/*
 * Translates key words to names and back, and characters to the keys that type them. One table
 * serves both directions, searched by name in WordOfName and by value in NameOfWord. What it lacks
 * is worked out: Ctrl with a letter from the letter, a typed character from the layouts behind
 * ScanOfChar.
 */
#include "pc/keywords.h"

#include <cstdio>

#include "pc/cp866.h"
#include "pc/keys.h"

namespace pc::keys {

namespace {

struct Named {
    const char* name;
    uint16_t word;
};

// clang-format off
const Named Names[] = {
    {"Enter", Enter}, {"Esc", Esc}, {"Tab", Tab}, {"Backspace", Backspace}, {"Space", Space},
    {"Up", Up}, {"Down", Down}, {"Left", Left}, {"Right", Right}, {"Home", Home}, {"End", End},
    {"PgUp", PgUp}, {"PgDn", PgDn}, {"Ins", Ins}, {"Del", Del},
    {"F1", F1}, {"F2", F2}, {"F3", F3}, {"F4", F4}, {"F5", F5},
    {"F6", F6}, {"F7", F7}, {"F8", F8}, {"F9", F9}, {"F10", F10},
    {"Ctrl-Left", CtrlLeft}, {"Ctrl-Right", CtrlRight}, {"Ctrl-Home", CtrlHome},
    {"Ctrl-End", CtrlEnd}, {"Ctrl-Backspace", CtrlBackspace}, {"Ctrl-Break", CtrlBreak},
};
// clang-format on

// The Russian layout: the Latin key (US position) of each Cyrillic letter
// а..я, then ё.
const char RussianKeys[] = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool SameName(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i]; ++i)
        if (i >= b.size() || Lower(a[i]) != Lower(b[i])) return false;
    return i == b.size();
}

}  // namespace

// The int result keeps -1 apart from every 16-bit word, Ctrl-Break's 0 included.
int WordOfName(const std::string& name) {
    for (const Named& n : Names)
        if (SameName(n.name, name)) return n.word;
    if (name.size() == 6 && SameName("Ctrl-", name.substr(0, 5))) {
        char l = Lower(name[5]);
        if (l >= 'a' && l <= 'z') return Ctrl(l);
    }
    return -1;
}

uint8_t ScanOfChar(uint8_t code) {
    if (code < 128) return code > 32 && code < 127 ? ScanOfAscii(char(code)) : (code == 32 ? SpaceScan : 0);
    uint32_t u = cp866::ToUnicode(code);
    int letter = -1;  // 0..31 for а..я, 32 for ё
    if (u >= 0x0410 && u < 0x0430) letter = int(u - 0x0410);
    else if (u >= 0x0430 && u < 0x0450) letter = int(u - 0x0430);
    else if (u == 0x0401 || u == 0x0451) letter = 32;
    else if (u == 0x2116) return ScanOfAscii('3');  // No. sign: Shift-3 on the Russian layout
    if (letter < 0) return 0;
    // The string ends at index 31, so letter 32 needs its own key. Code 0x80 is U+0410, letter 0,
    // key 'f', scan code 0x21.
    return letter == 32 ? ScanOfAscii('`') : ScanOfAscii(RussianKeys[letter]);
}

std::string NameOfWord(uint16_t word) {
    for (const Named& n : Names)
        if (n.word == word) return n.name;
    uint8_t ch = uint8_t(word & 0xFF), scan = uint8_t(word >> 8);
    // The scan code tells keys with the same character apart: 0x320D is Ctrl-M, while 0x1C0D was
    // already found as Enter.
    if (ch >= 1 && ch <= 26 && scan == ScanOfAscii(char('a' + ch - 1)))
        return std::string("Ctrl-") + char('A' + ch - 1);
    // The word must match whole: 0x1E61 gives "a" in quotes, but 0x0061 has another scan code and
    // is shown in hex.
    if (ch >= 32 && ch != 127 && WordOfChar(ch) == word) {
        std::string s = "\"";
        if (ch == '"' || ch == '\\') s += '\\';
        cp866::AppendUtf8(s, cp866::ToUnicode(ch));
        return s + "\"";
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(word));
    return buf;
}

}  // namespace pc::keys
