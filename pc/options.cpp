/*
 * Turns the command line into an Options value with CLI11 and settles which front end runs. The
 * machine's options and the program's own are registered on one parser, which writes straight into
 * o and into the strings the ProgramOption entries point to. The front end is decided after
 * parsing, since it depends on both --video and --keys.
 */
#include "pc/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace pc {

int ParseOptions(int argc, char** argv, const char* programName, Options& o,
                 const std::vector<ProgramOption>& programOptions) {
    // Resets an object used before, so options that aren't given have their defaults.
    o = Options();
    const std::string name = programName;
    std::string about = name + " on the emulated PC. ";
    if (programOptions.empty()) {
        about += "The program itself has no command line; these options\nconfigure the machine it runs on.";
    } else {
        about += "\"Options\" configure the machine it runs on;\n\"Options of " + name + "\" are the program's own.";
    }
    CLI::App app{about, programName};
    app.set_version_flag("--version", std::string(programName) + " " + PC_VERSION);
    // Kept as text so that empty can mean "not given", which the enum can't express.
    std::string video;
    app.add_option("--video", video, "front end: window (default) or headless (needs --keys)")
        ->check(CLI::IsMember({"window", "headless"}).description(""))
        ->type_name("window|headless");
    app.add_option("--keys", o.keys,
                   "key script to drive the program; implies --video headless "
                   "unless --video window is given")
        ->type_name("FILE");
    app.add_option("--screen-log", o.screenLog,
                   "append a text frame of the shown screen at every key "
                   "read, mode switch and at the end")
        ->type_name("FILE");
    app.add_option("--heap", o.heap, "heap budget in bytes (default: unlimited)")
        ->check(CLI::NonNegativeNumber)
        ->type_name("BYTES");
    app.add_option("--scale", o.scale, "window scale, 1 to 16 (default 2)")->check(CLI::Range(1, 16))->type_name("N");
    app.add_option("--threads", o.threads, "worker threads (default: all cores)")
        ->check(CLI::Range(1, 4096))
        ->type_name("N");
    // The parser writes through value, so it must not be null here.
    for (const ProgramOption& p : programOptions)
        app.add_option(p.name, *p.value, p.help)->type_name(p.typeName)->group("Options of " + name);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as exceptions too, with exit code 0; app.exit prints
        // their text.
        if (e.get_exit_code() == 0) {
            app.exit(e);  // --help, --version
            return 0;
        }
        std::fprintf(stderr, "%s: %s\nRun %s --help for the options.\n", programName, e.what(),
                     argc > 0 ? argv[0] : programName);
        return 1;
    }
    // Tells an explicit "--heap 0" from no --heap at all, as heap is 0 in both cases.
    o.heapGiven = app.count("--heap") > 0;
    // "--keys F" alone selects headless, while "--video window --keys F" keeps the window and runs
    // the script in it.
    if (video == "headless" || (video.empty() && !o.keys.empty())) o.video = Options::Headless;
    if (o.video == Options::Headless && o.keys.empty()) {
        // Without a window the keys can only come from a script.
        std::fprintf(stderr, "%s: --video headless needs a key script (--keys FILE)\nRun %s --help for the options.\n",
                     programName, argc > 0 ? argv[0] : programName);
        return 1;
    }
    return -1;
}

}  // namespace pc
