// ReadString: the one-line editor.
#include <algorithm>

#include "dialogs/dledit.h"
#include "pc/keyboard.h"
#include "screen/tograph.h"

namespace dledit {

namespace {

bool IsBlank(char c) { return c == ' '; }

// One ReadString call. Pos is 1-based, as Offset + 1 is the first shown.
struct Editor {
    std::string st;
    int maxLen = 0;
    int pos = 1;
    int offset = 0;
    int winLen = 0;
    bool insertMode = false;

    int Len() const { return int(st.size()); }
    char At(int p) const { return st[size_t(p - 1)]; }

    void ToggleInsert() {
        insertMode = !insertMode;
        uint8_t& f = pc::keyboard().flags;
        f = insertMode ? uint8_t(f | pc::Keyboard::InsertBit) : uint8_t(f & ~pc::Keyboard::InsertBit);
    }

    void PutChar(char c) {
        if (insertMode) {
            if (Len() < maxLen) {
                st.insert(size_t(pos - 1), 1, c);
                ++pos;
            }
        } else if (pos <= maxLen) {
            if (pos > Len()) st.push_back(c);
            else st[size_t(pos - 1)] = c;
            ++pos;
        }
    }

    void WordLeft() {
        if (pos <= 1) return;
        --pos;
        while (pos > 0 && (pos > Len() || IsBlank(At(pos)))) --pos;
        while (pos > 0 && !IsBlank(At(pos))) --pos;
        ++pos;
    }

    void WordRight() {
        if (pos > Len()) return;
        ++pos;
        while (pos <= Len() && !IsBlank(At(pos))) ++pos;
        while (pos <= Len() && IsBlank(At(pos))) ++pos;
    }

    void Back() {
        if (pos <= 1) return;
        --pos;
        st.erase(size_t(pos - 1), 1);
        if (offset > 0 && offset + winLen >= Len()) --offset;
    }

    void DelWord() {
        if (pos > Len()) return;
        int i = pos;
        if (!IsBlank(At(i)))
            while (i <= Len() && !IsBlank(At(i))) ++i;
        while (i <= Len() && IsBlank(At(i))) ++i;
        st.erase(size_t(pos - 1), size_t(i - pos));
    }
};

std::string Cut(const std::string& s, int n) { return s.substr(0, size_t(n)); }

std::string TrimSpaces(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

}  // namespace

void ReadString(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
                uint8_t StringAttr, uint8_t CtrlAttr, bool& Escaped, std::string& S) {
    using namespace tograph;
    uint8_t crsRow, crsCol;
    uint16_t crsShape;
    TGetCrsState(crsRow, crsCol, crsShape);
    int promptLen = int(Prompt.size());
    // The saved line has one cell more than prompt and field: the cursor
    // stands there at the end of a full field.
    int saveXHi = std::min(Col + promptLen + MaxLen + 1, 80);
    void* saved = nullptr;
    TSaveWindow(Row, Col, uint8_t(Row + 1), uint8_t(saveXHi), saved, true);
    if (!saved) ErrMess("Out of Memory.");

    Escaped = false;
    if (!Prompt.empty()) TWriteString(Prompt, Row, Col, PromptAttr);

    Editor e;
    e.maxLen = MaxLen;
    e.st = Cut(S, MaxLen);
    e.pos = e.Len() + 1;
    e.ToggleInsert();  // editing starts in insert mode
    bool firstCommand = true;
    dlcmd::KeyFunc readKey = input.EditKeyPtr ? input.EditKeyPtr : TReadKeyWord;
    int fieldCol = Col + promptLen;

    for (bool done = false; !done;) {
        int fieldStart = fieldCol;
        int fieldLen = MaxLen + 1;
        if (options.JustMode == 1) {
            fieldStart += MaxLen - e.Len();
            fieldLen = e.Len() + 1;
        }
        e.winLen = (options.EditSize != 0 && options.EditSize < fieldLen) ? options.EditSize : fieldLen;
        if (e.pos > MaxLen) e.pos = MaxLen + 1;
        if (e.pos > e.offset + e.winLen) e.offset = e.pos - e.winLen;
        else if (e.pos < e.offset + 1) e.offset = e.pos - 1;

        std::string shown = e.st;
        shown.resize(size_t(std::max(fieldLen, e.offset + e.winLen)), options.RSpadChar);
        TPgClearWindow(uint8_t(screen.CurrPg), Row, uint8_t(fieldCol), uint8_t(Row + 1), uint8_t(std::min(fieldCol + MaxLen, 80)), StringAttr,
                       options.RSpadChar);
        for (int i = 1; i <= e.winLen; ++i) {
            char c = shown[size_t(e.offset + i - 1)];
            int x = fieldStart + i - 1;
            if (x >= 80) break;
            if (uint8_t(c) < 0x20) {
                char m = options.EditMapCtrls ? char(c + 0x40) : c;
                TPgWriteChar(m, uint8_t(screen.CurrPg), Row, uint8_t(x), CtrlAttr);
            } else {
                TPgWriteChar(c, uint8_t(screen.CurrPg), Row, uint8_t(x), StringAttr);
            }
        }
        TSetCrsPos(Row, uint8_t(fieldStart + e.pos - 1 - e.offset));
        TSetCrsStartEnd(6, 7);

        input.RSCommand = dlcmd::GetCommand(dlcmd::EditKeySet, readKey, input.RSChWord);
        if (input.RSCommand == RSctrlChar) {
            if (CtrlAttr == StringAttr && options.EditMapCtrls) {
                // A control character would look like a letter.
                input.RSCommand = RSnone;
            } else {
                input.RSChWord = readKey();
                input.RSCommand = RSchar;
            }
        }
        if (firstCommand) {
            firstCommand = false;
            if (options.ClearFirstChar && input.RSCommand == RSchar) {
                e.st.clear();
                e.pos = 1;
                e.offset = 0;
            }
        }

        switch (input.RSCommand) {
        case RSchar:
            e.PutChar(char(input.RSChWord & 0xFF));
            break;
        case RSenter:
            done = true;
            break;
        case RSquit:
            e.st = Cut(S, MaxLen);
            e.pos = e.Len() + 1;
            Escaped = true;
            done = true;
            break;
        case RSrestore:
            e.st = Cut(S, MaxLen);
            e.pos = e.Len() + 1;
            break;
        case RShome:
            e.pos = 1;
            break;
        case RSend:
            e.pos = e.Len() + 1;
            break;
        case RSleft:
            if (e.pos > 1) --e.pos;
            break;
        case RSright:
            if (e.pos <= e.Len()) ++e.pos;
            break;
        case RSwordLeft:
            e.WordLeft();
            break;
        case RSwordRight:
            e.WordRight();
            break;
        case RSback:
            e.Back();
            break;
        case RSdel:
            if (e.pos <= e.Len()) e.st.erase(size_t(e.pos - 1), 1);
            break;
        case RSdelEol:
            e.st = Cut(e.st, e.pos - 1);
            break;
        case RSdelBol:
            e.st.erase(0, size_t(e.pos - 1));
            e.pos = 1;
            break;
        case RSdelLine:
            e.st.clear();
            e.pos = 1;
            break;
        case RSdelWord:
            e.DelWord();
            break;
        case RSins:
            e.ToggleInsert();
            break;
        default:
            if (input.RSCommand >= RSuser0 && input.RSCommand <= RSuser9) done = true;
            break;
        }
    }

    if (options.TrimBlanks) e.st = TrimSpaces(e.st);
    S = e.st;
    TRestoreWindow(Row, Col, uint8_t(Row + 1), uint8_t(saveXHi), saved, true);
    TSetCrsPos(crsRow, crsCol);
    TSetCrsStartEnd(uint8_t(crsShape >> 8), uint8_t(crsShape & 0xFF));
}

}  // namespace dledit
