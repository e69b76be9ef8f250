// The help screen: composed once on text page 1 and shown in text mode.
#include "book/lawn.h"
#include "pc/keyboard.h"
#include "screen/tograph.h"

namespace vesk {

namespace {
const char* const HelpLines[] = {
    " F1             - Help",
    " F2             - Save",
    " F3             - Replace cursors",
    " F4             - Change weights",
    " F5             - Change page",
    " F6             - BUMP",
    " F7             - Make 'Holes'",
    " F8             - Full ProblemBook teaching",
    " Arrows         - Move a cursor",
    " Tab            - Change a cursor",
    " Enter          - Continue",
    " Numeric Key    - Insert a new weight",
    " Esc            - Quit",
};
}  // namespace

void BuildHelpScreen(Book& book) {
    using namespace tograph;
    // Composed on page 1 so that the drawing does not touch page 0, which is selected again at the
    // end.
    TSetPage(1);
    TPgClearWindow(1, 0, 0, 25, 80, 102, ' ');
    TPgFrameWindow(1, 1, 0, 19, 80, 119, Frame_1_11, " Help ", 127, 127, 0);
    // The 13 lines fill rows 4 to 16, inside the frame; a longer list must still end above its
    // lower edge.
    uint8_t row = 4;
    for (const char* line : HelpLines) TWriteString(line, row++, 3, 126);
    TWriteString(" Press any Key to leave Helper ", 24, 23, 126);
    // The last argument is true only while the book has no buffer. Done frees the buffer as 25 *
    // 80 * 2 = 4000 bytes, so the window and HelpScreenBytes must change together.
    if (!book.HelpScreen) TSaveWindow(0, 0, 25, 80, book.HelpScreen, true);
    else TSaveWindow(0, 0, 25, 80, book.HelpScreen, false);
    TSetPage(0);
}

void ShowHelp(Book& book, const Tally& tally) {
    using namespace tograph;
    // BuildHelpScreen must have filled book.HelpScreen before this is called. The text screen
    // replaces the lawn, so everything is drawn anew after the return to graphics mode.
    TSetCRTMode(CrtMode);
    TRestoreWindow(0, 0, 25, 80, book.HelpScreen, false);
    // The key stays waiting: the key dispatcher drains it.
    pc::keyboard().WaitAvailable();
    TSetGraphMode(GraphMode);
    LawnDraw(book);
    EstDraw(book, tally);
    WritePage(book);
}

}  // namespace vesk
