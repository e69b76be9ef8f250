// The number prompts, the yes/no question, the input box and the unit's
// start-up.
#include <cmath>

#include "dialogs/dledit.h"
#include "dialogs/dlserv.h"
#include "pc/keys.h"
#include "pc/numtext.h"
#include "pc/program.h"
#include "screen/tograph.h"

namespace dledit {

namespace {

// The number prompts trim blanks and show control characters as letters;
// the options are put back as they were afterwards.
struct NumberOptions {
    const Options kept = options;
    NumberOptions() { options.TrimBlanks = options.EditMapCtrls = true; }
    ~NumberOptions() { options = kept; }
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
        if (w >= 33)
            tograph::ErrMess(dlserv::Pad("Invalid number. Press any key...", uint8_t(std::min<size_t>(w, 255))));
        else pc::WriteStdout(7);
    }
}

// Reads a key word with the editor's key function.
uint16_t ReadKey() { return input.EditKeyPtr ? input.EditKeyPtr() : tograph::TReadKeyWord(); }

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

void Init() { tograph::TSetCrsStartEnd(0x20, 0); }

// Leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits; the value must fit in 32 bits.
bool StrToLong(const std::string& Text, int32_t& V) {
    int64_t v = 0;
    if (!pc::ValInteger(Text, INT32_MIN, INT32_MAX, v)) return false;
    V = int32_t(v);
    return true;
}

// Leading and trailing blanks, an optional sign, digits with an optional
// fraction (at least one digit in all), an optional exponent; the value
// must lie within the range of the 6-byte real (smaller ones are 0).
bool StrToReal(const std::string& Text, double& V) {
    std::string t = Text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    double d = 0;
    if (!pc::ValReal(t, d) || !(std::fabs(d) <= real6::MaxValue)) return false;
    V = std::fabs(d) < real6::MinValue ? 0.0 : d;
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
              uint8_t StringAttr, uint8_t Decimals, real6::Real Low, real6::Real High, bool& Escaped, real6::Real& R) {
    const std::string text = pc::StrFixed(R.value(), 0, Decimals);
    bool bounded = Low != High;
    double v = R.value();
    ReadNumber(Prompt, Row, Col, MaxLen, PromptAttr, StringAttr, text, Escaped, v,
               [&](const std::string& t, double& out) {
                   return StrToReal(t, out) && (!bounded || (out >= Low.value() && out <= High.value()));
               });
    if (!Escaped) R = real6::Real(v);
}

bool YesOrNo(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t Attr, char Default) {
    char d = dlserv::Upcase(Default);
    std::string prompt = Prompt;
    std::string accept = "YN";
    const char enter = char(pc::keys::EnterChar);
    if (d == 'Y' || d == 'N') {
        prompt += std::string(" [") + d + "] ";
        accept += enter;
    }
    char c = AskKey(prompt, Row, Col, Attr, accept);
    return c == 'Y' || (c == enter && d == 'Y');
}

void StartTalk(const std::string& Title) {
    using namespace tograph;
    TSaveWindow(9, 20, 15, 61, input.TalkBuffer, true);
    if (!input.TalkBuffer) {
        ErrMess("   Out of memory!   ");
        TClearWindow(0, 0, 25, 80, 0);
        pc::Halt(0);
    }
    TPgFrameWindow(uint8_t(screen.CurrPg), 9, 20, 15, 61, 0x11, Frame_1_11, Title, 0x1F, 0x1F, 0);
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
    tograph::TRestoreWindow(9, 20, 15, 61, input.TalkBuffer, true);
    input.TalkBuffer = nullptr;
}

}  // namespace dledit
