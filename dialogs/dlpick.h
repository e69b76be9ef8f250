// Unit DlPick: a list of items in a framed window with one or more columns,
// over which the user moves a highlight and chooses one (PickWindow).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dialogs/dlcmd.h"
#include "screen/tograph.h"

namespace dlpick {

// Pick commands.
using PKType = uint8_t;
constexpr PKType PKSNone = 0, PKSAlpha = 1, PKSUp = 2, PKSDown = 3, PKSPgUp = 4, PKSPgDn = 5, PKSLeft = 6, PKSRight = 7,
                 PKSExit = 8, PKSSelect = 9, PKSHelp = 10, PKSHome = 11, PKSEnd = 12, PKSProbe = 13, PKSUser0 = 14,
                 PKSUser1 = 15, PKSUser2 = 16, PKSUser3 = 17;

// The six attributes of a pick list.
enum PickColorType : uint8_t {
    WindowAttr = 0,  // window and normal items
    FrameAttr = 1,   // frame, more indicator
    HeaderAttr = 2,  // title, search text
    SelectAttr = 3,  // highlighted item
    AltNormal = 4,   // item in the alternate colours
    AltHigh = 5,     // highlighted item in the alternate colours
};
using PickColorArray = std::array<uint8_t, 6>;

// Search modes.
enum SrchType : uint8_t {
    NoPickSrch = 0,
    StringPickSrch = 1,
    StringAltSrch = 2,
    CharPickSrch = 3,
    CharPickNow = 4,
};
constexpr int MaxSearchLen = 16;

// Gives the text of item 1 .. NumItems.
using StringFunc = std::string (*)(uint16_t Item);

// --- options -----------------------------------------------------------------
struct Options {
    uint16_t PickMinRows = 0;
    uint16_t PickMaxRows = 9999;
    uint8_t PickMatrix = 1;        // item columns
    bool PickStick = true;         // a scrolling list stops at its ends
    bool PickMore = true;          // more indicator on the bottom frame
    bool PickAlterPageRow = true;  // PgUp/PgDn also move the screen row
    SrchType PickSrch = NoPickSrch;
    uint8_t SrchStart = 1;     // position in the item where a search compares
    bool PickSrchStat = true;  // search text on the bottom frame
    bool AltPickAttr = false;  // set by a string function: alternate colours
};

inline Options options;

// --- key input and the results of the last pick ------------------------------------
struct Input {
    // The key-reading function.
    dlcmd::KeyFunc PickKeyPtr = tograph::TReadKeyWord;
    PKType PickCmdNum = PKSNone;
    // The character of the last key; for an extended key its scan code with bit 7 set.
    char PickChar = 0;
};

inline Input input;

// Lets the user choose one of items 1 .. NumItems in the window whose
// frame runs from (YLow, XLow) to row YHigh - 1, column XHigh - 1, with a
// shadow in row YHigh and column XHigh. Choice is the first highlight and
// the final one. False, without drawing anything, when there is no item,
// no interior row or no string function.
bool PickWindow(StringFunc Func, uint16_t NumItems, uint8_t XLow, uint8_t YLow, uint8_t XHigh, uint8_t YHigh,
                const PickColorArray& Colors, const std::string& Header, uint16_t& Choice);

}  // namespace dlpick
