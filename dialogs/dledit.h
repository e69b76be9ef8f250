// Unit DlEdit: typed input on the text screen - the one-line editor
// (ReadString), number entry with checking (ReadInteger, ReadReal), the
// yes/no question (YesOrNo) and a small framed input box (StartTalk, Talk,
// EndTalk). Rows and columns are screen coordinates; attributes are colour
// bytes. Keys become editing commands through dlcmd::EditKeySet.
#pragma once
#include <cstdint>
#include <string>

#include "dialogs/dlcmd.h"
#include "net/real6.h"
#include "screen/tograph.h"

namespace dledit {

// --- options -------------------------------------------------------------------
struct Options {
    bool TrimBlanks = false;     // remove leading and trailing blanks from the result
    uint8_t EditSize = 0;        // non-zero and smaller than the field: shown width, scrolling
    int8_t JustMode = -1;        // 1: right-aligned; other values: left-aligned
    bool ClearFirstChar = true;  // a printable first key replaces the default text
    bool EditMapCtrls = true;    // control characters shown as letters in the control attribute
    char RSpadChar = ' ';        // fills the field behind the text
};

inline Options options;

// --- editing commands ------------------------------------------------------------
using RStype = uint8_t;
constexpr RStype RSnone = 0, RSchar = 1, RSctrlChar = 2, RSenter = 3, RSquit = 4, RSrestore = 5, RShome = 6, RSend = 7,
                 RSleft = 8, RSright = 9, RSwordLeft = 10, RSwordRight = 11, RSback = 12, RSdel = 13, RSdelEol = 14,
                 RSdelBol = 15, RSdelLine = 16, RSdelWord = 17, RSins = 18, RShelp = 19, RSuser0 = 20, RSuser9 = 29;

// --- key input and the input box ----------------------------------------------------
struct Input {
    // The key-reading function.
    dlcmd::KeyFunc EditKeyPtr = tograph::TReadKeyWord;
    RStype RSCommand = RSnone;  // the last command; after ReadString the one that ended it
    uint16_t RSChWord = 0;      // the last key word
    // The screen under the input box between StartTalk and EndTalk.
    void* TalkBuffer = nullptr;
};

inline Input input;

// The unit's start-up: the cursor hidden.
void Init();

// Shows Prompt at (Row, Col) and an edit field of MaxLen cells after it. S
// is the default on entry and the result on exit; Escaped tells whether the
// edit was abandoned (S is then the default).
void ReadString(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
                uint8_t StringAttr, uint8_t CtrlAttr, bool& Escaped, std::string& S);

// A number entered until it is valid and within Low .. High (any 16-bit
// integer when Low = High). Esc leaves I unchanged and sets Escaped.
void ReadInteger(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
                 uint8_t StringAttr, int16_t Low, int16_t High, bool& Escaped, int16_t& I);
// The same for a real, shown with Decimals digits after the point; Low =
// High accepts any real.
void ReadReal(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
              uint8_t StringAttr, uint8_t Decimals, real6::Real Low, real6::Real High, bool& Escaped, real6::Real& R);

// Asks until Y or N is typed (or Enter, for the default, when Default is
// y or n); true for yes.
bool YesOrNo(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t Attr, char Default);

// The input box in rows 9-14, columns 20-60.
void StartTalk(const std::string& Title);
// Asks for S under Prompt; true when the entry was confirmed.
bool Talk(const std::string& Prompt, std::string& S);
void EndTalk();

// The conversions of the number prompts (exposed for their tests): true
// and the value when Text is a valid number.
bool StrToLong(const std::string& Text, int32_t& V);
bool StrToReal(const std::string& Text, double& V);

}  // namespace dledit
