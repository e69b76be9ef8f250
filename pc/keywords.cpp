#include "pc/keywords.h"

#include <cstdio>

#include "pc/cp866.h"

namespace pc::keys {

namespace {

struct Named {
    const char* name;
    uint16_t word;
};

const Named Names[] = {
    {"Enter", 0x1C0D}, {"Esc", 0x011B}, {"Tab", 0x0F09}, {"Backspace", 0x0E08},
    {"Space", 0x3920}, {"Up", 0x4800}, {"Down", 0x5000}, {"Left", 0x4B00},
    {"Right", 0x4D00}, {"Home", 0x4700}, {"End", 0x4F00}, {"PgUp", 0x4900},
    {"PgDn", 0x5100}, {"Ins", 0x5200}, {"Del", 0x5300},
    {"F1", 0x3B00}, {"F2", 0x3C00}, {"F3", 0x3D00}, {"F4", 0x3E00}, {"F5", 0x3F00},
    {"F6", 0x4000}, {"F7", 0x4100}, {"F8", 0x4200}, {"F9", 0x4300}, {"F10", 0x4400},
    {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"Ctrl-Home", 0x7700},
    {"Ctrl-End", 0x7500}, {"Ctrl-Backspace", 0x0E7F}, {"Ctrl-Break", 0x0000},
};

// Scan codes of the main block, row by row, US layout.
const char* const Plain[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
const char* const Shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
const uint8_t RowStart[] = {0x02, 0x10, 0x1E, 0x2C};

uint8_t asciiScan(char c) {
    for (int r = 0; r < 4; ++r)
        for (int i = 0; Plain[r][i]; ++i)
            if (Plain[r][i] == c || Shifted[r][i] == c) return uint8_t(RowStart[r] + i);
    if (c == ' ') return 0x39;
    if (c == '\\' || c == '|') return 0x2B;
    return 0;
}

// The Russian layout: the Latin key (US position) of each Cyrillic letter
// а..я, then ё.
const char RussianKeys[] = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool sameName(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i]; ++i)
        if (i >= b.size() || lower(a[i]) != lower(b[i])) return false;
    return i == b.size();
}

}  // namespace

int WordOfName(const std::string& name) {
    for (const Named& n : Names)
        if (sameName(n.name, name)) return n.word;
    if (name.size() == 6 && sameName("Ctrl-", name.substr(0, 5))) {
        char l = lower(name[5]);
        if (l >= 'a' && l <= 'z') return asciiScan(l) << 8 | (l - 'a' + 1);
    }
    return -1;
}

uint8_t ScanOfChar(uint8_t code) {
    if (code < 128) return code > 32 && code < 127 ? asciiScan(char(code)) : (code == 32 ? 0x39 : 0);
    uint32_t u = cp866::ToUnicode(code);
    int letter = -1;  // 0..31 for а..я, 32 for ё
    if (u >= 0x0410 && u < 0x0430) letter = int(u - 0x0410);
    else if (u >= 0x0430 && u < 0x0450) letter = int(u - 0x0430);
    else if (u == 0x0401 || u == 0x0451) letter = 32;
    else if (u == 0x2116) return 0x04;  // No. sign: Shift-3 on the Russian layout
    if (letter < 0) return 0;
    return letter == 32 ? 0x29 : asciiScan(RussianKeys[letter]);
}

std::string NameOfWord(uint16_t word) {
    for (const Named& n : Names)
        if (n.word == word) return n.name;
    uint8_t ch = uint8_t(word & 0xFF), scan = uint8_t(word >> 8);
    if (ch >= 1 && ch <= 26 && scan == asciiScan(char('a' + ch - 1)))
        return std::string("Ctrl-") + char('A' + ch - 1);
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
