/*
 * The constructor forks and the parent returns at once, holding only the child's pid; the child
 * redirects its streams, changes directory and executes the program. Wait collects the status,
 * sets pid_ to -1 so that the destructor has nothing left to kill, and reads both output files
 * back whole. WaitAtMost polls first, then hands over to Wait.
 */
#include "tests/booktool/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace booktooltest {

namespace {

// Numbers the output files, so two runs in one scratch directory get tool1.out and tool2.out.
int counter = 0;

std::string Whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& argv, const std::string& cwd, const std::string& scratch,
                         const std::vector<std::string>& env) {
    const std::string n = std::to_string(++counter);
    out_ = scratch + "/tool" + n + ".out";
    err_ = scratch + "/tool" + n + ".err";
    // execv takes pointers to writable strings, so args points into this copy, which must not
    // change afterwards.
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    setpgid(0, 0);
    const int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    // Exit status 125 means that the set-up failed, 127 that execv did.
    if (o < 0 || e < 0 || in < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || dup2(in, 0) < 0 || chdir(cwd.c_str()) != 0)
        _exit(125);
    for (const std::string& v : env) putenv(const_cast<char*>(v.c_str()));
    execv(args[0], args.data());
    _exit(127);
}

ToolProcess::~ToolProcess() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

ToolRun ToolProcess::Wait() {
    ToolRun r;
    int ws = 0;
    if (pid_ > 0 && waitpid(pid_, &ws, 0) == pid_) {
        if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
        if (WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
    }
    pid_ = -1;
    r.out = Whole(out_);
    r.err = Whole(err_);
    return r;
}

ToolRun ToolProcess::WaitAtMost(double seconds, bool& ended) {
    ended = false;
    // Each turn sleeps 10 ms: 0.5 seconds gives at most 50 polls.
    for (long waited = 0; pid_ > 0 && waited < long(seconds * 100); ++waited) {
        // Zeroed because waitid also returns 0 when nothing has ended yet; si_pid then stays 0 and
        // does not match.
        siginfo_t info{};
        // Ended, not yet reaped: Wait takes its status.
        if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) {
            ended = true;
            break;
        }
        usleep(10000);
    }
    if (!ended && pid_ > 0) kill(-pid_, SIGKILL);
    return Wait();
}

}  // namespace booktooltest
