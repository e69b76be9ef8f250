// The command line of the emulated machine. Both programs take the same
// options; they configure the machine, not the program. A program may offer
// options of its own beside them (ProgramOption), which --help lists apart.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace pc {

struct Options {
    enum Video { Window, Headless };
    Video video = Window;
    std::string keys;       // key script
    std::string screenLog;  // screen log to append to
    bool heapGiven = false;
    size_t heap = 0;  // heap budget in bytes
    int scale = 2;    // window scale
    int threads = 0;  // worker threads (0: all cores)
};

// An option of the program itself, which only the program that registers
// it takes (Teacher's --train-log): a name, the name of its value in the
// help, its help text, and where the value goes when the option is given.
struct ProgramOption {
    std::string name;
    std::string typeName;
    std::string help;
    std::string* value = nullptr;
};

// Parses argv: the machine's options and the program's own. Returns -1 when
// the machine is to start, else the exit status: 0 after --help or
// --version (written to standard output), 1 after a bad option or headless
// without a key script (a message on standard error).
int ParseOptions(int argc, char** argv, const char* programName, Options& o,
                 const std::vector<ProgramOption>& programOptions = {});

}  // namespace pc
