// A built program run as a process of its own, its standard output and
// error kept in files of a scratch directory: waited for at once, or
// started and then stopped or waited for.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace booktooltest {

struct ToolRun {
    int status = -1;  // exit status, -1 when it ended by a signal
    int signal = 0;   // the signal that ended it
    std::string out, err;
};

class ToolProcess {
public:
    // Starts argv[0] with its arguments in cwd, in a process group of its
    // own (as a shell starts a job), with env ("NAME=value") added to the
    // environment.
    ToolProcess(const std::vector<std::string>& argv, const std::string& cwd, const std::string& scratch,
                const std::vector<std::string>& env = {});
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;
    // Kills it when it was not waited for.
    ~ToolProcess();

    // The process, and its process group (-1 once waited for).
    pid_t pid() const { return pid_; }
    ToolRun Wait();
    // Waits at most seconds; a process still running then is killed with
    // its group, and ended is false.
    ToolRun WaitAtMost(double seconds, bool& ended);

private:
    pid_t pid_ = -1;
    std::string out_, err_;
};

inline ToolRun RunTool(const std::vector<std::string>& argv, const std::string& cwd, const std::string& scratch,
                       const std::vector<std::string>& env = {}) {
    return ToolProcess(argv, cwd, scratch, env).Wait();
}

}  // namespace booktooltest
