#include "pc/machine.h"

#include <csignal>
#include <cstdio>

#include "pc/adapter.h"
#include "pc/fault.h"
#include "pc/front_ends.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/keywords.h"
#include "pc/program.h"

namespace pc {

std::unique_ptr<ScriptSource> StartKeyScript(const Options& o, const char* programName) {
    std::vector<ScriptItem> items;
    std::string err;
    // Without a script name the items stay empty and a source is still made, so a null result
    // means only a failed load.
    if (!o.keys.empty() && !LoadKeyScript(o.keys, items, err)) {
        std::fprintf(stderr, "%s: %s\n", programName, err.c_str());
        return nullptr;
    }
    ScriptHooks hooks;
    hooks.keyRead = [](uint16_t, const std::string& name) {
        // Looked up at each key read, because Run starts the log after this source is built.
        if (ScreenLog* log = ActiveScreenLog()) log->Frame("key " + name);
    };
    return std::make_unique<ScriptSource>(std::move(items), std::move(hooks));
}

int Run(int argc, char** argv, const char* programName, const ProgramMain& programMain,
        const std::vector<ProgramOption>& programOptions) {
    StartDirectory();  // recorded before the program can change it
    RunSeconds();      // the clock of the window starts
    Options o;
    int rc = ParseOptions(argc, argv, programName, o, programOptions);
    if (rc >= 0) return rc;
    if (o.heapGiven) heap::SetBudget(o.heap);
    SetThreads(o.threads);
    std::unique_ptr<ScriptSource> script;
    bool scripted = !o.keys.empty() || o.video == Options::Headless;
    if (scripted && !(script = StartKeyScript(o, programName))) return 1;
    if (!StartScreenLog(o, programName)) return 1;
    // A write to a pipe whose reader is gone fails with EPIPE, which the
    // writer reports, instead of ending the program before it could save.
    std::signal(SIGPIPE, SIG_IGN);
    InstallFaultHandlers();
    if (o.video == Options::Headless) RunHeadless(std::move(script), programMain);
    return RunWindow(o, std::move(script), programName, programMain);
}

void RunHeadless(std::unique_ptr<ScriptSource> script, const ProgramMain& programMain) {
    // Time is virtual: no tick thread; the script's ticks run on this thread.
    SetVirtualTime(true);
    // Without a window only a snapshot looks at the pixels: a script that
    // takes none leaves them undrawn (what the screen log and wait-text read
    // is the text, which is kept as always).
    adapter().SetPixelsWatched(script && script->Snaps());
    static std::unique_ptr<ScriptSource> source;
    source = std::move(script);
    keyboard().SetSource(source.get());
    RunProgram(programMain);
}

}  // namespace pc
