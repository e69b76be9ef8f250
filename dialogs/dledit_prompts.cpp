// The number prompts, the yes/no question, the input box and the unit's
// start-up.
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "dialogs/dledit.h"
#include "dialogs/dlserv.h"
#include "pc/program.h"
#include "screen/tograph.h"

namespace dledit {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

size_t SkipBlanks(const std::string& t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return i;
}

// For a valid real text whose value does not fit a double: positive when it
// is too large, negative when it is too small (the power of ten of its
// first non-zero digit, plus one: 0.05 gives -1, 5 gives 1, 5e3 gives 4).
long DecimalExponent(const std::string& t) {
    long lead = 0;
    bool seen = false, point = false;
    size_t k = 0;
    for (; k < t.size() && t[k] != 'e' && t[k] != 'E'; ++k) {
        char c = t[k];
        if (c == '.') point = true;
        else if (!IsDigit(c)) continue;
        else if (!seen && c != '0') seen = true, lead += point ? 0 : 1;
        else if (!seen && point) --lead;
        else if (seen && !point) ++lead;
    }
    if (!seen) return 0;
    long e = k < t.size() ? std::strtol(t.c_str() + k + 1, nullptr, 10) : 0;
    if (e > 1000000 || e < -1000000) return e > 0 ? 1 : -1;
    return lead + e;
}

// Remembers the two options the number prompts switch on and puts them back.
struct NumberOptions {
    bool trim = TrimBlanks, maps = EditMapCtrls;
    NumberOptions() { TrimBlanks = EditMapCtrls = true; }
    ~NumberOptions() {
        TrimBlanks = trim;
        EditMapCtrls = maps;
    }
};

// The edit-check loop shared by both number prompts: Convert(text, value)
// gives false for invalid text or a value out of bounds.
template <class T, class Convert>
void ReadNumber(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
                uint8_t StringAttr, std::string Text, bool& Escaped, T& Value, Convert convert) {
    NumberOptions keep;
    for (;;) {
        ReadString(Prompt, Row, Col, MaxLen, PromptAttr, StringAttr, StringAttr, Escaped, Text);
        if (Escaped) return;
        T v{};
        if (convert(Text, v)) {
            Value = v;
            return;
        }
        size_t w = size_t(MaxLen) + Prompt.size() + 1;
        if (w >= 33) tograph::ErrMess(dlserv::Pad("Invalid number. Press any key...", uint8_t(std::min<size_t>(w, 255))));
        else pc::WriteStdout(7);
    }
}

// Reads a key word with the editor's key function.
uint16_t ReadKey() { return EditKeyPtr ? EditKeyPtr() : tograph::TReadKeyWord(); }

// Asks with Prompt until a key in Accept comes: its upper-cased character
// (scan code with bit 7 set for keys without a character).
char AskKey(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t Attr, const std::string& Accept) {
    using namespace tograph;
    uint8_t crsRow, crsCol;
    uint16_t crsShape;
    TGetCrsState(crsRow, crsCol, crsShape);
    int xHi = std::min(Col + int(Prompt.size()) + 1, 80);
    void* saved = nullptr;
    TSaveWindow(Row, Col, uint8_t(Row + 1), uint8_t(xHi), saved, true);
    if (!saved) ErrMess("Out of Memory.");
    TWriteString(Prompt + " ", Row, Col, Attr);
    TSetCrsStartEnd(0x20, 0);
    char c;
    for (;;) {
        uint16_t w = ReadKey();
        c = (w & 0xFF) ? dlserv::Upcase(char(w & 0xFF)) : char((w >> 8) | 0x80);
        if (Accept.find(c) != std::string::npos) break;
    }
    TRestoreWindow(Row, Col, uint8_t(Row + 1), uint8_t(xHi), saved, true);
    TSetCrsPos(crsRow, crsCol);
    TSetCrsStartEnd(uint8_t(crsShape >> 8), uint8_t(crsShape & 0xFF));
    return c;
}

}  // namespace

void Init() {
    EditKeyPtr = tograph::TReadKeyWord;
    tograph::TSetCrsStartEnd(0x20, 0);
}

// Leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits; the value must fit in 32 bits.
bool StrToLong(const std::string& Text, int32_t& V) {
    size_t i = SkipBlanks(Text);
    bool neg = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) neg = Text[i++] == '-';
    bool hex = i < Text.size() && Text[i] == '$';
    if (hex) ++i;
    if (i >= Text.size()) return false;
    int64_t mag = 0;
    const int64_t limit = neg ? 0x80000000LL : 0x7FFFFFFFLL;
    for (; i < Text.size(); ++i) {
        int d = hex ? HexDigit(Text[i]) : (IsDigit(Text[i]) ? Text[i] - '0' : -1);
        if (d < 0) return false;
        mag = mag * (hex ? 16 : 10) + d;
        if (mag > limit) return false;
    }
    V = int32_t(neg ? -mag : mag);
    return true;
}

// Leading and trailing blanks, an optional sign, digits with an optional
// fraction (at least one digit in all), an optional exponent; the value
// must lie within the range of the 6-byte real.
bool StrToReal(const std::string& Text, double& V) {
    size_t i = SkipBlanks(Text);
    size_t end = Text.size();
    while (end > i && Text[end - 1] == ' ') --end;
    std::string t = Text.substr(i, end - i);
    size_t k = 0;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    size_t digits = 0;
    while (k < t.size() && IsDigit(t[k])) ++k, ++digits;
    if (k < t.size() && t[k] == '.') {
        ++k;
        while (k < t.size() && IsDigit(t[k])) ++k, ++digits;
    }
    if (digits == 0) return false;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        size_t ed = 0;
        while (k < t.size() && IsDigit(t[k])) ++k, ++ed;
        if (ed == 0) return false;
    }
    if (k != t.size()) return false;
    const char* b = t.data() + (t[0] == '+' ? 1 : 0);
    double d = 0;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), d);
    if (p != t.data() + t.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double is zero, too large is no real of this system.
        if (DecimalExponent(t) > 0) return false;
        d = 0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (d > real6::MaxValue || d < -real6::MaxValue) return false;
    V = d;
    return true;
}

void ReadInteger(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
                 uint8_t StringAttr, int16_t Low, int16_t High, bool& Escaped, int16_t& I) {
    int32_t lo = Low, hi = High;
    if (lo == hi) {
        lo = -32768;
        hi = 32767;
    }
    int32_t v = I;
    ReadNumber(Prompt, Row, Col, MaxLen, PromptAttr, StringAttr, std::to_string(I), Escaped, v,
               [&](const std::string& t, int32_t& out) { return StrToLong(t, out) && out >= lo && out <= hi; });
    if (!Escaped) I = int16_t(v);
}

void ReadReal(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
              uint8_t StringAttr, uint8_t Decimals, real6::Real Low, real6::Real High, bool& Escaped,
              real6::Real& R) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", int(Decimals), R.value());
    bool bounded = Low != High;
    double v = R.value();
    ReadNumber(Prompt, Row, Col, MaxLen, PromptAttr, StringAttr, std::string(buf), Escaped, v,
               [&](const std::string& t, double& out) {
                   return StrToReal(t, out) && (!bounded || (out >= Low.value() && out <= High.value()));
               });
    if (!Escaped) R = real6::Real(v);
}

bool YesOrNo(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t Attr, char Default) {
    char d = dlserv::Upcase(Default);
    std::string prompt = Prompt;
    std::string accept = "YN";
    if (d == 'Y' || d == 'N') {
        prompt += std::string(" [") + d + "] ";
        accept += '\r';
    }
    char c = AskKey(prompt, Row, Col, Attr, accept);
    return c == 'Y' || (c == '\r' && d == 'Y');
}

void StartTalk(const std::string& Title) {
    using namespace tograph;
    TSaveWindow(9, 20, 15, 61, TalkBuffer, true);
    if (!TalkBuffer) {
        ErrMess("   Out of memory!   ");
        TClearWindow(0, 0, 25, 80, 0);
        pc::Halt(0);
    }
    TPgFrameWindow(uint8_t(CurrPg), 9, 20, 15, 61, 0x11, Frame_1_11, Title, 0x1F, 0x1F, 0);
}

bool Talk(const std::string& Prompt, std::string& S) {
    using namespace tograph;
    TClearWindow(10, 21, 14, 60, 0x11);
    TWriteString(Prompt, 11, 23, 0x1E);
    bool escaped = false;
    ReadString("", 12, 23, 35, 0x1E, 0x1E, 0, escaped, S);
    return !escaped;
}

void EndTalk() {
    tograph::TRestoreWindow(9, 20, 15, 61, TalkBuffer, true);
    TalkBuffer = nullptr;
}

}  // namespace dledit
