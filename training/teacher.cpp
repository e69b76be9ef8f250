#include "training/teacher.h"

#include "book/edits.h"
#include "book/vesk.h"
#include "dialogs/dldir.h"
#include "dialogs/dledit.h"
#include "dialogs/dlpick.h"
#include "net/net.h"
#include "pc/machine.h"
#include "problem/ptn.h"
#include "problem/task.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "training/bfgs.h"

namespace teacher {

namespace {

// Each unit gives back the blocks it keeps for the whole run (the book and
// the help screen, the task and the saved status row, the network), so that
// the heap report of a debug build at the end names only blocks really lost.
void ReleaseBlocks() {
    probl::trainlog::Close();
    vesk::Done();
    probl::Done();
    net::Done();
}

}  // namespace

void Start() {
    state.SaveExitProc = pc::ExitProc;
    pc::ExitProc = Finish;
    tograph::TSetGraphMode(tograph::GraphMode);
}

void Finish() {
    pc::ExitProc = state.SaveExitProc;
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

    state.path = dldir::FileName("Choose Map", "map");
    if (state.path.empty()) pc::Halt(0);
    net::BUILDNET(state.path);
    if (!net::state.X) pc::Halt(0);
    probl::PatrnInit();
    if (!probl::state.Ptn) pc::Halt(0);
    probl::ProblInit();
    if (!vesk::book.CurrPage) pc::Halt(0);
    if (probl::state.Ptn->EntrySize > net::state.Size || probl::state.Ptn->EntrySize > vesk::book.EntrySize) {
        tograph::ErrMess(" Problem and Net Sizes are in conflict.");
        pc::Halt(0);
    }
    vesk::VeskInit();
    // Closing the window, losing it or the end of a key script while the
    // net trains saves the map as Esc does.
    pc::SetCloseActsAsEsc(true);
    // A relative name is taken from where the machine started, whatever
    // directory the choosers went to.
    if (!state.TrainLog.empty()) probl::trainlog::Start(pc::FromStartDirectory(state.TrainLog), "teacher");
    bfgs::Teach();
    // Left on: the program ends now, and a close meanwhile is not to cut
    // that short (only one during a save may).
    if (bfgs::state.ReachedZero) {
        // The best the training can give: saved as Esc saves it. When that
        // fails the training is over all the same.
        probl::trainlog::Event("finish");
        if (!vesk::Quit()) probl::state.MapUnsaved = true;
    }
    if (probl::state.MapUnsaved) pc::HaltUnsaved("teacher: the map " + net::state.fNet.Name + " was not saved");
}

std::vector<pc::ProgramOption> ProgramOptions() {
    return {{"--train-log", "FILE",
             "training log: append a header row, then a CSV row for every walk over the book and every "
             "command; its seconds are virtual headless (a microsecond a keyboard test), real in the window",
             &state.TrainLog}};
}

}  // namespace teacher
