// The Teacher program: the units' start-up, the choice of the map, the
// pattern file and the problem book, the check that they fit together, the
// training, and the return to text mode at every end of the program.
#pragma once
#include <string>
#include <vector>

#include "pc/options.h"
#include "pc/program.h"

namespace teacher {

// The state of the program's main module.
struct State {
    std::string path;                      // the map chosen
    pc::ExitHandler SaveExitProc = nullptr;  // the handler before Finish
    std::string TrainLog;                    // --train-log: the training log's file, or empty
};

// The program's main module.
inline State state;

// Installs Finish as the termination handler and switches to graphics mode.
void Start();
// The termination handler: the previous handler back, text mode 3, exit
// code 0 (the machine still reports a key script that ran out or an
// internal fault by its own status).
void Finish();
// The main sequence, run once.
void MainBody();

// The options of the program itself, beside the machine's: --train-log.
std::vector<pc::ProgramOption> ProgramOptions();

}  // namespace teacher
