/*
 * Runs a built program as a child process and turns what it leaves behind into data a test can
 * search. Run writes the key script, starts the program, waits for it under a time limit, then
 * collects its exit status, its standard error and, through ReadScreenLog, the frames of its
 * screen log. The search functions work on those frames and return pointers into them, so the
 * frames must outlive the pointers. Runs sharing a scratch directory use the same file names there
 * and must follow one another.
 */
#include "tests/generator/e2e_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

bool Frame::Has(const std::string& text) const {
    for (const auto& r : rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

// A header such as "--- frame 4: key Enter (mode 3)" gives the reason "key Enter" and the mode 3.
// The first ": " and the last " (mode " are taken, so a reason may contain either. A header that
// doesn't parse still starts a frame, with an empty reason, which keeps its rows out of the frame
// before. A log that can't be opened gives no frames.
std::vector<Frame> ReadScreenLog(const std::string& path) {
    std::vector<Frame> frames;
    std::ifstream f(path);
    std::string line;
    const std::string head = "--- frame ";
    while (std::getline(f, line)) {
        if (line.rfind(head, 0) == 0) {
            Frame fr;
            size_t colon = line.find(": ");
            size_t paren = line.rfind(" (mode ");
            if (colon != std::string::npos && paren != std::string::npos && paren > colon) {
                fr.reason = line.substr(colon + 2, paren - colon - 2);
                fr.mode = std::atoi(line.c_str() + paren + 7);
            }
            frames.push_back(fr);
        } else if (!frames.empty()) {
            frames.back().rows.push_back(line);
        }
    }
    return frames;
}

RunResult Run(const std::string& program, const std::string& cwd, const std::string& script, const std::string& scratch,
              const std::vector<std::string>& prefix, int limitSeconds, const std::vector<std::string>& programArgs) {
    RunResult r;
    const std::string keys = scratch + "/run.keys", log = scratch + "/run.log", err = scratch + "/run.err";
    WriteText(keys, script);
    // Without this, a program that never starts would appear to have shown the frames of the run
    // before.
    std::filesystem::remove(log);
    std::vector<std::string> args = prefix;
    for (const std::string& a : {program, std::string("--video"), std::string("headless"), std::string("--keys"), keys,
                                 std::string("--screen-log"), log})
        args.push_back(a);
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    // These pointers lead into the strings of args, so args must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        int nul = open("/dev/null", O_RDWR);
        if (nul >= 0) {
            dup2(nul, 0);
            dup2(nul, 1);
        }
        // The program opens the key script and the log after this change of directory, so scratch
        // has to be an absolute path if cwd is not the caller's directory. _exit ends the child
        // without flushing output buffers copied from the parent.
        if (chdir(cwd.c_str()) != 0) _exit(125);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    // A run that hangs is ended at the limit and reported as such.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int ws = 0;
    for (;;) {
        pid_t w = waitpid(pid, &ws, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
            // Marks the killed run, so that status stays -1. A program ended by a signal of its
            // own also keeps -1, as it has no exit status.
            ws = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ws != -1 && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    std::ifstream ef(err);
    std::stringstream ss;
    ss << ef.rdbuf();
    r.stderrText = ss.str();
    r.frames = ReadScreenLog(log);
    return r;
}

std::vector<std::string> PlantLinks(const std::string& Base, const std::string& Victim, int n) {
    // With sh -c the word after the script becomes $0, here Victim, and the command line Run
    // appends becomes "$@". exec keeps the process number, so $$ is the program's too. Base stands
    // inside double quotes in the script and must hold no characters special to the shell there.
    // Status 124 means that a link could not be made.
    const std::string script = "k=0; while [ $k -lt " + std::to_string(n) + " ]; do ln -s \"$0\" \"." + Base +
                               ".$$.$k\" || exit 124; k=$((k+1)); done; ln -s \"$0\" \"." + Base +
                               ".new\" || exit 124; exec \"$@\"";
    return {"sh", "-c", script, Victim};
}

int LinksTo(const std::string& dir, const std::string& Victim) {
    int n = 0;
    std::error_code ec;
    // Compares the link's stored text, not the file it resolves to, so Victim must be spelled as
    // it was planted.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_symlink(ec) && std::filesystem::read_symlink(e.path(), ec) == Victim) ++n;
    return n;
}

const Frame* After(const std::vector<Frame>& frames, const std::string& reason, int n) {
    int seen = 0;
    // Stops before the last frame, which has none after it: a match there gives null.
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        if (frames[i].reason == reason && ++seen == n) return &frames[i + 1];
    return nullptr;
}

const Frame* Nth(const RunResult& r, const std::string& reason, int n) {
    // n counts down on matches only, so an n below 1 finds nothing.
    for (const Frame& f : r.frames)
        if (f.reason == reason && --n == 0) return &f;
    return nullptr;
}

bool AnyFrameHas(const RunResult& r, const std::string& text) {
    for (const Frame& f : r.frames)
        if (f.Has(text)) return true;
    return false;
}

}  // namespace e2e
