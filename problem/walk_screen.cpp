/*
 * Shows a walk's progress on the text screen and passes on key input. Init reserves the status
 * row's buffer, and Started refills it at the start of a walk. KeyNoticed then writes over that
 * row, and BrokenOff puts the saved cells back. Passed and Completed both draw their counter
 * through ShowCount.
 */
#include "problem/walk_screen.h"

#include "book/lawn.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "pc/numtext.h"
#include "problem/walk.h"
#include "screen/tograph.h"

namespace probl {

namespace {
constexpr size_t StatusLineBytes = 80 * 2;  // the saved row: two bytes a cell
}  // namespace

void WalkScreen::Init() {
    if (!StatusLineSave) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, StatusLineSave, true);
}

void WalkScreen::Done() {
    if (StatusLineSave) pc::heap::FreeMem(StatusLineSave, StatusLineBytes);
    // The destructor calls Done again after an explicit call; null makes that a no-op and lets
    // Init reserve anew.
    StatusLineSave = nullptr;
}

void WalkScreen::Started(const Walk&) {
    if (StatusLineSave) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, StatusLineSave, false);
}

void WalkScreen::Passed(const Walk& w, bool cls, bool gradient) {
    if (gradient) ShowCount(w.tally, cls);
}

void WalkScreen::KeyNoticed(const Walk&) { tograph::TWriteString("Wait a bit, please!", StatusRow, 31, 14); }

void WalkScreen::BrokenOff(const Walk&) {
    tograph::TRestoreWindow(StatusRow, 0, StatusRow + 1, 80, StatusLineSave, false);
}

void WalkScreen::Presented(const Walk& w, const Presentation& p) {
    vesk::DrawExample(book_, w.tally, p.example, w.net.Count, p.x, p.y);
}

void WalkScreen::Completed(const Walk& w, bool cls) { ShowCount(w.tally, cls); }

void WalkScreen::Ended(const Walk& w, const WalkEnd& end) {
    // A walk that was broken off gets no totals, even if it is over.
    if (end.over && !end.broken) vesk::ShowHTotal(book_, w.tally);
}

void ShowCount(const vesk::Tally& tally, bool Class) {
    // The counter and a blank on its side away from the colon, put together
    // in place: it is written on every presentation.
    char text[24];
    // The number starts at text[1], keeping text[0] free for the other class's leading blank. With
    // n = 4, class 0 fills columns 58 to 62, right up to the colon, and class 1 fills 64 to 68.
    const size_t n = pc::StrInt(tally.ExCount[Class], 4, text + 1);
    if (Class) {
        text[n + 1] = ' ';
        tograph::TWriteString({text + 1, n + 1}, 0, 64, 9);
    } else {
        text[0] = ' ';
        tograph::TWriteString({text, n + 1}, 0, 58, 12);
    }
    tograph::TWriteString(":", 0, 63, 3);
}

bool ScreenKeyboard::KeyPressed() { return tograph::TKeyPressed(); }

uint16_t ScreenKeyboard::ReadKey() { return tograph::TReadKeyWord(); }

bool ScreenKeyboard::TakeClose() { return pc::TakeClose(); }

}  // namespace probl
