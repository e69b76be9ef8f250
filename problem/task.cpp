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
#include "problem/ptn.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "screen/tograph.h"

namespace probl {

namespace {

constexpr uint8_t StatusRow = 24;
constexpr char Shade = char(177);
constexpr uint8_t ShadeAttr = 104;

void ShadeStatus(uint8_t first, uint8_t last) {
    tograph::TPgClearWindow(uint8_t(tograph::screen.CurrPg), StatusRow, first, StatusRow + 1, uint8_t(last + 1),
                            ShadeAttr, Shade);
}

void Save() {
    tograph::TWriteString("         Save          ", StatusRow, 29, 4);
    pc::BeginSave(net::state.fNet.Name);
    const bool saved = net::SAVENET(net::state.fNet);
    pc::EndSave();
    ShadeStatus(29, 51);
    if (saved) trainlog::Event("save");
}

void AskBump() {
    tograph::TWriteString(" Are you to Bump ? ( y or n ) ", StatusRow, 24, 14);
    const tograph::KeyWord k{tograph::TReadKeyWord()};
    if (k.CLo() == 'y' && vesk::Bump()) trainlog::Event("bump " + trainlog::Shortest(vesk::book.BumpLevel));
    ShadeStatus(24, 53);
}

void AskHoles() {
    if (vesk::Entropy(state.Ptn ? state.Ptn->HardNeurons : 0))
        trainlog::Event("holes " + std::to_string(vesk::book.MaxNumbOfHoles));
}

// Switches between page mode and whole-book mode. On the way to the whole
// book the book is read afresh and the page that was current stays current.
// False when that read left no book: there is nothing left to train on.
bool SwitchPageMode() {
    vesk::book.PageOn = !vesk::book.PageOn;
    if (!vesk::book.PageOn) {
        const uint8_t remembered = vesk::book.PageNum;
        const std::string path = vesk::book.PblPath;  // the read may clear PblPath
        vesk::GetProblBook(path, state.Ptn ? state.Ptn->EntrySize : 0);
        if (!vesk::book.CurrPage) return false;
        while (vesk::book.PageNum != remembered && vesk::book.CurrPage->Next) vesk::NextPage();
    }
    vesk::LawnDraw();
    trainlog::Event(vesk::book.PageOn ? "page mode" : "book mode");
    return true;
}

void Command(uint8_t scan) {
    switch (scan) {
    case pc::keys::F1Scan: vesk::ShowHelp(); break;
    case pc::keys::F2Scan: Save(); break;
    case pc::keys::F3Scan:
        vesk::MoveCursor();
        trainlog::Event("targets");
        break;
    case pc::keys::F4Scan:
        if (vesk::book.PageOn) {
            vesk::Weights();
            trainlog::Event("weights");
        }
        break;
    case pc::keys::F5Scan:
        if (vesk::book.PageOn) {
            vesk::NextPage();
            vesk::LawnDraw();
            trainlog::Event("next page");
        }
        break;
    case pc::keys::F6Scan: AskBump(); break;
    case pc::keys::F7Scan: AskHoles(); break;
    default: break;
    }
}

void DrainKeys() {
    while (tograph::TKeyPressed()) tograph::TReadKeyWord();
}

}  // namespace

void PatrnInit() {
    const std::string path = dldir::FileName("Choose Pattern File", "ptn");
    TPtn* made = path.empty() ? TPtn::Make() : TPtn::Load(path);
    if (!made) return;
    if (state.Ptn) state.Ptn->Done();
    state.Ptn = made;
}

void ProblInit() {
    const std::string path = dldir::FileName("Choose ProblemBook", "pbl");
    if (!path.empty()) vesk::GetProblBook(path, state.Ptn ? state.Ptn->EntrySize : 0);
}

void ChangeTask() {
    tograph::TWriteString("     Change Task      ", StatusRow, 29, 14);
    const tograph::KeyWord k{state.LastKey};
    if (k.BLo() != pc::keys::EscChar) {
        if (k.BLo() == 0 && k.BHi() == pc::keys::F8Scan) {
            if (!SwitchPageMode()) {
                // The book could not be read again: save the net and end the
                // training as Esc does instead of walking an empty book.
                tograph::ErrMess(" No ProblemBook left: the net is saved. ");
                state.LastKey = pc::keys::Esc;
                if (!vesk::Quit()) state.MapUnsaved = true;
                trainlog::Event("quit");
                return;
            }
        } else if (k.BLo() == 0) {
            Command(k.BHi());
        }
        tograph::TWriteString("     F1 - for HELP     ", StatusRow, 27, 3);
        // Without a key (a line search gave up) there is nothing to discard:
        // a key waiting now was pressed for the next walk.
        if (state.LastKey != 0) DrainKeys();
        state.LastKey = 0;
        // A close during the command (or before it) ends the training as Esc.
        if (!pc::TakeClose()) return;
    }
    state.LastKey = pc::keys::Esc;
    if (vesk::Quit()) {
        trainlog::Event("quit");
        return;
    }
    if (pc::CloseRequested()) {
        // The machine ends the program: the training is lost.
        state.MapUnsaved = true;
        trainlog::Event("quit");
        return;
    }
    // The save failed: back to training with the net as it was, so that the
    // user can make room and save again.
    tograph::TWriteString("     F1 - for HELP     ", StatusRow, 27, 3);
    DrainKeys();
    state.LastKey = 0;
}

}  // namespace probl
