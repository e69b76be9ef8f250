/*
 * Runs the prompts and editors that interrupt training, each working on the book or net it is
 * given. Bump and Entropy cover the screen with a prompt and then redraw the training view,
 * whether or not the user escaped. Weights works directly on the visible estimate rows and changes
 * examples in place. Quit saves the net and reports whether that succeeded.
 */
#include "book/edits.h"

#include <algorithm>

#include "book/vesk.h"
#include "dialogs/dledit.h"
#include "net/net.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "screen/tograph.h"

namespace vesk {

namespace keys = pc::keys;

namespace {

constexpr char Shade = char(177);

void FillScreen(uint8_t attr) { tograph::TPgClearWindow(uint8_t(tograph::screen.CurrPg), 0, 0, 25, 80, attr, Shade); }

void Redraw(Book& book, const Tally& tally) {
    // LawnDraw clears the whole screen, so it has to come before the estimates and the page
    // number.
    LawnDraw(book);
    EstDraw(book, tally);
    WritePage(book);
}

// The examples of class t on the current page.
int16_t ClassCount(const Book& book, bool t) { return t ? book.CurrPage->NBlue : book.CurrPage->NRed; }

// The row-th example (from 1) of class t on the current page.
TExample* ClassExample(const Book& book, bool t, int16_t row) {
    TExample* e = book.CurrPage->FirstEx;
    // Bounded by NEx, since Next runs on into the following page. The row is counted down only at
    // examples of class t, so row 2 of Blue is the second Blue one, however many Red ones lie
    // between.
    for (int16_t i = 0; i < book.CurrPage->NEx; ++i, e = e->Next)
        if (e->ExType == t && --row == 0) return e;
    return nullptr;
}

}  // namespace

bool Bump(Book& book, net::Net6& net, const Tally& tally) {
    FillScreen(54);
    bool escaped = false, bumped = false;
    // The prompt edits a copy; book.BumpLevel changes only once the noise map has been obtained.
    RealType L = book.BumpLevel;
    dledit::ReadReal("  Enter bump Level ( 0 < L < 1 ) : ", 6, 15, 10, 48, 62, 4, 0, 1, escaped, L);
    if (!escaped) {
        net::SynapsMap M = nullptr;
        if (const net::Error e = net::NewMap(net, M)) tograph::ErrMess(e.Message);
        // Without memory for the noise nothing is added.
        if (M) {
            net::RNDM(net, M);
            book.BumpLevel = L;
            // Each synapse becomes 1 * X + L * noise: with L = 0.001 and noise of -0.5, a synapse
            // of 0.4 becomes 0.3995.
            net::LCM(net, net.X, RealType(1), net.X, L, M);
            net::DisposeMap(net, M);
            bumped = true;
        }
    }
    Redraw(book, tally);
    return bumped;
}

bool Entropy(Book& book, const Tally& tally, int16_t HardNeurons) {
    FillScreen(134);
    bool escaped = false;
    dledit::ReadInteger("  How many entries are to set as 'unknown'? ", 6, 15, 10, 48, 62, 0, HardNeurons, escaped,
                        book.MaxNumbOfHoles);
    Redraw(book, tally);
    return !escaped;
}

void Weights(Book& book) {
    if (!book.PageOn || !book.CurrPage) return;
    // The page's first example is also the first of its own class, so row 1 fits whichever class
    // it has.
    TExample* sel = book.CurrPage->FirstEx;
    bool cls = sel->ExType;
    int16_t row = 1;
    for (;;) {
        ShowEst(book, row, sel, 119);
        const tograph::KeyWord k{tograph::TReadKeyWord()};
        const bool arrow = k.BLo() == 0 && (k.BHi() == keys::UpScan || k.BHi() == keys::DownScan ||
                                            k.BHi() == keys::LeftScan || k.BHi() == keys::RightScan);
        // A close gives Esc, which the editor does not know: it ends as Enter.
        const bool end = k.BLo() == keys::EnterChar || pc::CloseRequested();
        // Takes the highlight off the old row before the selection moves or the editor ends.
        if (arrow || end) ShowEst(book, row, sel, ExColor[cls]);
        if (end) return;
        if (arrow) {
            if (k.BHi() == keys::UpScan) {
                row = row == 1 ? ClassCount(book, cls) : int16_t(row - 1);
            } else if (k.BHi() == keys::DownScan) {
                row = row == ClassCount(book, cls) ? int16_t(1) : int16_t(row + 1);
            } else {
                // With two columns, left and right both mean the other class. The row is then cut
                // to that column's length: from row 9 to a column of 5 it becomes 5.
                cls = !cls;
                row = std::min(row, ClassCount(book, cls));
            }
            sel = ClassExample(book, cls, row);
        } else if (k.CLo() >= '0' && k.CLo() <= '9') {
            // The weight is stored as the digit character, '7' and not 7, and ShowEst prints it as
            // it stands. The next turn of the loop shows it.
            sel->Weight = k.CLo();
        }
    }
}

bool Quit(net::Net6& net) {
    pc::BeginSave(net.fNet.Name);
    const net::Error e = net::SAVENET(net, net.fNet);
    // Shown while the save is still in progress, as the save's own message.
    if (e) tograph::ErrMess(e.Message);
    // Reached after success and failure alike, so each BeginSave gets its EndSave.
    pc::EndSave();
    return !e;
}

}  // namespace vesk
