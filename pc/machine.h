// Starting the emulated machine: options, front end, fault handling.
#pragma once

namespace pc {

// Parses the machine's options (see pc/options.h), starts the front end and
// runs programMain on it. The program ends through pc::Halt, so Run returns
// only when the machine could not start (status 1) or after --help or
// --version (status 0); main returns what it returns.
int Run(int argc, char** argv, const char* programName, void (*programMain)());

// Worker threads for the example walk (--threads, default all cores).
int Threads();

// While on, closing the window acts as the Esc key (the trainer sets it while
// it trains); while off, the first close ends the program through its
// termination handlers. A second close ends at once either way.
void SetCloseActsAsEsc(bool on);
bool CloseActsAsEsc();

}  // namespace pc
