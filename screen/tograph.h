// Unit ToGraph: the screen of both programs. Text in cells of 80 columns by
// 25 rows on 8 pages, drawn by this unit in graphics mode 16 with the font
// of ega.fnt (or shown by the adapter itself in text mode 3); windows,
// cursors, saved rectangles, framed windows, the message box, pixel lines
// and bars, and key input.
//
// Rectangles are (YLo, XLo, YHi, XHi): top row, left column, then the row
// below and the column right of the rectangle (upper bounds exclusive).
// Attributes: foreground colour in the low nibble, background in the high.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/adapter.h"
#include "pc/draw_lock.h"

namespace tograph {

// --- constants ---------------------------------------------------------------
constexpr uint8_t GraphMode = 16;
constexpr uint8_t CrtMode = 3;
constexpr uint8_t PgMask = 7;
constexpr uint16_t NormalCrs = 0x0607;
constexpr uint16_t FullCrs = 0x0007;
constexpr uint16_t HiddenCrs = 0x2000;

// --- the unit's state -----------------------------------------------------------
struct WindowRec {
    uint8_t YLo, XLo, YHi, XHi;
};

struct CursorRec {
    uint16_t Shape;  // start line << 8 | end line, text-mode scale (8 lines)
    uint16_t Pos;    // row << 8 | column
};

// Where the blinking cursor bar was drawn (graphics mode).
struct CursorLines {
    uint8_t First, Count;
};
struct CursorCell {
    uint8_t Row, Col;
};

// Raster operations of lines and bars (PutMode).
constexpr uint8_t MovePut = 0;
constexpr uint8_t AndPut = 8;
constexpr uint8_t OrPut = 0x10;
constexpr uint8_t XorPut = 0x18;

// The unit's state, with its start values. The program may read it; only
// the unit changes it, FilChar excepted. The cell buffer in graphics mode
// and the font are heap blocks held here: TSetCRTMode gives the cells
// back, TDoneFont (or the termination handler) the font. The hooks the
// unit puts into the machine are not part of it (screen/internal.h).
struct Screen {
    uint16_t CurrPg = 0;  // page shown (graphics) or selected (text)
    uint8_t CurrVM = CrtMode;
    uint16_t MaxAvailX = 640;
    uint16_t MaxAvailY = 350;
    uint16_t BytePerLine = 80;
    uint16_t BytePerChar = 14;  // pixel lines per cell, from the font file
    char FilChar = ' ';         // fill of TClearWindow and framed windows

    uint16_t PageBytes = 4096;  // the adapter's page size, read at start-up
    uint16_t PageOffset[8] = {};
    uint8_t* CellBase = nullptr;     // page 0 of the cell buffer
    uint8_t* ShadowCells = nullptr;  // graphics mode: 8 x PageBytes on the heap
    uint8_t* FontBits = nullptr;     // 256 x BytePerChar, FontBits[y * 256 + ch]
    WindowRec WindowTable[8] = {{0, 0, 24, 80}, {0, 0, 24, 80}, {0, 0, 24, 80}, {0, 0, 24, 80},
                                {0, 0, 24, 80}, {0, 0, 24, 80}, {0, 0, 24, 80}, {0, 0, 24, 80}};
    CursorRec CursorTable[8] = {{NormalCrs, 0}, {NormalCrs, 0}, {NormalCrs, 0}, {NormalCrs, 0},
                                {NormalCrs, 0}, {NormalCrs, 0}, {NormalCrs, 0}, {NormalCrs, 0}};

    // Cursor blink state (graphics mode).
    bool CursorShown = false;
    CursorLines DrawnCursorLines = {0, 0};
    CursorCell DrawnCursorCell = {0, 0};
    uint16_t BlinkCountdown = 1;

    // Lines and bars: the line pattern (bit 7 first) and the raster operation.
    uint8_t LinePattrn = 0xFF;
    uint8_t PutMode = MovePut;
};

inline Screen screen;

// Held by every operation that draws; the cursor tick only tries it and
// skips its turn when it is held.
inline pc::DrawLock& DrawBusy = pc::adapter().busy;

// --- start-up and modes --------------------------------------------------------
// The unit's start-up: text mode 3, page size, page offsets, and the
// termination handler that puts the display back into text mode.
void Init();

void TSetGraphMode(uint8_t Mode);
// Gives the font back (text mode only; graphics mode draws with it). The
// termination handler does this at program end; the next switch into
// graphics mode reads ega.fnt again.
void TDoneFont();
void TSetCRTMode(uint8_t Mode);
uint8_t TGetPage();
void TSetPage(uint8_t Pg);

// --- windows -------------------------------------------------------------------
void TSetWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi);
void TPgSetWindow(uint8_t Pg, uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi);
void TGetWindow(uint8_t& YLo, uint8_t& XLo, uint8_t& YHi, uint8_t& XHi);
void TPgGetWindow(uint8_t Pg, uint8_t& YLo, uint8_t& XLo, uint8_t& YHi, uint8_t& XHi);
void TWindowWriteString(const std::string& S, uint8_t Row, uint8_t Col, uint8_t Attr);

// --- text output and attributes -----------------------------------------------
// The text is only read: a literal or a piece of a buffer needs no string.
void TWriteString(std::string_view S, uint8_t Row, uint8_t Col, uint8_t Attr);
void TPgWriteString(std::string_view S, uint8_t Pg, uint8_t Row, uint8_t Col, uint8_t Attr);
void TPgWriteChar(char Ch, uint8_t Pg, uint8_t Row, uint8_t Col, uint8_t Attr);
void TWrStrAttr(const std::string& S, uint8_t Pg, uint8_t Row, uint8_t Col);
void TClearWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint8_t Attr);
void TPgClearWindow(uint8_t Pg, uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint8_t Attr, char Ch);
void TChangeAttr(uint8_t Count, uint8_t Row, uint8_t Col, uint8_t Attr);
void TPgChangeAttr(uint8_t Count, uint8_t Pg, uint8_t Row, uint8_t Col, uint8_t Attr);
void TBlinkOnOff(bool On);

// --- cursor --------------------------------------------------------------------
void TSetPgCrsPos(uint8_t Pg, uint8_t Row, uint8_t Col);
void TSetCrsPos(uint8_t Row, uint8_t Col);
void TGetPgCrsState(uint8_t Pg, uint8_t& Row, uint8_t& Col, uint16_t& Shape);
void TGetCrsState(uint8_t& Row, uint8_t& Col, uint16_t& Shape);
void TSetCrsStartEnd(uint8_t Start, uint8_t End);

// --- cell blocks -----------------------------------------------------------------
void ReadCellBlock(void* Buf, uint16_t Pg, uint16_t Row, uint16_t Col, uint16_t Rows, uint16_t Cols);
void WriteCellBlock(const void* Buf, uint16_t Pg, uint16_t Row, uint16_t Col, uint16_t Rows, uint16_t Cols);

// The timer-tick handler that blinks the cursor in graphics mode.
void CursorTick();

// --- saved rectangles, frames, message box ---------------------------------------
// Frame styles: top/bottom edge, top-left, bottom-left, top-right,
// bottom-right corner, left/right edge (code page 866 box drawing).
inline const std::string Frame_0 = "";
inline const std::string Frame_1_11 = "\xC4\xDA\xC0\xBF\xD9\xB3";
inline const std::string Frame_1_12 = "\xC4\xD6\xD3\xB7\xBD\xBA";
inline const std::string Frame_1_21 = "\xCD\xD5\xD4\xB8\xBE\xB3";
inline const std::string Frame_1_22 = "\xCD\xC9\xC8\xBB\xBC\xBA";

void TSaveWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, void*& P, bool Alloc);
void TRestoreWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, void* P, bool Free);
void TPgFrameWindow(uint8_t Pg, uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint16_t WinAttr,
                    const std::string& Frame, const std::string& Header, uint8_t FrameAttr, uint8_t HeaderAttr,
                    uint8_t Shadow);
void TFrameWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint16_t WinAttr, const std::string& Frame,
                  const std::string& Header, uint8_t FrameAttr, uint8_t HeaderAttr, uint8_t Shadow);
void ErrMess(const std::string& S);

// --- pixel drawing (graphics mode) -------------------------------------------------
// Drawn with screen.LinePattrn and combined by screen.PutMode (MovePut ...).

void VertLine(uint16_t X, uint16_t Y, uint16_t Len, uint16_t Color);
void HorizLine(uint16_t X, uint16_t Y, uint16_t Len, uint16_t Color);
void Line(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, uint16_t Color);
void Bar(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, uint16_t Color);

// --- keys ------------------------------------------------------------------------------
// A key word: character code in the low byte (0 for function and cursor
// keys), scan code in the high byte.
struct KeyWord {
    uint16_t W = 0;
    uint8_t BLo() const { return uint8_t(W & 0xFF); }
    uint8_t BHi() const { return uint8_t(W >> 8); }
    char CLo() const { return char(BLo()); }
    char CHi() const { return char(BHi()); }
};

uint16_t TReadKeyWord();
bool TKeyPressed();

}  // namespace tograph
