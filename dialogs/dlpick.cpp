// PickWindow: the window saved, framed and shadowed, the pick loop over its
// items, and the screen put back (the layout and the highlight's moves are
// in dialogs/dlpick_cursor.cpp).
#include "dialogs/dlpick.h"

#include <algorithm>

#include "dialogs/dlpick_cursor.h"
#include "dialogs/dlserv.h"
#include "pc/program.h"
#include "screen/tograph.h"

namespace dlpick {

namespace {

constexpr char MoreText[] = " || for more ";
constexpr char UpArrow = '\x18';
constexpr char DownArrow = '\x19';

// The rectangle of a pick window: the frame from (yLow, xLow) to row
// yHigh - 1, column xHigh - 1, the shadow in row yHigh and column xHigh.
// Only the part on the screen is saved and drawn (the file chooser's shadow
// row lies below the last row).
struct WindowBox {
    int yLow, xLow, yHigh, xHigh;
    int ShownBottom() const { return std::min(yHigh + 1, 25); }  // exclusive
    int ShownRight() const { return std::min(xHigh + 1, 80); }   // exclusive
};

// The screen under the window, saved when it is made; without memory for
// it the program ends, as the list cannot be shown.
class CoveredArea {
public:
    explicit CoveredArea(const WindowBox& b) : b_(b) {
        tograph::TSaveWindow(uint8_t(b_.yLow), uint8_t(b_.xLow), uint8_t(b_.ShownBottom()), uint8_t(b_.ShownRight()),
                             saved_, true);
        if (!saved_) {
            tograph::ErrMess("   Out of memory!   ");
            pc::Halt(0);
        }
    }
    void Restore() {
        tograph::TRestoreWindow(uint8_t(b_.yLow), uint8_t(b_.xLow), uint8_t(b_.ShownBottom()), uint8_t(b_.ShownRight()),
                                saved_, true);
    }

private:
    WindowBox b_;
    void* saved_ = nullptr;
};

// Frame and interior, with the title centred over the whole rectangle and
// its shadow column; a title wider than the window is cut to its width.
void DrawFrame(const WindowBox& b, const PickColorArray& colors, const std::string& header) {
    const uint8_t pg = uint8_t(tograph::screen.CurrPg);
    tograph::TPgFrameWindow(pg, uint8_t(b.yLow), uint8_t(b.xLow), uint8_t(b.yHigh), uint8_t(b.xHigh),
                            colors[WindowAttr], tograph::Frame_1_11, "", colors[FrameAttr], colors[HeaderAttr], 0);
    const std::string title = header.substr(0, size_t(b.xHigh - b.xLow));
    if (title.empty()) return;
    const int at = b.xLow + (b.xHigh + 1 - b.xLow - int(title.size())) / 2;
    tograph::TPgWriteString(title, pg, uint8_t(b.yLow), uint8_t(at), colors[HeaderAttr]);
}

// The shadow: the strip below, shifted right by one, and the column to the
// right, shifted down by one.
void DrawShadow(const WindowBox& b) {
    const uint8_t pg = uint8_t(tograph::screen.CurrPg);
    if (b.yHigh < 25)
        tograph::TPgChangeAttr(uint8_t(b.ShownRight() - (b.xLow + 1)), pg, uint8_t(b.yHigh), uint8_t(b.xLow + 1), 8);
    if (b.xHigh < 80)
        for (int r = b.yLow + 1; r < std::min(b.yHigh, 25); ++r)
            tograph::TPgChangeAttr(1, pg, uint8_t(r), uint8_t(b.xHigh), 8);
}

// The cursor hidden while the list is shown, and put back as it was.
class HiddenCursor {
public:
    HiddenCursor() {
        tograph::TGetCrsState(row_, col_, shape_);
        tograph::TSetCrsStartEnd(0x20, 0);
    }
    void Restore() {
        tograph::TSetCrsStartEnd(uint8_t(shape_ >> 8), uint8_t(shape_ & 0xFF));
        tograph::TSetCrsPos(row_, col_);
    }

private:
    uint8_t row_ = 0, col_ = 0;
    uint16_t shape_ = 0;
};

// The items of one pick as the window shows them: their texts from the
// string function, drawn into the window's interior by the layout, the
// more indicator and the search text on the bottom frame line.
class PickItems {
public:
    PickItems(StringFunc func, const PickLayout& layout, const PickColorArray& colors)
        : func_(func), l_(layout), colors_(colors) {}

    // The text of item; alt: the string function asked for the alternate
    // colours.
    std::string Text(int item, bool& alt) const;
    int Count() const { return l_.numItems; }
    // Item (a blank one past the last) at row of column col.
    void Draw(int item, int row, int col, bool high) const;
    void DrawAll(int first) const;
    void DrawMore(int first) const;
    // The more indicator covered with the frame line, when the pick ends.
    void CoverMore() const;
    void DrawSearch(const std::string& srch) const;
    // The first item from start on (wrapping, every item once) whose text,
    // leading blanks removed, holds s from position SrchStart; 0 if none.
    int Scan(int start, const std::string& s) const;

private:
    StringFunc func_;
    const PickLayout& l_;
    const PickColorArray& colors_;
};

std::string PickItems::Text(int item, bool& alt) const {
    options.AltPickAttr = false;
    std::string t = func_(uint16_t(item));
    alt = options.AltPickAttr;
    options.AltPickAttr = false;
    return t;
}

void PickItems::Draw(int item, int row, int col, bool high) const {
    std::string text;
    uint8_t attr = colors_[WindowAttr];
    if (item <= l_.numItems) {
        bool alt = false;
        text = Text(item, alt);
        if (alt) attr = colors_[high ? AltHigh : AltNormal];
        else attr = colors_[high ? SelectAttr : WindowAttr];
    }
    text = dlserv::Pad(text.substr(0, size_t(l_.itemW)), uint8_t(l_.itemW));
    tograph::TWindowWriteString(text, uint8_t(row), uint8_t(col * l_.itemW), attr);
}

void PickItems::DrawAll(int first) const {
    for (int r = 0; r < l_.rows; ++r)
        for (int c = 0; c < l_.matrix; ++c) Draw(first + r + c * l_.itemRows, r, c, false);
    if (l_.showMore) DrawMore(first);
}

void PickItems::DrawMore(int first) const {
    std::string t = std::string(MoreText).substr(0, size_t(l_.moreW - 1));
    t[1] = first > 1 ? UpArrow : ' ';
    t[2] = first + l_.rows <= l_.itemRows ? DownArrow : ' ';
    tograph::TWindowWriteString(t, uint8_t(l_.frameRow), uint8_t(l_.moreCol), colors_[FrameAttr]);
}

void PickItems::CoverMore() const {
    if (!l_.showMore) return;
    tograph::TWindowWriteString(dlserv::CharStr(tograph::Frame_1_11[0], uint8_t(l_.moreW)), uint8_t(l_.frameRow),
                                uint8_t(l_.moreCol), colors_[FrameAttr]);
}

// The search text from window column 1; the rest of its area (and all of
// it when the text is empty) shows the frame line.
void PickItems::DrawSearch(const std::string& srch) const {
    int area = std::min(MaxSearchLen, l_.moreCol - 1);
    if (area <= 0) return;
    std::string t;
    if (!srch.empty()) t = (" " + srch + " ").substr(0, size_t(area));
    if (!t.empty()) tograph::TWindowWriteString(t, uint8_t(l_.frameRow), 1, colors_[HeaderAttr]);
    int rest = area - int(t.size());
    if (rest > 0)
        tograph::TWindowWriteString(dlserv::CharStr(tograph::Frame_1_11[0], uint8_t(rest)), uint8_t(l_.frameRow),
                                    uint8_t(1 + t.size()), colors_[FrameAttr]);
}

int PickItems::Scan(int start, const std::string& s) const {
    size_t from = options.SrchStart > 0 ? options.SrchStart - 1u : 0u;
    for (int k = 0; k < l_.numItems; ++k) {
        int item = (start - 1 + k) % l_.numItems + 1;
        bool alt = false;
        std::string t = dlserv::TrimLead(Text(item, alt));
        std::string part = from < t.size() ? t.substr(from, s.size()) : std::string();
        if (dlserv::CompString(part, s) == dlserv::Equal) return item;
    }
    return 0;
}

// The pick loop: show the highlight, read a command, carry it out, until
// a command ends the pick (input.PickCmdNum tells which).
class PickLoop {
public:
    PickLoop(const PickItems& items, PickCursor& cursor) : items_(items), cursor_(cursor) {}
    void Run(dlcmd::KeyFunc readKey);

private:
    // Redraws what the last command changed and highlights the choice.
    void Show();
    // The search text is kept only after a match (never for CharPickSrch)
    // and shown for the string searches.
    void ShowSearch();
    // The next command and its key into input.
    PKType ReadCommand(dlcmd::KeyFunc readKey);
    static bool Ends(PKType cmd);
    // Appends ch to the search text and moves to the match; true on one.
    bool Search(char ch);

    const PickItems& items_;
    PickCursor& cursor_;
    int shownFirst_ = 0, shownChoice_ = 0, shownRow_ = 0;
    std::string srch_;
    bool matched_ = false;
    bool instant_ = false;  // a match under CharPickNow chooses it
};

void PickLoop::Run(dlcmd::KeyFunc readKey) {
    for (;;) {
        Show();
        if (instant_) {
            input.PickCmdNum = PKSSelect;
            return;
        }
        ShowSearch();
        const PKType cmd = ReadCommand(readKey);
        if (Ends(cmd)) return;
        if (cmd != PKSAlpha) {
            cursor_.Move(cmd);
        } else if (options.PickSrch != NoPickSrch && Search(input.PickChar)) {
            matched_ = true;
            instant_ = options.PickSrch == CharPickNow;
        }
    }
}

void PickLoop::Show() {
    cursor_.Place();
    const PickLayout& l = cursor_.Layout();
    if (cursor_.first != shownFirst_) items_.DrawAll(cursor_.first);
    else if (cursor_.choice != shownChoice_ || cursor_.screenRow != shownRow_)
        items_.Draw(shownChoice_, shownRow_, l.Column(shownChoice_), false);
    shownFirst_ = cursor_.first;
    shownChoice_ = cursor_.choice;
    shownRow_ = cursor_.screenRow;
    items_.Draw(cursor_.choice, cursor_.screenRow, l.Column(cursor_.choice), true);
}

void PickLoop::ShowSearch() {
    if (!matched_ || options.PickSrch == CharPickSrch) srch_.clear();
    matched_ = false;
    const bool stringSearch = options.PickSrch == StringPickSrch || options.PickSrch == StringAltSrch;
    if (stringSearch && options.PickSrchStat) items_.DrawSearch(srch_);
}

PKType PickLoop::ReadCommand(dlcmd::KeyFunc readKey) {
    uint16_t w = 0;
    input.PickCmdNum = dlcmd::GetCommand(dlcmd::PickKeySet, readKey, w);
    input.PickChar = (w & 0xFF) ? char(w & 0xFF) : char((w >> 8) | 0x80);
    return input.PickCmdNum;
}

bool PickLoop::Ends(PKType cmd) {
    return cmd == PKSExit || cmd == PKSSelect || cmd == PKSProbe || (cmd >= PKSUser0 && cmd <= PKSUser3);
}

bool PickLoop::Search(char ch) {
    uint8_t b = uint8_t(ch);
    if (b < 0x20 || b > 0x7F) return false;
    if (int(srch_.size()) < MaxSearchLen) srch_ += dlserv::Upcase(ch);
    const int next = cursor_.choice % items_.Count() + 1;
    int m = items_.Scan(options.PickSrch == CharPickSrch ? next : cursor_.choice, srch_);
    // Without a match the alternate search starts again with the last
    // character alone.
    if (m == 0 && options.PickSrch == StringAltSrch && srch_.size() > 1) {
        srch_ = srch_.substr(srch_.size() - 1);
        m = items_.Scan(next, srch_);
    }
    if (m == 0) return false;
    cursor_.JumpTo(m);
    return true;
}

}  // namespace

bool PickWindow(StringFunc Func, uint16_t NumItems, uint8_t XLow, uint8_t YLow, uint8_t XHigh, uint8_t YHigh,
                const PickColorArray& Colors, const std::string& Header, uint16_t& Choice) {
    if (NumItems == 0 || !Func) return false;
    PickLayout layout;
    if (!layout.Compute(NumItems, XLow, YLow, XHigh, YHigh, options)) return false;
    // The window shrinks to the rows it shows.
    const WindowBox box{YLow, XLow, YLow + std::max(layout.rows, int(options.PickMinRows)) + 2, XHigh};
    CoveredArea covered(box);
    DrawFrame(box, Colors, Header);
    DrawShadow(box);
    tograph::TSetWindow(uint8_t(box.yLow + 1), uint8_t(box.xLow + 1), uint8_t(box.yHigh - 1), uint8_t(box.xHigh - 1));
    // Laid out again in the window as drawn: the frame row is its last.
    layout.Compute(NumItems, box.xLow, box.yLow, box.xHigh, box.yHigh, options);

    PickCursor cursor(layout, options, Choice);
    HiddenCursor hidden;
    const PickItems items(Func, layout, Colors);
    PickLoop(items, cursor).Run(input.PickKeyPtr ? input.PickKeyPtr : tograph::TReadKeyWord);

    items.CoverMore();
    hidden.Restore();
    Choice = uint16_t(cursor.choice);
    covered.Restore();
    return true;
}

}  // namespace dlpick
