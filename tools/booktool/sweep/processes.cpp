/*
 * Starts child programs and turns stop signals into a flag that the caller polls. After CatchStops
 * the handler only records a signal, StopRequested reports it, and EndByStop ends the process by
 * it once the caller is ready. Spawn gives the child the default signal handling again; StatusText
 * and EndedByStop read the wait status it leaves.
 */
#include "tools/booktool/sweep/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "pc/program.h"

namespace booktool {

namespace {

volatile sig_atomic_t stopSignal = 0;

void OnStop(int sig) {
    // The first signal is kept, so a later one does not change how EndByStop ends the process.
    if (stopSignal == 0) stopSignal = sig;
}

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void CatchStops() {
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a wait returns at once
    for (int sig : StopSignals) sigaction(sig, &sa, nullptr);
}

bool StopRequested() { return stopSignal != 0; }

void EndByStop() {
    const int sig = stopSignal ? int(stopSignal) : SIGTERM;
    // Death by a signal skips the flush that a normal exit makes.
    std::fflush(nullptr);
    // With OnStop still installed, raise would only be recorded and the process would go on.
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::string& output, bool quiet) {
    std::vector<char*> words;
    for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
    words.push_back(nullptr);
    // Taken before the fork: if the parent ends before prctl takes hold, no signal comes, and the
    // changed getppid gives it away.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: ended with this process, stops as its own signals say.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(125);
    for (int sig : StopSignals) signal(sig, SIG_DFL);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(125);
    if (!output.empty()) {
        // The copies dup2 makes do not inherit O_CLOEXEC, so 1 and 2 stay open in the new program
        // while fd closes.
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(125);
    } else if (quiet) {
        const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (fd < 0 || dup2(fd, 1) < 0) _exit(125);
    }
    execv(words[0], words.data());
    // Reached only when execv fails; 127 sets this apart from 125, a failed set-up.
    _exit(127);
}

std::string StatusText(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

bool EndedByStop(int status) {
    if (!WIFSIGNALED(status)) return false;
    for (int sig : StopSignals)
        if (WTERMSIG(status) == sig) return true;
    return false;
}

std::string ProgramDirectory() {
    const std::string p = pc::ProgramPath();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string ShellWord(const std::string& w) {
    // An empty word must be quoted, or the shell would drop it.
    bool plain = !w.empty();
    for (char c : w)
        if (!(isalnum(uint8_t(c)) || c == '/' || c == '.' || c == '-' || c == '_' || c == '+' || c == ',' || c == '='))
            plain = false;
    if (plain) return w;
    std::string q = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace booktool
