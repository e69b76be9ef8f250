// The two front ends of the machine (inside pc only).
#pragma once
#include <memory>
#include <vector>

#include "pc/key_script.h"
#include "pc/options.h"
#include "pc/program.h"
#include "pc/screen_log.h"

namespace pc {

// Asks the program to end (see pc::CloseRequested); the front end also puts
// its keyboard in that state.
void RequestClose();
// A key script that ran out or waits in vain: true when that is a close
// (pc::CloseActsAsEsc). waiting: the program waits for a key, which makes
// the exit status 3 at once; otherwise the program decides (pc::TakeClose).
bool ScriptEndAsClose(bool waiting);

// The screen log of this run, or nullptr.
ScreenLog* ActiveScreenLog();
// Opens the screen log of the options and hooks it to mode switches and the
// end of the run; false with a message on standard error.
bool StartScreenLog(const Options& o, const char* programName);
// The key script of the options as a key source (an empty script when none
// is given); nullptr after a message on standard error.
std::unique_ptr<ScriptSource> StartKeyScript(const Options& o, const char* programName);

[[noreturn]] void RunHeadless(std::unique_ptr<ScriptSource> script, const ProgramMain& programMain);
// Returns 1 when no window can be opened; otherwise the run ends in Halt.
int RunWindow(const Options& o, std::unique_ptr<ScriptSource> script, const char* programName,
              const ProgramMain& programMain);

}  // namespace pc
