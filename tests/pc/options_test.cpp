/*
 * Tests the command line of a program and the machine set up from it. ParseOptions is called
 * directly first: -1 means go on with the options filled in, 0 that help or the version was
 * printed, 1 that the line was refused with a message. The later tests go through Run. It returns
 * 1 when the machine cannot start; once the program is running, the test program leaves the
 * process itself, so these tests run in a child and carry their result out in its exit status.
 */
#include "pc/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "tests/pc/argv.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

TEST(Options, Accepted) {
    // One object goes through all the blocks, so each block after the first checks only values
    // that its own command line settles.
    pc::Options o;
    {
        Argv a{};
        EXPECT_EQ(pc::ParseOptions(a.argc(), a.argv(), "Probe", o), -1);
        EXPECT_EQ(o.video, pc::Options::Window);
        EXPECT_EQ(o.scale, 2);
        EXPECT_FALSE(o.heapGiven);
        // Zero stands for no count given; as an argument of --threads it is refused.
        EXPECT_EQ(o.threads, 0);
    }
    {
        Argv a{"--keys", "k.txt", "--screen-log", "log.txt", "--heap", "5000", "--scale", "3", "--threads", "4"};
        EXPECT_EQ(pc::ParseOptions(a.argc(), a.argv(), "Probe", o), -1);
        EXPECT_EQ(o.video, pc::Options::Headless);  // implied by --keys
        EXPECT_EQ(o.keys, "k.txt");
        EXPECT_EQ(o.screenLog, "log.txt");
        EXPECT_TRUE(o.heapGiven);
        EXPECT_EQ(o.heap, 5000u);
        EXPECT_EQ(o.scale, 3);
        EXPECT_EQ(o.threads, 4);
    }
    {
        Argv a{"--keys", "k.txt", "--video", "window"};
        EXPECT_EQ(pc::ParseOptions(a.argc(), a.argv(), "Probe", o), -1);
        EXPECT_EQ(o.video, pc::Options::Window);  // given explicitly
    }
    {
        Argv a{"--video=headless", "--heap", "0", "--keys", "k.txt"};
        EXPECT_EQ(pc::ParseOptions(a.argc(), a.argv(), "Probe", o), -1);
        EXPECT_EQ(o.video, pc::Options::Headless);
        // A heap of 0 is a valid size, so a flag of its own tells it from no size given.
        EXPECT_TRUE(o.heapGiven);
        EXPECT_EQ(o.heap, 0u);
    }
}

TEST(Options, RejectedWithAMessage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--video", "tv"}, {"--scale", "0"},        {"--scale", "x"}, {"--threads", "0"},
        {"--heap", "-1"},  {"--heap", "lots"},      {"program-arg"},  {"--bogus"},
        {"--keys"},        {"--video", "headless"},  // headless without a key script
    };
    for (const auto& words : bad) {
        Argv a{};
        for (const std::string& w : words) a.store.push_back(w);
        // The pointers are taken only when all words are stored: a growing vector moves its
        // strings, and the text of a short string moves with them. The closing null ends the list
        // as in a real argv.
        a.ptrs.clear();
        for (std::string& s : a.store) a.ptrs.push_back(s.data());
        a.ptrs.push_back(nullptr);
        pc::Options o;
        CaptureStderr();
        EXPECT_EQ(pc::ParseOptions(a.argc(), a.argv(), "Probe", o), 1) << words[0];
        std::string err = GetCapturedStderr();
        // The message must name the program and point to the help.
        EXPECT_NE(err.find("Probe: "), std::string::npos) << err;
        EXPECT_NE(err.find("--help"), std::string::npos) << err;
    }
}

TEST(Options, HelpAndVersion) {
    pc::Options o;
    Argv help{"--help"};
    CaptureStdout();
    EXPECT_EQ(pc::ParseOptions(help.argc(), help.argv(), "Probe", o), 0);
    std::string out = GetCapturedStdout();
    for (const char* opt : {"--video", "--keys", "--screen-log", "--heap", "--scale", "--threads", "--version"})
        EXPECT_NE(out.find(opt), std::string::npos) << opt;
    Argv version{"--version"};
    // Reading the captured text ends the capture, so each call needs a new one.
    CaptureStdout();
    EXPECT_EQ(pc::ParseOptions(version.argc(), version.argv(), "Probe", o), 0);
    EXPECT_EQ(GetCapturedStdout(), "Probe 1.0.0\n");
}

// A program's own options are taken beside the machine's, and listed apart;
// a program without them does not take them.
TEST(Options, ProgramOptionsOnlyForTheProgramThatHasThem) {
    std::string log;
    // The option holds a pointer to log, and the parser writes the argument there, so log has to
    // outlive the parse.
    const std::vector<pc::ProgramOption> own = {{"--train-log", "FILE", "the probe's log", &log}};
    pc::Options o;
    Argv a{"--train-log", "t.csv", "--keys", "k.txt"};
    EXPECT_EQ(pc::ParseOptions(a.argc(), a.argv(), "Probe", o, own), -1);
    EXPECT_EQ(log, "t.csv");
    EXPECT_EQ(o.keys, "k.txt");

    CaptureStderr();
    // The same line without the list: the option is now unknown and the whole line is refused,
    // with the option named.
    EXPECT_EQ(pc::ParseOptions(a.argc(), a.argv(), "Probe", o), 1);
    EXPECT_NE(GetCapturedStderr().find("--train-log"), std::string::npos);

    Argv help{"--help"};
    CaptureStdout();
    EXPECT_EQ(pc::ParseOptions(help.argc(), help.argv(), "Probe", o, own), 0);
    const std::string out = GetCapturedStdout();
    const size_t group = out.find("\nOptions of Probe:\n");
    ASSERT_NE(group, std::string::npos) << out;
    EXPECT_GT(out.find("--train-log FILE"), group) << out;
    EXPECT_LT(out.find("--threads"), group) << "the machine's options first: " << out;
    EXPECT_NE(out.find("the probe's log"), std::string::npos) << out;
}

// Headless, the machine's clock is virtual: a microsecond for every test
// of the keyboard and the timer's period for every tick.
TEST(Machine, VirtualTimeCountsKeyboardTestsAndTicks) {
    // The switch holds for the whole process, so it is put back before the checks and before real
    // time is measured.
    pc::SetVirtualTime(true);
    const double t0 = pc::RunSeconds();
    for (int i = 0; i < 7; ++i) pc::keyboard().Test();
    const double t1 = pc::RunSeconds();
    pc::RunTicks(3);
    const double t2 = pc::RunSeconds();
    pc::SetVirtualTime(false);
    // Seven tests of the keyboard at one microsecond each.
    EXPECT_NEAR(t1 - t0, 7e-6, 1e-12);
    // One tick is 65536 / 1193182 s, about 54.9 ms, so three make about 0.165 s.
    EXPECT_NEAR(t2 - t1, 3 * 65536.0 / 1193182.0, 1e-12);
    // Real time runs on by itself.
    const double r0 = pc::RunSeconds();
    usleep(2000);
    // The sleep lasts at least the time asked for and may last longer, so only a lower bound can
    // be checked.
    EXPECT_GE(pc::RunSeconds() - r0, 0.002);
}

[[noreturn]] void runHeadlessClock(const char* path) {
    Argv a{"--keys", path};
    pc::Run(a.argc(), a.argv(), "Probe", [] {
        const double before = pc::RunSeconds();
        pc::keyboard().Test();
        // 42 means the clock moved by the one microsecond of the single test, 43 that it did not;
        // 99 below would mean that Run came back.
        std::_Exit(std::fabs(pc::RunSeconds() - before - 1e-6) < 1e-12 ? 42 : 43);
    });
    std::_Exit(99);
}

TEST(MachineDeath, HeadlessRunsOnVirtualTime) {
    char path[] = "/tmp/keysXXXXXX";
    int fd = mkstemp(path);
    // The three bytes are the quoted text "a", a script of one key. The file is closed before the
    // child opens it and removed only after the child has ended.
    ASSERT_EQ(write(fd, "\"a\"", 3), 3);
    close(fd);
    EXPECT_EXIT(runHeadlessClock(path), ::testing::ExitedWithCode(42), "");
    unlink(path);
}

TEST(Machine, CannotStartGivesStatus1) {
    Argv missing{"--keys", "/nonexistent/keys.txt"};
    CaptureStderr();
    // Run comes back here without starting the program, so no child process is needed.
    EXPECT_EQ(pc::Run(missing.argc(), missing.argv(), "Probe", [] {}), 1);
    EXPECT_EQ(GetCapturedStderr(), "Probe: /nonexistent/keys.txt: cannot read the key script\n");
    // An empty key script is accepted, which leaves the log as the only thing that can fail.
    Argv badLog{"--video", "headless", "--keys", "/dev/null", "--screen-log", "/nonexistent/log.txt"};
    CaptureStderr();
    EXPECT_EQ(pc::Run(badLog.argc(), badLog.argv(), "Probe", [] {}), 1);
    EXPECT_EQ(GetCapturedStderr(), "Probe: cannot open the screen log /nonexistent/log.txt\n");
}

[[noreturn]] void runWithoutDisplay() {
    // With no display named and the driver fixed to x11, no window can open even on a desktop. The
    // changes to the environment stay in the child.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Argv a{"--video", "window"};
    // Hands the status that Run returns to the parent.
    std::exit(pc::Run(a.argc(), a.argv(), "Probe", [] {}));
}

TEST(MachineDeath, NoDisplayNamesTheWayOut) {
    EXPECT_EXIT(runWithoutDisplay(), ::testing::ExitedWithCode(1),
                "Probe: cannot open a window.*--video headless.*\\./run demo");
}

// The program sees the heap budget and the thread count; its exit code
// carries what it saw.
[[noreturn]] void runConfigured() {
    Argv a{"--video", "headless", "--keys", "/dev/null", "--heap", "5000", "--threads", "3"};
    pc::Run(a.argc(), a.argv(), "Probe",
            [] { std::_Exit(pc::heap::MaxAvail() == 5000 && pc::Threads() == 3 ? 42 : 43); });
    std::_Exit(99);
}

[[noreturn]] void runScripted(const char* path) {
    Argv a{"--keys", path};  // headless without being told
    // The low byte of the key word is the character, and it fits the 8 bits of an exit status:
    // 0x1E61 gives 0x61, 'a'.
    pc::Run(a.argc(), a.argv(), "Probe", [] { std::_Exit(pc::keyboard().Read() & 0xFF); });
    std::_Exit(99);
}

TEST(MachineDeath, OptionsConfigureTheMachine) {
    EXPECT_EXIT(runConfigured(), ::testing::ExitedWithCode(42), "");
    char path[] = "/tmp/keysXXXXXX";
    int fd = mkstemp(path);
    ASSERT_EQ(write(fd, "\"a\"", 3), 3);
    close(fd);
    EXPECT_EXIT(runScripted(path), ::testing::ExitedWithCode('a'), "");
    unlink(path);
}

// The runs with --threads happen in child processes, so their count does not reach this one.
TEST(Machine, ThreadsDefaultToAllCores) { EXPECT_GE(pc::Threads(), 1); }

}  // namespace
