// The processes of a sweep: programs started as children that end when
// this process ends, and the stop that Ctrl-C (SIGINT), kill (SIGTERM) or a
// closed terminal (SIGHUP) asks for.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace booktool {

// From now on SIGINT, SIGTERM and SIGHUP only ask for a stop (and cut
// short a wait for a child).
void CatchStops();
bool StopRequested();
// Ends this process by the signal that asked for the stop, as an
// uncaught signal would have.
[[noreturn]] void EndByStop();

// Starts the program argv[0] with its arguments in cwd ("" keeps ours);
// its standard output and error go to the file output ("" keeps ours), and
// with quiet its standard output goes nowhere. The child gets SIGTERM when
// this process ends. -1 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::string& output, bool quiet);

// A wait status in words: "exit 70", "signal 9".
std::string StatusText(int status);
// Whether the child ended by a signal that asks for a stop.
bool EndedByStop(int status);

// The directory of this program, where its companion teacher is.
std::string ProgramDirectory();

// A word for a shell: in single quotes unless it is plain.
std::string ShellWord(const std::string& word);

}  // namespace booktool
