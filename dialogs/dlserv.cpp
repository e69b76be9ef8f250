/*
 * Serves byte strings in code page 866 to the dialogs. Each routine works on unsigned codes and
 * builds its result anew, so calls can be chained, as the pick list does when it trims or pads
 * item text.
 */
#include "dialogs/dlserv.h"

namespace dlserv {

char Upcase(char c) {
    uint8_t b = uint8_t(c);
    if (b >= 'a' && b <= 'z') return char(b - 0x20);
    if (b >= 0xA0 && b <= 0xAF) return char(b - 0x20);
    // These small letters lie 50 hex above their capitals, not 20: E1 becomes 91.
    if (b >= 0xE0 && b <= 0xEF) return char(b - 0x50);
    return c;
}

char Locase(char c) {
    uint8_t b = uint8_t(c);
    if (b >= 'A' && b <= 'Z') return char(b + 0x20);
    if (b >= 0x80 && b <= 0x8F) return char(b + 0x20);
    if (b >= 0x90 && b <= 0x9F) return char(b + 0x50);
    return c;
}

std::string StUpcase(const std::string& S) {
    std::string r = S;
    for (char& c : r) c = Upcase(c);
    return r;
}

std::string StLocase(const std::string& S) {
    std::string r = S;
    for (char& c : r) c = Locase(c);
    return r;
}

CompareType CompString(const std::string& S1, const std::string& S2) {
    size_t n = S1.size() < S2.size() ? S1.size() : S2.size();
    for (size_t i = 0; i < n; ++i) {
        // Without the cast, a signed char would sort the Cyrillic letters before the ASCII ones.
        uint8_t a = uint8_t(S1[i]), b = uint8_t(S2[i]);
        if (a != b) return a < b ? Less : Greater;
    }
    if (S1.size() == S2.size()) return Equal;
    return S1.size() < S2.size() ? Less : Greater;
}

std::string PadCh(const std::string& S, char Ch, uint8_t Len) {
    // Needed before the subtraction, which is unsigned and would wrap round for a longer S.
    if (S.size() >= Len) return S;
    return S + std::string(Len - S.size(), Ch);
}

std::string Pad(const std::string& S, uint8_t Len) { return PadCh(S, ' ', Len); }

std::string TrimLead(const std::string& S) {
    size_t i = 0;
    while (i < S.size() && uint8_t(S[i]) <= 0x20) ++i;
    return S.substr(i);
}

std::string TrimTrail(const std::string& S) {
    // A string of blanks alone brings n to 0 and gives an empty result.
    size_t n = S.size();
    while (n > 0 && uint8_t(S[n - 1]) <= 0x20) --n;
    return S.substr(0, n);
}

std::string CharStr(char Ch, uint8_t Len) { return std::string(Len, Ch); }

}  // namespace dlserv
