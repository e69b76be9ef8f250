// The ways a run ends: the program's own end, a key script that runs out,
// and internal faults (an exception, a fatal signal).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "tests/pc/argv.h"

namespace {

void handler() {
    std::fputs("handler ran\n", stderr);
    std::fflush(stderr);
}

// Runs main headless on an empty key script, with the termination handler
// above installed.
[[noreturn]] void runWith(void (*main)()) {
    static void (*m)() = nullptr;
    m = main;
    Argv a{"--video", "headless", "--keys", "/dev/null"};
    pc::Run(a.argc(), a.argv(), "Probe", [] {
        pc::ExitProc = handler;
        m();
    });
    std::_Exit(99);  // not reached: the run ends in Halt
}

TEST(RunEnds, ProgramEndIsStatus0) {
    EXPECT_EXIT(runWith([] {}), ::testing::ExitedWithCode(0), "^handler ran\n$");
}

TEST(RunEnds, ScriptRunOutIsStatus3) {
    EXPECT_EXIT(runWith([] { pc::keyboard().Read(); }), ::testing::ExitedWithCode(3), "^handler ran\n$");
}

TEST(RunEnds, ExceptionIsAFault) {
    EXPECT_EXIT(runWith([] { throw std::runtime_error("boom"); }), ::testing::ExitedWithCode(70),
                "^handler ran\ninternal fault: exception: boom\n$");
}

TEST(RunEnds, FatalSignalsAreFaults) {
    EXPECT_EXIT(runWith([] { raise(SIGSEGV); }), ::testing::ExitedWithCode(70),
                "^handler ran\ninternal fault: signal SIGSEGV \\(invalid memory access\\)\n$");
    EXPECT_EXIT(runWith([] { raise(SIGFPE); }), ::testing::ExitedWithCode(70),
                "^handler ran\ninternal fault: signal SIGFPE");
    EXPECT_EXIT(runWith([] { std::abort(); }), ::testing::ExitedWithCode(70),
                "^handler ran\ninternal fault: signal SIGABRT");
}

TEST(RunEnds, FaultInAHandlerEndsAtOnce) {
    EXPECT_EXIT(runWith([] {
                    pc::ExitProc = [] { raise(SIGSEGV); };
                    throw std::runtime_error("first");
                }),
                ::testing::ExitedWithCode(70), "internal fault while ending after an internal fault");
}

}  // namespace
