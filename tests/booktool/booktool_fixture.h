// Shared set-up of the tests of booktool: its command line run in this
// process in a directory of its own, and small map files.
#pragma once
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace booktooltest {

using testsupport::TempDir;

struct Run {
    int status = -1;
    std::string out, err;  // standard output and error
};

// Runs "booktool ARGS..." with dir as the current directory; every block
// of the emulated heap must be given back by then.
Run Booktool(const std::string& dir, const std::vector<std::string>& args);

// A whole file as text ("" when it cannot be read).
std::string Text(const std::string& path);

// The names in a directory, sorted.
std::vector<std::string> Names(const std::string& dir);

// A map in the 6-byte encoding: n neurons, time steps, characteristic c,
// the n*n weights row by row (missing ones 0), step 0.0001, count 0.
std::string SixByteMap(int n, int time, double c, std::vector<double> weights = {});

}  // namespace booktooltest
