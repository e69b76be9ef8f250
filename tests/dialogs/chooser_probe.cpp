// A tiny program on the emulated PC that shows the file chooser in graphics
// mode and writes the chosen name to standard output, for whole-machine runs
// with a key script.
#include <cstdio>

#include "dialogs/dldir.h"
#include "dialogs/dledit.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "screen/tograph.h"

namespace {

void ProbeMain() {
    tograph::Init();
    dledit::Init();
    tograph::TSetGraphMode(tograph::GraphMode);
    std::string chosen = dldir::FileName("Choose Map", "map");
    std::printf("chosen: [%s]\n", chosen.c_str());
    std::fflush(stdout);
    pc::Halt(0);
}

}  // namespace

int main(int argc, char** argv) { return pc::Run(argc, argv, "ChooserProbe", ProbeMain); }
