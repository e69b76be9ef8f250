#include "pc/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "pc/adapter.h"
#include "pc/heap.h"
#include "pc/program_state.h"
#include "pc/timer.h"

namespace pc {

int RunEnd::StatusFor(int code) const {
    int s = status_.load();
    return s >= 0 ? s : code;
}

void RunEnd::KeysRanOut() {
    int expected = -1;
    status_.compare_exchange_strong(expected, 3);
}

void RunEnd::Unsaved(const std::string& line) {
    unsavedLine_ = line;
    int s = status_.load();
    while (s != 70 && !status_.compare_exchange_weak(s, 1)) {
    }
}

void RunEnd::Fault(const char* what) {
    status_.store(70);
    size_t i = 0;
    for (; what && what[i] && i + 1 < sizeof faultText_; ++i) faultText_[i] = what[i];
    faultText_[i] = 0;
    fault_ = faultText_;
}

void RunEnd::Finish(int status) {
    // A fault is reported after the handlers have put the display back.
    if (fault_) std::fprintf(stderr, "internal fault: %s\n", fault_);
    else if (!unsavedLine_.empty()) std::fprintf(stderr, "%s\n", unsavedLine_.c_str());
    if (endHook_) endHook_(status);
#ifndef NDEBUG
    heap::Report();
#endif
    std::fflush(stdout);
    std::fflush(stderr);
    if (finalizer_) finalizer_(status);
    std::_Exit(status);
}

RunEnd& runEnd() {
    static RunEnd* e = new RunEnd;
    return *e;
}

const std::string& ProgramPlace::StartDirectory() {
    std::call_once(startOnce_, [this] {
        char buf[4096];
        start_ = getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
    });
    return start_;
}

std::string ProgramPlace::Path() {
    std::lock_guard g(pathMutex_);
    if (path_.empty()) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) path_.assign(buf, size_t(n));
    }
    return path_;
}

void ProgramPlace::SetPath(const std::string& path) {
    std::lock_guard g(pathMutex_);
    path_ = path;
}

ProgramPlace& programPlace() {
    static ProgramPlace* p = new ProgramPlace;
    return *p;
}

void SetFinalizer(Finalizer f) { runEnd().SetFinalizer(f); }
void SetEndHook(EndHook h) { runEnd().SetEndHook(h); }

void Halt(int code) {
    ExitCode = code;
    while (ExitProc) {
        // Taken out before it runs: it may install the next handler, and
        // what it is bound to stays alive while it runs. A move neither
        // allocates nor copies that (Halt may run in a signal handler).
        ExitHandler p = std::move(ExitProc);
        ExitProc = nullptr;
        p();
    }
    runEnd().Finish(runEnd().StatusFor(ExitCode));
}

void KeysExhausted() {
    runEnd().KeysRanOut();
    Halt(ExitCode);
}

void KeysEndedAsClose() { runEnd().KeysRanOut(); }

void HaltUnsaved(const std::string& line) {
    runEnd().Unsaved(line);
    Halt(1);
}

void InternalFault(const char* what) {
    if (!runEnd().FirstFault()) {
        // A fault while ending after a fault: leave at once.
        static const char msg[] = "internal fault while ending after an internal fault\n";
        ssize_t r = write(2, msg, sizeof msg - 1);
        (void)r;
        std::_Exit(70);
    }
    runEnd().Fault(what);
    // The fault may have interrupted a drawing operation that holds the
    // drawing lock, and the handlers need it to put the display back. Stop
    // the cursor tick, give a tick in progress time to let go, then take the
    // lock over from the interrupted code, which never resumes.
    SetTickVector(&BiosTick);
    for (int i = 0; i < 200 && adapter().busy.Held(); ++i) usleep(1000);
    if (adapter().busy.Held()) adapter().busy.unlock();
    Halt(ExitCode);
}

void RunProgram(const ProgramMain& programMain) {
    try {
        programMain();
    } catch (const std::exception& e) {
        std::string what = std::string("exception: ") + e.what();
        InternalFault(what.c_str());
    } catch (...) {
        InternalFault("exception of unknown type");
    }
    Halt(0);
}

std::string StartDirectory() { return programPlace().StartDirectory(); }

std::string FromStartDirectory(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return StartDirectory() + "/" + path;
}

std::string ProgramPath() { return programPlace().Path(); }
void SetProgramPath(const std::string& path) { programPlace().SetPath(path); }

void WriteStdout(char c) {
    std::fputc(c, stdout);
    std::fflush(stdout);
}

}  // namespace pc
