// The main module of Mapsmith: start-up, termination handler, main body.
#include "dialogs/dledit.h"
#include "dialogs/dlpick.h"
#include "generator/mapsmith.h"
#include "screen/tograph.h"

namespace mapsmith {

namespace {

// What the program holds for the whole run.
struct Program {
    // Installs Finish as the termination handler, switches to graphics
    // mode 16 and paints the background.
    void Start() {
        SaveExitProc = pc::ExitProc;
        pc::ExitProc = [this] { Finish(); };
        tograph::TSetGraphMode(16);
        tograph::TPgClearWindow(0, 0, 0, 25, 80, 0x76, char(0xB0));
    }
    // The termination handler: puts SaveExitProc back, text mode 3, exit
    // code 0.
    void Finish() {
        pc::ExitProc = SaveExitProc;
        tograph::TSetCRTMode(3);
        net::Done(net);
        pc::Halt(0);
    }

    pc::ExitHandler SaveExitProc;  // the termination handler before Finish
    net::Net4 net;
};

}  // namespace

void MainBody() {
    Program p;
    tograph::Init();
    dledit::Init();
    // The pick list and the network core have nothing to start.
    p.Start();
    GenerNet(p.net);
    // The program ends here, its net still alive for the handlers.
    pc::Halt(0);
}

}  // namespace mapsmith
