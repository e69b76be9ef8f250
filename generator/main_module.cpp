// The main module of Mapsmith: start-up, termination handler, main body.
#include "dialogs/dledit.h"
#include "dialogs/dlpick.h"
#include "generator/mapsmith.h"
#include "screen/tograph.h"

namespace mapsmith {

void Start() {
    state.SaveExitProc = pc::ExitProc;
    pc::ExitProc = Finish;
    tograph::TSetGraphMode(16);
    tograph::TPgClearWindow(0, 0, 0, 25, 80, 0x76, char(0xB0));
}

void Finish() {
    pc::ExitProc = state.SaveExitProc;
    tograph::TSetCRTMode(3);
    pc::Halt(0);
}

void MainBody() {
    tograph::Init();
    dledit::Init();
    // The pick list and the network core have nothing to start.
    Start();
    GenerNet();
}

}  // namespace mapsmith
