#include "pc/fault.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "pc/program.h"
#include "pc/program_state.h"
#include "pc/timer.h"

namespace pc {

namespace {

constexpr int WatchdogSeconds = 5;

volatile sig_atomic_t handling = 0;

void Say(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    ssize_t r = write(2, s, n);
    (void)r;
}

const char* Describe(int sig) {
    switch (sig) {
    case SIGSEGV: return "signal SIGSEGV (invalid memory access)";
    case SIGBUS: return "signal SIGBUS (bus error)";
    case SIGFPE: return "signal SIGFPE (arithmetic fault)";
    case SIGILL: return "signal SIGILL (illegal instruction)";
    case SIGABRT: return "signal SIGABRT (aborted)";
    default: return "fatal signal";
    }
}

void OnWatchdog(int) {
    Say("internal fault: the termination handlers did not finish\n");
    _exit(70);
}

void OnFatal(int sig) {
    if (handling) {
        Say("internal fault while ending after an internal fault\n");
        _exit(70);
    }
    handling = 1;
    // The handlers run on the interrupted program's state; should they hang
    // on a lock it held, the watchdog ends the process.
    alarm(WatchdogSeconds);
    InternalFault(Describe(sig));
}

}  // namespace

void InstallFaultHandlers() {
    // What the fault's way out uses is made now: a signal handler must not
    // be the first to ask for it, which would allocate.
    runEnd();
    timer();
    struct sigaction sa = {};
    sa.sa_handler = OnFatal;
    sigemptyset(&sa.sa_mask);
    // SA_NODEFER: a second fault inside the handler reaches it and ends the
    // process instead of killing it with the default action.
    sa.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
    struct sigaction wd = {};
    wd.sa_handler = OnWatchdog;
    sigemptyset(&wd.sa_mask);
    sigaction(SIGALRM, &wd, nullptr);
    ProtectThread();
}

void ProtectThread() {
    // The stack is the thread's own and goes with it.
    struct AltStack {
        void* mem = nullptr;
        AltStack() {
            stack_t ss = {};
            ss.ss_size = 64 * 1024;
            mem = ss.ss_sp = std::malloc(ss.ss_size);
            if (mem && sigaltstack(&ss, nullptr) != 0) {
                std::free(mem);
                mem = nullptr;
            }
        }
        ~AltStack() {
            if (!mem) return;
            stack_t ss = {};
            ss.ss_flags = SS_DISABLE;
            sigaltstack(&ss, nullptr);
            std::free(mem);
        }
    };
    static thread_local AltStack stack;
    (void)stack;
}

}  // namespace pc
