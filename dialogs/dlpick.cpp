/*
 * Runs a modal pick list: it frames a window, lets keys move a highlight over the items and hands
 * back the item highlighted last. PickWindow lays out twice, first to shrink the window to its
 * contents and then for the final frame. Each turn of its loop corrects the view with Place,
 * redraws what changed, reads a command and passes it to Search or Move. Those two set choice
 * exactly but screenRow only as a wish, which Place must bring into range before anything is
 * drawn.
 */
#include "dialogs/dlpick.h"

#include <algorithm>

#include "dialogs/dlserv.h"
#include "pc/program.h"
#include "screen/tograph.h"

namespace dlpick {

namespace {

constexpr char MoreText[] = " || for more ";
constexpr char UpArrow = '\x18';
constexpr char DownArrow = '\x19';

// One PickWindow call.
struct Pick {
    StringFunc func = nullptr;
    int numItems = 0;
    PickColorArray colors{};
    int width = 0;     // interior columns
    int rows = 0;      // rows shown
    int frameRow = 0;  // interior height: the row of the bottom frame line
    int itemRows = 0;  // rows of items per column
    int itemW = 0;     // width of one column
    int matrix = 1;
    bool wrap = false;
    bool showMore = false;
    int moreW = 0, moreCol = 0;
    // choice and first count from 1, screenRow from 0. first is a row within a column, so one
    // value serves all columns side by side.
    int choice = 1, screenRow = 0, first = 1;
    std::string srch;

    // Works out the layout for the given window; false when no row shows.
    bool Layout(int xLow, int yLow, int xHigh, int yHigh);
    // Moves First and ScreenRow so that the highlight stays visible.
    void Place();
    std::string ItemText(int item, bool& alt);
    void DrawItem(int item, int row, int col, bool high);
    void DrawAll();
    void DrawMore();
    void DrawSearch();
    void Move(PKType cmd);
    int Scan(int start, const std::string& s);
    bool Search(char ch);  // true on a match
};

bool Pick::Layout(int xLow, int yLow, int xHigh, int yHigh) {
    width = xHigh - xLow - 2;
    rows = yHigh - yLow - 2;
    frameRow = rows;
    matrix = options.PickMatrix;
    if (width <= 0 || matrix == 0) return false;
    itemW = width / matrix;
    rows = std::min({rows, numItems, int(options.PickMaxRows)});
    // Items run down each column, so the division rounds up: 10 items in 3 columns give 4 rows,
    // filled 4, 4 and 2. PickMinRows can lengthen the columns and so leave later ones empty.
    itemRows = (numItems + matrix - 1) / matrix;
    itemRows = std::max(itemRows, int(options.PickMinRows));
    itemRows = std::min(itemRows, numItems);
    rows = std::min(rows, itemRows);
    // A list that fits whole wraps whatever PickStick says; the option only holds back a list that
    // scrolls.
    wrap = rows == itemRows || !options.PickStick;
    showMore = options.PickMore && itemRows > rows && width > 5;
    moreW = !showMore ? 0 : width <= 14 ? 5 : 14;
    moreCol = width - moreW;
    return rows > 0;
}

// Clamps screenRow and derives first from it. With 20 rows, 5 of them shown, choice 12 and
// screenRow 7, screenRow becomes 4 and first 8, so rows 8 to 12 show.
void Pick::Place() {
    int r = (choice - 1) % itemRows;
    int s = screenRow + 1;
    s = std::min(s, r + 1);
    s = std::min(s, rows);
    // Near the end the highlight is pushed down so that no empty rows follow the last one: for
    // choice 19 of 20 with 5 rows shown, screenRow is at least 3 and first at most 16.
    if (rows > itemRows - r) s = std::max(s, rows - (itemRows - r) + 1);
    s = std::max(s, 1);
    screenRow = s - 1;
    first = r - screenRow + 1;
}

std::string Pick::ItemText(int item, bool& alt) {
    // The string function reports alternate colours through this global, so it is cleared before
    // the call to shed an old value and after it to leave none behind.
    options.AltPickAttr = false;
    std::string t = func(uint16_t(item));
    alt = options.AltPickAttr;
    options.AltPickAttr = false;
    return t;
}

void Pick::DrawItem(int item, int row, int col, bool high) {
    std::string text;
    uint8_t attr = colors[WindowAttr];
    // Cells past the last item, as in a short last column, are still written as blanks, which
    // wipes what stood there before scrolling.
    if (item <= numItems) {
        bool alt = false;
        text = ItemText(item, alt);
        if (alt) attr = colors[high ? AltHigh : AltNormal];
        else attr = colors[high ? SelectAttr : WindowAttr];
    }
    text = dlserv::Pad(text.substr(0, size_t(itemW)), uint8_t(itemW));
    tograph::TWindowWriteString(text, uint8_t(row), uint8_t(col * itemW), attr);
}

void Pick::DrawAll() {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < matrix; ++c) DrawItem(first + r + c * itemRows, r, c, false);
    if (showMore) DrawMore();
}

void Pick::DrawMore() {
    std::string t = std::string(MoreText).substr(0, size_t(moreW - 1));
    t[1] = first > 1 ? UpArrow : ' ';
    t[2] = first + rows <= itemRows ? DownArrow : ' ';
    tograph::TWindowWriteString(t, uint8_t(frameRow), uint8_t(moreCol), colors[FrameAttr]);
}

// The search text on the bottom frame from window column 1; the rest of
// its area (and all of it when the text is empty) shows the frame line.
void Pick::DrawSearch() {
    int area = std::min(MaxSearchLen, moreCol - 1);
    if (area <= 0) return;
    std::string t;
    if (!srch.empty()) t = (" " + srch + " ").substr(0, size_t(area));
    if (!t.empty()) tograph::TWindowWriteString(t, uint8_t(frameRow), 1, colors[HeaderAttr]);
    int rest = area - int(t.size());
    if (rest > 0)
        tograph::TWindowWriteString(dlserv::CharStr(tograph::Frame_1_11[0], uint8_t(rest)), uint8_t(frameRow),
                                    uint8_t(1 + t.size()), colors[FrameAttr]);
}

// Changes choice by one command. It may leave screenRow outside the window, even negative, since
// Place follows before the next drawing.
void Pick::Move(PKType cmd) {
    int rowInCol = (choice - 1) % itemRows + 1;
    auto upWrap = [&] {
        choice = choice == 1 ? numItems : choice - 1;
        screenRow = rows;
    };
    auto downWrap = [&] {
        choice = choice == numItems ? 1 : choice + 1;
        screenRow = 1;
    };
    switch (cmd) {
    case PKSUp:
        if (rowInCol != 1) {
            --choice;
            --screenRow;
        } else if (wrap) {
            upWrap();
        }
        break;
    case PKSDown:
        if (rowInCol != itemRows && choice < numItems) {
            ++choice;
            ++screenRow;
        } else if (wrap) {
            downWrap();
        } else if (choice == numItems) {
            --screenRow;  // the view moves on over the rows other columns still have
        }
        break;
    case PKSLeft:
        if (choice > itemRows) {
            choice -= itemRows;
        } else if (choice > 1) {
            // Goes one row up in the last column. With 10 items in 3 columns of 4 rows, item 4
            // gives 11, which is past the end, so the loop below steps back a column to 7.
            choice = choice - 1 + (matrix - 1) * itemRows;
            --screenRow;
        } else if (wrap) {
            choice = matrix * itemRows;
        }
        while (choice > numItems) choice -= itemRows;
        break;
    case PKSRight:
        if (choice <= numItems - itemRows) {
            choice += itemRows;
        } else if (rowInCol != itemRows) {
            // No item lies to the right, so the highlight goes to the next row of the first
            // column: item 7 of the same 10 leads to 4.
            choice = rowInCol + 1;
            ++screenRow;
        } else if (wrap) {
            choice = 1;
        }
        break;
    case PKSPgUp: {
        int d = std::min(rowInCol - 1, rows);
        if (d > 0) {
            choice -= d;
            if (options.PickAlterPageRow) screenRow = screenRow <= d ? 1 : screenRow - d;
        } else if (wrap) {
            upWrap();
        }
        break;
    }
    case PKSPgDn: {
        int d = std::min(itemRows - rowInCol, rows);
        if (d > 0) {
            choice += d;
            if (choice > numItems) {
                choice = numItems;
                screenRow = 1;
            } else if (options.PickAlterPageRow) {
                // Moving screenRow along keeps the view as still as it can be: from item 8 in the
                // top row of 5, a page leads to item 13 with first 9, against first 13 when the
                // option is off.
                screenRow += d;
            }
        } else if (wrap) {
            downWrap();
        }
        break;
    }
    case PKSHome:
        choice = 1;
        break;
    case PKSEnd:
        choice = numItems;
        screenRow = 1;
        break;
    default:
        break;
    }
}

// The first item from start on (wrapping, every item once) whose text,
// leading blanks removed, holds s from position SrchStart; 0 if none.
int Pick::Scan(int start, const std::string& s) {
    size_t from = options.SrchStart > 0 ? options.SrchStart - 1u : 0u;
    for (int k = 0; k < numItems; ++k) {
        int item = (start - 1 + k) % numItems + 1;
        bool alt = false;
        std::string t = dlserv::TrimLead(ItemText(item, alt));
        std::string part = from < t.size() ? t.substr(from, s.size()) : std::string();
        if (dlserv::CompString(part, s) == dlserv::Equal) return item;
    }
    return 0;
}

bool Pick::Search(char ch) {
    uint8_t b = uint8_t(ch);
    // Codes outside 20 to 7F hex end the search, as a false result makes PickWindow drop the text
    // gathered so far.
    if (b < 0x20 || b > 0x7F) return false;
    if (int(srch.size()) < MaxSearchLen) srch += dlserv::Upcase(ch);
    // A repeated letter steps to the next match, so CharPickSrch starts after the highlight. The
    // other modes start on it, as the current item may still fit the longer text.
    int start = options.PickSrch == CharPickSrch ? choice % numItems + 1 : choice;
    int m = Scan(start, srch);
    if (m == 0 && options.PickSrch == StringAltSrch && srch.size() > 1) {
        srch = srch.substr(srch.size() - 1);
        m = Scan(choice % numItems + 1, srch);
    }
    if (m == 0) return false;
    screenRow += m - choice;
    choice = m;
    return true;
}

}  // namespace

// True means only that the list was shown: leaving by PKSExit returns it too and also updates
// Choice, so callers must look at input.PickCmdNum.
bool PickWindow(StringFunc Func, uint16_t NumItems, uint8_t XLow, uint8_t YLow, uint8_t XHigh,
                uint8_t YHigh, const PickColorArray& Colors, const std::string& Header,
                uint16_t& Choice) {
    if (NumItems == 0 || !Func) return false;
    Pick p;
    p.func = Func;
    p.numItems = NumItems;
    p.colors = Colors;
    if (!p.Layout(XLow, YLow, XHigh, YHigh)) return false;
    p.rows = std::max(p.rows, int(options.PickMinRows));
    int yHigh = YLow + p.rows + 2;

    // The window with its shadow covers rows YLow .. yHigh and columns
    // XLow .. XHigh; only the part on the screen is saved and drawn (the
    // file chooser's shadow row lies below the last row).
    int saveYHi = std::min(yHigh + 1, 25), saveXHi = std::min(XHigh + 1, 80);
    void* saved = nullptr;
    tograph::TSaveWindow(YLow, XLow, uint8_t(saveYHi), uint8_t(saveXHi), saved, true);
    if (!saved) {
        tograph::ErrMess("   Out of memory!   ");
        pc::Halt(0);
    }

    // Frame and interior, the title centred over the whole rectangle with
    // its shadow column, then the shadow: the strip below, shifted right by
    // one, and the column to the right, shifted down by one.
    uint8_t pg = uint8_t(tograph::screen.CurrPg);
    tograph::TPgFrameWindow(pg, YLow, XLow, uint8_t(yHigh), XHigh, Colors[WindowAttr], tograph::Frame_1_11, "",
                            Colors[FrameAttr], Colors[HeaderAttr], 0);
    // A title wider than the window is cut to its width.
    std::string title = Header.substr(0, size_t(XHigh - XLow));
    if (!title.empty()) {
        int hs = XLow + (XHigh + 1 - XLow - int(title.size())) / 2;
        tograph::TPgWriteString(title, pg, YLow, uint8_t(hs), Colors[HeaderAttr]);
    }
    if (yHigh < 25) tograph::TPgChangeAttr(uint8_t(saveXHi - (XLow + 1)), pg, uint8_t(yHigh), XLow + 1, 8);
    if (XHigh < 80)
        for (int r = YLow + 1; r < std::min(yHigh, 25); ++r) tograph::TPgChangeAttr(1, pg, uint8_t(r), XHigh, 8);
    tograph::TSetWindow(YLow + 1, XLow + 1, uint8_t(yHigh - 1), XHigh - 1);

    // The shrunk window moves the bottom frame line, so frameRow must be worked out again; the
    // earlier value belonged to the full height.
    p.Layout(XLow, YLow, XHigh, yHigh);
    p.choice = (Choice >= 1 && Choice <= NumItems) ? Choice : 1;
    p.screenRow = p.choice - 1;

    uint8_t crsRow, crsCol;
    uint16_t crsShape;
    tograph::TGetCrsState(crsRow, crsCol, crsShape);
    tograph::TSetCrsStartEnd(0x20, 0);
    dlcmd::KeyFunc readKey = input.PickKeyPtr ? input.PickKeyPtr : tograph::TReadKeyWord;

    // Place makes first at least 1, so 0 forces a full drawing on the first turn.
    int prevFirst = 0, prevChoice = 0, prevScreenRow = 0;
    bool matched = false, instant = false;
    for (;;) {
        p.Place();
        // A scrolled view needs every cell drawn; otherwise only the old highlight is turned back
        // to its normal colours. The new one is drawn last in both cases.
        if (p.first != prevFirst) {
            p.DrawAll();
        } else if (p.choice != prevChoice || p.screenRow != prevScreenRow) {
            p.DrawItem(prevChoice, prevScreenRow, (prevChoice - 1) / p.itemRows, false);
        }
        prevFirst = p.first;
        prevChoice = p.choice;
        prevScreenRow = p.screenRow;
        p.DrawItem(p.choice, p.screenRow, (p.choice - 1) / p.itemRows, true);

        if (instant) {
            input.PickCmdNum = PKSSelect;
            break;
        }
        // Search text lives on only right after a match; another command or a miss empties it.
        if (!matched || options.PickSrch == CharPickSrch) p.srch.clear();
        matched = false;
        const bool stringSearch = options.PickSrch == StringPickSrch || options.PickSrch == StringAltSrch;
        if (stringSearch && options.PickSrchStat) p.DrawSearch();

        uint16_t w = 0;
        input.PickCmdNum = dlcmd::GetCommand(dlcmd::PickKeySet, readKey, w);
        input.PickChar = (w & 0xFF) ? char(w & 0xFF) : char((w >> 8) | 0x80);
        if (input.PickCmdNum == PKSExit || input.PickCmdNum == PKSSelect || input.PickCmdNum == PKSProbe ||
            (input.PickCmdNum >= PKSUser0 && input.PickCmdNum <= PKSUser3))
            break;
        if (input.PickCmdNum == PKSAlpha) {
            if (options.PickSrch != NoPickSrch && p.Search(input.PickChar)) {
                matched = true;
                instant = options.PickSrch == CharPickNow;
            }
        } else {
            p.Move(input.PickCmdNum);
        }
    }

    if (p.showMore)
        tograph::TWindowWriteString(dlserv::CharStr(tograph::Frame_1_11[0], uint8_t(p.moreW)), uint8_t(p.frameRow),
                                    uint8_t(p.moreCol), Colors[FrameAttr]);
    tograph::TSetCrsStartEnd(uint8_t(crsShape >> 8), uint8_t(crsShape & 0xFF));
    tograph::TSetCrsPos(crsRow, crsCol);
    Choice = uint16_t(p.choice);
    tograph::TRestoreWindow(YLow, XLow, uint8_t(saveYHi), uint8_t(saveXHi), saved, true);
    return true;
}

}  // namespace dlpick
