// ReadString: the one-line editor.
#include <algorithm>

#include "dialogs/dledit.h"
#include "pc/keyboard.h"
#include "screen/tograph.h"

namespace dledit {

namespace {

bool IsBlank(char c) { return c == ' '; }

std::string Cut(const std::string& s, int n) { return s.substr(0, size_t(n)); }

std::string TrimSpaces(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// The text of one ReadString call and its editing commands. Pos is
// 1-based, as Offset + 1 is the first shown.
struct Line {
    std::string st;
    int maxLen = 0;
    int pos = 1;
    int offset = 0;
    int winLen = 0;
    bool insertMode = false;

    int Len() const { return int(st.size()); }
    char At(int p) const { return st[size_t(p - 1)]; }

    // The default text again, the cursor behind it.
    void Restore(const std::string& deflt) {
        st = deflt;
        pos = Len() + 1;
    }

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

    void Left() {
        if (pos > 1) --pos;
    }

    void Right() {
        if (pos <= Len()) ++pos;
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

    void Del() {
        if (pos <= Len()) st.erase(size_t(pos - 1), 1);
    }

    void DelEol() { st = Cut(st, pos - 1); }

    void DelBol() {
        st.erase(0, size_t(pos - 1));
        pos = 1;
    }

    void DelLine() {
        st.clear();
        pos = 1;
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

// Where the field lies: after the prompt on one row, MaxLen cells long.
struct Field {
    uint8_t row;
    int col;
    int maxLen;
    uint8_t stringAttr, ctrlAttr;
};

// Where the text goes in the field this round: its first cell (right-
// aligned text starts further right) and the cells it may take.
struct Placement {
    int start;
    int fieldLen;
};

// Places the text and sets the shown width and the scroll offset that
// keeps the cursor in view.
Placement PlaceText(const Field& f, Line& l) {
    Placement p{f.col, f.maxLen + 1};
    if (options.JustMode == 1) {
        p.start += f.maxLen - l.Len();
        p.fieldLen = l.Len() + 1;
    }
    l.winLen = (options.EditSize != 0 && options.EditSize < p.fieldLen) ? options.EditSize : p.fieldLen;
    if (l.pos > f.maxLen) l.pos = f.maxLen + 1;
    if (l.pos > l.offset + l.winLen) l.offset = l.pos - l.winLen;
    else if (l.pos < l.offset + 1) l.offset = l.pos - 1;
    return p;
}

// Draws the field: cleared with the pad character, then the shown part of
// the text, control characters in their own attribute; the cursor on the
// text's position.
void DrawField(const Field& f, Line& l) {
    using namespace tograph;
    const Placement p = PlaceText(f, l);
    std::string shown = l.st;
    shown.resize(size_t(std::max(p.fieldLen, l.offset + l.winLen)), options.RSpadChar);
    const uint8_t pg = uint8_t(screen.CurrPg);
    TPgClearWindow(pg, f.row, uint8_t(f.col), uint8_t(f.row + 1), uint8_t(std::min(f.col + f.maxLen, 80)), f.stringAttr,
                   options.RSpadChar);
    for (int i = 1; i <= l.winLen; ++i) {
        const char c = shown[size_t(l.offset + i - 1)];
        const int x = p.start + i - 1;
        if (x >= 80) break;
        if (uint8_t(c) < 0x20) {
            const char m = options.EditMapCtrls ? char(c + 0x40) : c;
            TPgWriteChar(m, pg, f.row, uint8_t(x), f.ctrlAttr);
        } else {
            TPgWriteChar(c, pg, f.row, uint8_t(x), f.stringAttr);
        }
    }
    TSetCrsPos(f.row, uint8_t(p.start + l.pos - 1 - l.offset));
    TSetCrsStartEnd(6, 7);
}

// Reads one command into input.RSCommand and input.RSChWord. After ^P the
// next key is taken literally, unless a control character would look like
// a letter (control and text in one attribute).
void ReadCommand(const Field& f, dlcmd::KeyFunc readKey) {
    input.RSCommand = dlcmd::GetCommand(dlcmd::EditKeySet, readKey, input.RSChWord);
    if (input.RSCommand != RSctrlChar) return;
    if (f.ctrlAttr == f.stringAttr && options.EditMapCtrls) {
        input.RSCommand = RSnone;
    } else {
        input.RSChWord = readKey();
        input.RSCommand = RSchar;
    }
}

// Carries out input.RSCommand on the line; true when it ends the edit.
bool Dispatch(Line& l, const std::string& deflt, bool& Escaped) {
    switch (input.RSCommand) {
    case RSchar: l.PutChar(char(input.RSChWord & 0xFF)); break;
    case RSenter: return true;
    case RSquit:
        l.Restore(deflt);
        Escaped = true;
        return true;
    case RSrestore: l.Restore(deflt); break;
    case RShome: l.pos = 1; break;
    case RSend: l.pos = l.Len() + 1; break;
    case RSleft: l.Left(); break;
    case RSright: l.Right(); break;
    case RSwordLeft: l.WordLeft(); break;
    case RSwordRight: l.WordRight(); break;
    case RSback: l.Back(); break;
    case RSdel: l.Del(); break;
    case RSdelEol: l.DelEol(); break;
    case RSdelBol: l.DelBol(); break;
    case RSdelLine: l.DelLine(); break;
    case RSdelWord: l.DelWord(); break;
    case RSins: l.ToggleInsert(); break;
    default: return input.RSCommand >= RSuser0 && input.RSCommand <= RSuser9;
    }
    return false;
}

}  // namespace

void ReadString(const std::string& Prompt, uint8_t Row, uint8_t Col, uint8_t MaxLen, uint8_t PromptAttr,
                uint8_t StringAttr, uint8_t CtrlAttr, bool& Escaped, std::string& S) {
    using namespace tograph;
    uint8_t crsRow, crsCol;
    uint16_t crsShape;
    TGetCrsState(crsRow, crsCol, crsShape);
    const int promptLen = int(Prompt.size());
    // The saved line has one cell more than prompt and field: the cursor
    // stands there at the end of a full field.
    const int saveXHi = std::min(Col + promptLen + MaxLen + 1, 80);
    void* saved = nullptr;
    TSaveWindow(Row, Col, uint8_t(Row + 1), uint8_t(saveXHi), saved, true);
    if (!saved) ErrMess("Out of Memory.");

    Escaped = false;
    if (!Prompt.empty()) TWriteString(Prompt, Row, Col, PromptAttr);

    const Field field{Row, Col + promptLen, MaxLen, StringAttr, CtrlAttr};
    const std::string deflt = Cut(S, MaxLen);
    Line line;
    line.maxLen = MaxLen;
    line.Restore(deflt);
    line.ToggleInsert();  // editing starts in insert mode
    const dlcmd::KeyFunc readKey = input.EditKeyPtr ? input.EditKeyPtr : TReadKeyWord;
    bool firstCommand = true;
    do {
        DrawField(field, line);
        ReadCommand(field, readKey);
        if (firstCommand) {
            firstCommand = false;
            // A character typed first replaces the default text.
            if (options.ClearFirstChar && input.RSCommand == RSchar) {
                line.DelLine();
                line.offset = 0;
            }
        }
    } while (!Dispatch(line, deflt, Escaped));

    if (options.TrimBlanks) line.st = TrimSpaces(line.st);
    S = line.st;
    TRestoreWindow(Row, Col, uint8_t(Row + 1), uint8_t(saveXHi), saved, true);
    TSetCrsPos(crsRow, crsCol);
    TSetCrsStartEnd(uint8_t(crsShape >> 8), uint8_t(crsShape & 0xFF));
}

}  // namespace dledit
