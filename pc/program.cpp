#include "pc/program.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "pc/heap.h"

namespace pc {

namespace {
std::atomic<int> statusOverride{-1};
Finalizer finalizer = nullptr;
EndHook endHook = nullptr;
std::mutex pathMutex;
std::string programPath;
const char* faultText = nullptr;

[[noreturn]] void finish(int status) {
    // A fault is reported after the handlers have put the display back.
    if (faultText) std::fprintf(stderr, "internal fault: %s\n", faultText);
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
        ExitHandler p = ExitProc;
        ExitProc = nullptr;
        p();
    }
    int o = statusOverride.load();
    finish(o >= 0 ? o : ExitCode);
}

void KeysExhausted() {
    int expected = -1;
    statusOverride.compare_exchange_strong(expected, 3);
    Halt(ExitCode);
}

void InternalFault(const char* what) {
    static std::atomic<bool> once{false};
    if (once.exchange(true)) std::_Exit(70);  // a fault while handling a fault
    statusOverride.store(70);
    faultText = what;
    Halt(ExitCode);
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
