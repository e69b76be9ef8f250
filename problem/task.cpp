// Task selection: the pattern file and the problem book chosen at start-up,
// and the key dispatcher that runs the command of the key pressed during
// training.
#include "problem/task.h"

#include <string>

#include "book/edits.h"
#include "book/vesk.h"
#include "dialogs/dldir.h"
#include "net/net.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "problem/walk.h"
#include "screen/tograph.h"

namespace probl {

namespace {

constexpr char Shade = char(177);
constexpr uint8_t ShadeAttr = 104;

void ShadeStatus(uint8_t first, uint8_t last) {
    tograph::TPgClearWindow(uint8_t(tograph::screen.CurrPg), StatusRow, first, StatusRow + 1, uint8_t(last + 1),
                            ShadeAttr, Shade);
}

void Save(Desk& d) {
    tograph::TWriteString("         Save          ", StatusRow, 29, 4);
    const bool saved = vesk::Quit(d.net);  // the save, a failure shown
    ShadeStatus(29, 51);
    if (saved) d.log.Event(d.net, "save");
}

void AskBump(Desk& d) {
    tograph::TWriteString(" Are you to Bump ? ( y or n ) ", StatusRow, 24, 14);
    const tograph::KeyWord k{tograph::TReadKeyWord()};
    if (k.CLo() == 'y' && vesk::Bump(d.book, d.net, d.tally))
        d.log.Event(d.net, "bump " + trainlog::Shortest(d.book.BumpLevel));
    ShadeStatus(24, 53);
}

void AskHoles(Desk& d) {
    if (vesk::Entropy(d.book, d.tally, d.ptn ? d.ptn->HardNeurons : 0))
        d.log.Event(d.net, "holes " + std::to_string(d.book.MaxNumbOfHoles));
}

// Switches between page mode and whole-book mode. On the way to the whole
// book the book is read afresh and the page that was current stays current.
// False when that read left no book: there is nothing left to train on.
bool SwitchPageMode(Desk& d) {
    vesk::Book& book = d.book;
    book.PageOn = !book.PageOn;
    if (!book.PageOn) {
        const uint8_t remembered = book.PageNum;
        const std::string path = book.PblPath;  // the read may clear PblPath
        ShowErrors(vesk::GetProblBook(book, path, d.ptn ? d.ptn->EntrySize : 0));
        if (!book.CurrPage) return false;
        while (book.PageNum != remembered && book.CurrPage->Next) vesk::NextPage(book);
    }
    vesk::LawnDraw(book);
    d.log.Event(d.net, book.PageOn ? "page mode" : "book mode");
    return true;
}

void Command(Desk& d, uint8_t scan) {
    switch (scan) {
    case pc::keys::F1Scan: vesk::ShowHelp(d.book, d.tally); break;
    case pc::keys::F2Scan: Save(d); break;
    case pc::keys::F3Scan:
        vesk::MoveCursor(d.book, d.tally);
        d.log.Event(d.net, "targets");
        break;
    case pc::keys::F4Scan:
        if (d.book.PageOn) {
            vesk::Weights(d.book);
            d.log.Event(d.net, "weights");
        }
        break;
    case pc::keys::F5Scan:
        if (d.book.PageOn) {
            vesk::NextPage(d.book);
            vesk::LawnDraw(d.book);
            d.log.Event(d.net, "next page");
        }
        break;
    case pc::keys::F6Scan: AskBump(d); break;
    case pc::keys::F7Scan: AskHoles(d); break;
    default: break;
    }
}

void DrainKeys() {
    while (tograph::TKeyPressed()) tograph::TReadKeyWord();
}

}  // namespace

void ShowErrors(const std::vector<net::Error>& errors) {
    for (const net::Error& e : errors)
        if (e) tograph::ErrMess(e.Message);
}

void PatrnInit(TPtn*& Ptn) {
    const std::string path = dldir::FileName("Choose Pattern File", "ptn");
    net::Error err;
    TPtn* made = path.empty() ? TPtn::Make() : TPtn::Load(path, err);
    if (err) tograph::ErrMess(err.Message);
    if (!made) return;
    if (Ptn) Ptn->Done();
    Ptn = made;
}

void ProblInit(vesk::Book& book, const TPtn* Ptn) {
    const std::string path = dldir::FileName("Choose ProblemBook", "pbl");
    if (!path.empty()) ShowErrors(vesk::GetProblBook(book, path, Ptn ? Ptn->EntrySize : 0));
}

void ChangeTask(Desk& d, Interrupt& interrupt) {
    tograph::TWriteString("     Change Task      ", StatusRow, 29, 14);
    const tograph::KeyWord k{interrupt.Key()};
    if (k.BLo() != pc::keys::EscChar) {
        if (k.BLo() == 0 && k.BHi() == pc::keys::F8Scan) {
            if (!SwitchPageMode(d)) {
                // The book could not be read again: save the net and end the
                // training as Esc does instead of walking an empty book.
                tograph::ErrMess(" No ProblemBook left: the net is saved. ");
                interrupt.SetKey(pc::keys::Esc);
                if (!vesk::Quit(d.net)) d.MapUnsaved = true;
                d.log.Event(d.net, "quit");
                return;
            }
        } else if (k.BLo() == 0) {
            Command(d, k.BHi());
        }
        tograph::TWriteString("     F1 - for HELP     ", StatusRow, 27, 3);
        // Without a key (a line search gave up) there is nothing to discard:
        // a key waiting now was pressed for the next walk.
        if (interrupt.Key() != 0) DrainKeys();
        interrupt.SetKey(0);
        // A close during the command (or before it) ends the training as Esc.
        if (!pc::TakeClose()) return;
    }
    interrupt.SetKey(pc::keys::Esc);
    if (vesk::Quit(d.net)) {
        d.log.Event(d.net, "quit");
        return;
    }
    if (pc::CloseRequested()) {
        // The machine ends the program: the training is lost.
        d.MapUnsaved = true;
        d.log.Event(d.net, "quit");
        return;
    }
    // The save failed: back to training with the net as it was, so that the
    // user can make room and save again.
    tograph::TWriteString("     F1 - for HELP     ", StatusRow, 27, 3);
    DrainKeys();
    interrupt.SetKey(0);
}

}  // namespace probl
