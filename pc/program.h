// The program environment of the emulated PC: the chain of termination
// handlers that every end of a program runs, the program's own path, the
// standard output (for the bell) and the ways a run ends. The state behind
// it is in the objects of pc/program_state.h.
#pragma once
#include <functional>
#include <string>

namespace pc {

// A termination handler: a function, or a lambda bound to the objects of
// the program that installs it.
using ExitHandler = std::function<void()>;
// A program's main routine: a function, or a lambda bound to what the
// program was given (its own options).
using ProgramMain = std::function<void()>;

// The installed termination handler. A unit that installs its own keeps the
// previous one and puts it back here before it returns, so that the chain
// runs to its end.
inline ExitHandler ExitProc;
// The code given to the last Halt.
inline int ExitCode = 0;

// Ends the program: runs the termination handlers in turn, each once (a
// handler that calls Halt itself sets the code and the chain goes on), then
// ends the process. The exit status is the code, unless the machine decided
// otherwise (a key script that ran out: 3; work left unsaved, HaltUnsaved:
// 1; an internal fault: 70).
[[noreturn]] void Halt(int code = 0);

// The program waits for a key that will never come (the key script ran out,
// or waits for text that is not on the screen): the run ends through Halt
// with exit status 3.
[[noreturn]] void KeysExhausted();

// The key script ran out while the program takes that as a close (see
// pc::CloseActsAsEsc): the run goes on until the program ends, with exit
// status 3.
void KeysEndedAsClose();

// Ends the program through the termination handlers with exit status 1 and
// the line on standard error once they have put the display back: the
// program has to end although work it was to save is not saved.
[[noreturn]] void HaltUnsaved(const std::string& line);

// An internal fault (an exception or a fatal signal): the termination
// handlers put the display back, one line goes to standard error and the run
// ends with exit status 70.
[[noreturn]] void InternalFault(const char* what);

// What ends the process once the handlers have run; the front end installs
// its own (the window front end must shut SDL down on its own thread).
using Finalizer = void (*)(int status);
void SetFinalizer(Finalizer f);

// Called once when the run ends, after the termination handlers have run,
// with the final status (the screen log writes its "end" frame here).
using EndHook = void (*)(int status);
void SetEndHook(EndHook h);

// The current directory when the machine started; relative paths of a key
// script (snapshots) are taken from there, whatever directory the program
// changed to since. Recorded by the first call (pc::Run makes it at start).
std::string StartDirectory();
// A path as given, or relative to StartDirectory() when it is relative.
std::string FromStartDirectory(const std::string& path);

// Runs the program's main routine and ends through Halt(0) when it returns;
// an exception that escapes it is an internal fault.
[[noreturn]] void RunProgram(const ProgramMain& programMain);

// Path of the running program file (from /proc/self/exe unless set).
std::string ProgramPath();
void SetProgramPath(const std::string& path);

// Writes one character to the standard output (the bell, character 7).
void WriteStdout(char c);

}  // namespace pc
