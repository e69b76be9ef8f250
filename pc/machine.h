// Starting the emulated machine (options, front end, fault handling), and
// the state of the run that the units ask for.
#pragma once
#include <string>
#include <vector>

#include "pc/options.h"
#include "pc/program.h"

namespace pc {

// Parses the machine's options and the program's own (see pc/options.h),
// starts the front end and runs programMain on it. The program ends through
// pc::Halt, so Run returns only when the machine could not start (status 1)
// or after --help or --version (status 0); main returns what it returns.
int Run(int argc, char** argv, const char* programName, const ProgramMain& programMain,
        const std::vector<ProgramOption>& programOptions = {});

// The run's state below is kept by the device side, in the objects of
// pc/machine_state.h: units ask it without linking the front ends.

// The time of the run in seconds, as a program records it. In the window it
// is real time since the machine started. Headless it is virtual, so that a
// key script gives the same figures every run: one microsecond for every
// test of the keyboard (the example walk tests it once a presentation) and
// 65536 / 1193182 s, the period of the timer, for every tick the script
// runs.
double RunSeconds();
// Switches RunSeconds to virtual time; the headless front end does it.
void SetVirtualTime(bool on);
inline constexpr double VirtualSecondsPerTest = 1e-6;
inline constexpr double SecondsPerTick = 65536.0 / 1193182.0;

// Worker threads for the example walk (--threads, default all cores).
int Threads();
// Sets them (0: all cores); Run does it from --threads.
void SetThreads(int n);

// While on (the trainer sets it while it trains, and its commands run),
// the end of the machine is the program's to make: closing the window,
// losing it, and a key script that runs out (or waits for text while the
// program waits for a key) ask the program to end (CloseRequested). While off, the first close
// ends the program through its termination handlers and a second one ends
// it at once; the end of a key script ends it with exit status 3.
void SetCloseActsAsEsc(bool on);
bool CloseActsAsEsc();

// True once the machine has asked the program to end while CloseActsAsEsc.
// From then on no key comes any more: keys typed later are dropped, and a
// read or wait that finds no key gives Esc at once (whatever the program
// waits in ends), while a test finds none.
bool CloseRequested();
// The same, said by a program that acts on the request now: the end of a
// key script that it takes so makes the exit status 3.
bool TakeClose();

// The program saves the named file from BeginSave to EndSave, writing it
// through a new file (pc::dos::NewFile) that replaces it. A close of the
// window in that time, after an earlier one asked the program to end, ends
// the run: it gives the save two seconds to finish, then calls it off where
// it stands. When the new file has replaced the file, the file is saved and
// the run ends at once with its own exit status (0); when the save has
// ended, the program goes on to its end; otherwise the new file is removed,
// the file is as it was before the save, and the run ends at once with exit
// status 1 and a line naming the file on standard error.
void BeginSave(const std::string& name);
void EndSave();
// The file being saved, or empty.
std::string FileBeingSaved();

}  // namespace pc
