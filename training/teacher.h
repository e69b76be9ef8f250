// The Teacher program: the units' start-up, the choice of the map, the
// pattern file and the problem book, the check that they fit together, the
// training, and the return to text mode at every end of the program.
#pragma once
#include <string>
#include <vector>

#include "pc/options.h"
#include "pc/program.h"

namespace teacher {

// The options of the program itself, beside the machine's.
struct Options {
    std::string TrainLog;  // --train-log: the training log's file, or empty
};

// The main sequence, run once; its objects (the net, the task, the book,
// the walk, the training, the log) live until the program ends.
void MainBody(const Options& options);

// The options of the program, read into options: --train-log.
std::vector<pc::ProgramOption> ProgramOptions(Options& options);

}  // namespace teacher
