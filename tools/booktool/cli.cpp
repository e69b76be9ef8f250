// The command line of booktool: one subcommand a run.
#include <cstdio>

#include "tools/booktool/commands.h"

namespace booktool {

int Main(int argc, char** argv) {
    CLI::App app{
        "Brings your own data to Teacher: import a CSV file as a task, check a task as Teacher reads it,\n"
        "score a trained map on a book or on new data, draw the learning curves of training logs,\n"
        "sweep over sizes, times and characteristics.",
        "booktool"};
    app.require_subcommand(1);
    // The callbacks keep a reference to status, and parse runs the chosen one, so it must live
    // through both.
    int status = 0;
    AddImport(app, status);
    AddCheck(app, status);
    AddScore(app, status);
    AddPlot(app, status);
    AddSweep(app, status);
    AddSweepJob(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError, with exit code 0; app.exit prints the
        // text. Other parse errors give status 1, whatever code the library has for them.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::fprintf(stderr, "booktool: %s (see booktool --help)\n", e.what());
        return 1;
    }
    return status;
}

}  // namespace booktool
