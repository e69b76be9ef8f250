#include "training/teacher.h"

#include "book/vesk.h"
#include "dialogs/dldir.h"
#include "dialogs/dledit.h"
#include "dialogs/dlpick.h"
#include "net/net.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "problem/ptn.h"
#include "problem/task.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "training/bfgs.h"

namespace teacher {

namespace {

// Gives back the blocks the units keep for the whole run (the network, the
// task, the book, the saved status row and the help screen), so that the
// heap report of a debug build at the end names only blocks really lost.
void ReleaseBlocks() {
    vesk::DisposePbl();
    if (probl::Ptn) probl::Ptn->Done();
    probl::Ptn = nullptr;
    pc::heap::FreeMem(probl::StatusLineSave, 80 * 2);
    probl::StatusLineSave = nullptr;
    pc::heap::FreeMem(vesk::HelpScreen, 25 * 80 * 2);
    vesk::HelpScreen = nullptr;
    net::FreeNetwork();
}

}  // namespace

void Start() {
    SaveExitProc = pc::ExitProc;
    pc::ExitProc = Finish;
    tograph::TSetGraphMode(tograph::GraphMode);
}

void Finish() {
    pc::ExitProc = SaveExitProc;
    tograph::TSetCRTMode(tograph::CrtMode);
    ReleaseBlocks();
    pc::Halt(0);
}

void MainBody() {
    tograph::Init();
    dledit::Init();
    // The pick list, the network core and the training driver have nothing
    // to start.
    probl::Init();
    vesk::Init();
    Start();

    path = dldir::FileName("Choose Map", "map");
    if (path.empty()) pc::Halt(0);
    net::BUILDNET(path);
    if (!net::state.X) pc::Halt(0);
    probl::PatrnInit();
    if (!probl::Ptn) pc::Halt(0);
    probl::ProblInit();
    if (!vesk::CurrPage) pc::Halt(0);
    if (probl::Ptn->EntrySize > net::state.Size || probl::Ptn->EntrySize > vesk::EntrySize) {
        tograph::ErrMess(" Problem and Net Sizes are in conflict.");
        pc::Halt(0);
    }
    vesk::VeskInit();
    // Closing the window, losing it or the end of a key script while the
    // net trains saves the map as Esc does.
    pc::SetCloseActsAsEsc(true);
    bfgs::Teach();
    // Left on: the program ends now, and a close meanwhile is not to cut
    // that short (only one during a save may).
    if (probl::MapUnsaved) pc::HaltUnsaved("teacher: the map " + net::state.fNet.Name + " was not saved");
}

}  // namespace teacher
