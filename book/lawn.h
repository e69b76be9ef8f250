// The training screen of unit Vesk: the lawn (the square plot of the net's
// answers) with its frame, diagonal, class cursors and example marks, the
// estimate columns of page mode, the totals row, the step counter and the
// help screen. What it shows of a walk comes from the walk's Tally.
//
// Text rows and columns are cells of 8 x 14 pixels; the plot's pixel
// (100x + 120, 100y + 130) marks an output (x, y), and the cursor of class t
// is the square around (Cx[t] + 10, Cy[t] + 20).
#pragma once
#include <cstdint>

#include "book/book.h"

namespace vesk {

inline constexpr uint8_t ExColor[2] = {204, 153};   // light red, light blue
inline constexpr uint16_t EstPos[2] = {43, 57};     // first column of each class's estimates
inline constexpr uint16_t EstBoxX[2] = {342, 454};  // left pixel of an estimate's frame

// Background, lawn, frame, diagonal, both cursors and the help hint.
void LawnDraw(Book& book);
// Frame, diagonal, cursors and the marks of all examples in view.
void DrawLawnMarks(Book& book);
// Moves one cursor by (DeltaX, DeltaY), kept within 10 .. 210, and redraws it.
void ShiftCursor(Book& book, int16_t DeltaX, int16_t DeltaY, bool Class);
// One example mark: a cross of 11 pixels each way.
void DrawCross(uint16_t X, uint16_t Y, uint16_t Colour);
// The pixel of the plot that marks an output coordinate v (offset MarkX0
// for x, MarkY0 for y): round(100 v) + offset, halves away from zero.
uint16_t MarkPixel(RealType v, int offset);
inline constexpr int MarkX0 = 120, MarkY0 = 130;  // the pixel of the output (0, 0)
// One example's estimate in its class column on text row Row + 1 (page mode).
void ShowEst(const Book& book, int16_t Row, const TExample* Sample, uint8_t Attribute);
// The estimates of the current page and the totals (page mode).
void EstDraw(Book& book, const Tally& tally);
// One presentation of the walk (output (X, Y), error E) of example Sample:
// TallyExample, then DrawExample.
void DisplayExample(const Book& book, Tally& tally, TExample& Sample, int32_t Count, RealType X, RealType Y,
                    RealType E);
// What a presentation shows: the step counter, the mark moved to the
// answer, the estimate (page mode) on the row of its class's count.
void DrawExample(const Book& book, const Tally& tally, TExample& Sample, int32_t Count, RealType X, RealType Y);
// " Page " and the page number on row 0.
void WritePage(const Book& book);
// The marks and the totals row.
void ShowHTotal(Book& book, const Tally& tally);
// Moves the two cursors with the arrow keys; Tab switches, Enter ends (and
// so does a close of the machine, pc::CloseRequested).
void MoveCursor(Book& book, const Tally& tally);
// Composes HelpScreen on text page 1.
void BuildHelpScreen(Book& book);
// Shows the help screen in text mode until a key is waiting (it is left
// for the caller), then redraws the training screen.
void ShowHelp(Book& book, const Tally& tally);
// The initial training screen.
void VeskInit(Book& book);

}  // namespace vesk
