// The command line of booktool and its subcommands. Each subcommand adds
// itself to the program's command line; its callback runs the command and
// leaves the exit status in status (0 done, 1 refused: a message has gone
// to standard error). A new subcommand is one more file with its Add.
#pragma once
#include <CLI/CLI.hpp>

namespace booktool {

void AddImport(CLI::App& app, int& status);
void AddCheck(CLI::App& app, int& status);
void AddScore(CLI::App& app, int& status);
void AddPlot(CLI::App& app, int& status);
void AddSweep(CLI::App& app, int& status);
void AddSweepJob(CLI::App& app, int& status);

// The whole program: parses the command line, runs the subcommand, gives
// the exit status (0, or 1 after a message on standard error).
int Main(int argc, char** argv);

}  // namespace booktool
