#include "pc/program.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

#include "pc/adapter.h"
#include "pc/heap.h"
#include "pc/timer.h"

namespace pc {

namespace {
std::atomic<int> statusOverride{-1};
Finalizer finalizer = nullptr;
EndHook endHook = nullptr;
std::mutex pathMutex;
std::string programPath;
const char* faultText = nullptr;
std::string unsavedLine;

[[noreturn]] void Finish(int status) {
    // A fault is reported after the handlers have put the display back.
    if (faultText) std::fprintf(stderr, "internal fault: %s\n", faultText);
    else if (!unsavedLine.empty()) std::fprintf(stderr, "%s\n", unsavedLine.c_str());
    if (endHook) endHook(status);
#ifndef NDEBUG
    heap::Report();
#endif
    std::fflush(stdout);
    std::fflush(stderr);
    if (finalizer) finalizer(status);
    std::_Exit(status);
}
}  // namespace

void SetFinalizer(Finalizer f) { finalizer = f; }
void SetEndHook(EndHook h) { endHook = h; }

void Halt(int code) {
    ExitCode = code;
    while (ExitProc) {
        ExitHandler p = std::move(ExitProc);
        ExitProc = nullptr;
        p();
    }
    int o = statusOverride.load();
    Finish(o >= 0 ? o : ExitCode);
}

void KeysExhausted() {
    int expected = -1;
    statusOverride.compare_exchange_strong(expected, 3);
    Halt(ExitCode);
}

void KeysEndedAsClose() {
    int expected = -1;
    statusOverride.compare_exchange_strong(expected, 3);
}

void HaltUnsaved(const std::string& line) {
    unsavedLine = line;
    // Status 1 wins over the 3 of a key script that ran out, not over a fault.
    int o = statusOverride.load();
    while (o != 70 && !statusOverride.compare_exchange_weak(o, 1)) {
    }
    Halt(1);
}

void InternalFault(const char* what) {
    static std::atomic<bool> once{false};
    if (once.exchange(true)) {
        // A fault while ending after a fault: leave at once.
        static const char msg[] = "internal fault while ending after an internal fault\n";
        ssize_t r = write(2, msg, sizeof msg - 1);
        (void)r;
        std::_Exit(70);
    }
    statusOverride.store(70);
    // Kept in a buffer of its own: the text may live on a stack that Halt
    // never returns to, and no allocation is made here.
    static char text[256];
    size_t i = 0;
    for (; what && what[i] && i + 1 < sizeof text; ++i) text[i] = what[i];
    text[i] = 0;
    faultText = text;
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

std::string StartDirectory() {
    static const std::string dir = [] {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
    }();
    return dir;
}

std::string FromStartDirectory(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return StartDirectory() + "/" + path;
}

std::string ProgramPath() {
    std::lock_guard g(pathMutex);
    if (programPath.empty()) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) programPath.assign(buf, size_t(n));
    }
    return programPath;
}

void SetProgramPath(const std::string& path) {
    std::lock_guard g(pathMutex);
    programPath = path;
}

void WriteStdout(char c) {
    std::fputc(c, stdout);
    std::fflush(stdout);
}

}  // namespace pc
