// The probe program run headless with key scripts: keys, text, waits,
// snapshots, ticks, the screen log and the ends of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "tests/e2e/run_probe.h"
#include "tests/pc/png_read.h"

namespace {

class KeyScript : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/e2eXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0); }

    ProbeRun run(const std::string& script, std::vector<std::string> extra = {}) {
        WriteText(dir + "/keys.txt", script);
        std::vector<std::string> args{"--keys", "keys.txt", "--screen-log", "screen.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProbe(dir, args);
    }
    // The headers of the screen log's frames.
    std::vector<std::string> frames() {
        std::vector<std::string> h;
        std::stringstream ss(Slurp(dir + "/screen.log"));
        std::string l;
        while (std::getline(ss, l))
            if (l.rfind("--- frame ", 0) == 0) h.push_back(l);
        return h;
    }
    std::string dir;
};

TEST_F(KeyScript, KeysAndTextReachTheProgram) {
    ProbeRun r = run(
        "Enter F1 Ctrl-A Ctrl-Break Ctrl-Left   # named keys\n"
        "\"a Ж\" key 0x1234 \"q\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "key 0x1C0D\nkey 0x3B00\nkey 0x1E01\nkey 0x0000\nkey 0x7300\n"
              "key 0x1E61\nkey 0x3920\nkey 0x2786\nkey 0x1234\nkey 0x1071\n");
    EXPECT_EQ(r.err, "probe: handler ran\n");
    std::vector<std::string> expect = {
        "--- frame 1: mode 3 (mode 3, page 0)",         "--- frame 2: key Enter (mode 3, page 0)",
        "--- frame 3: key F1 (mode 3, page 0)",         "--- frame 4: key Ctrl-A (mode 3, page 0)",
        "--- frame 5: key Ctrl-Break (mode 3, page 0)", "--- frame 6: key Ctrl-Left (mode 3, page 0)",
        "--- frame 7: key \"a\" (mode 3, page 0)",      "--- frame 8: key Space (mode 3, page 0)",
        "--- frame 9: key \"Ж\" (mode 3, page 0)",      "--- frame 10: key 0x1234 (mode 3, page 0)",
        "--- frame 11: key \"q\" (mode 3, page 0)",     "--- frame 12: mode 3 (mode 3, page 0)",
        "--- frame 13: end (mode 3, page 0)",
    };
    EXPECT_EQ(frames(), expect);
}

TEST_F(KeyScript, ScreenLogFramesHoldTheShownRows) {
    ProbeRun r = run("\"g\" \"q\"");
    ASSERT_EQ(r.status, 0) << r.err;
    std::stringstream ss(Slurp(dir + "/screen.log"));
    std::vector<std::string> l;
    std::string line;
    while (std::getline(ss, line)) l.push_back(line);
    ASSERT_EQ(l.size(), 6u * 26);  // mode 3, key g, mode 16, key q, mode 3, end
    EXPECT_EQ(l[26], "--- frame 2: key \"g\" (mode 3, page 0)");
    EXPECT_EQ(l[27], " PROBE READY        ╔══╗ Аая ☺☻♥ " + std::string(47, ' '));
    std::string bars;
    for (int i = 0; i < 32; ++i) bars += "█";
    EXPECT_EQ(l[28], "colours:  " + bars + std::string(38, ' '));
    EXPECT_EQ(l[52], "--- frame 3: mode 16 (mode 3, page 0)");
    EXPECT_EQ(l[56], "key 0x2267" + std::string(70, ' '));
    EXPECT_EQ(l[77], "typed: g" + std::string(72, ' '));
    EXPECT_EQ(l[78], "--- frame 4: key \"q\" (mode 16, page 0)");
    EXPECT_EQ(l[79], "GRAPHICS" + std::string(72, ' '));
    EXPECT_EQ(l[130], "--- frame 6: end (mode 3, page 0)");
    EXPECT_EQ(l[131], std::string(80, ' '));  // the handler's text mode is blank
}

TEST_F(KeyScript, WaitCountsKeyboardTests) {
    ProbeRun r = run("\"c\" wait 5 \"z\" \"c\" \"z\" \"w\" wait 50 \"z\" \"q\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "key 0x2E63\ntested 5\nkey 0x2C7A\n"   // five tests saw nothing
              "key 0x2E63\ntested 0\nkey 0x2C7A\n"   // type-ahead: 'z' already waits
              "key 0x1177\navailable\nkey 0x2C7A\n"  // a wait for a key skips the wait
              "key 0x1071\n");
}

TEST_F(KeyScript, WaitTextWaitsUntilTheTextIsShown) {
    ProbeRun r = run("\"c\" wait-text \"no key after\" \"q\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "key 0x2E63\nno key after 1000 tests\nkey 0x1071\n");
    r = run("wait-text \"PROBE READY\" \"q\"");  // already there
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(KeyScript, WaitingForTextThatNeverComesEndsWithStatus3) {
    ProbeRun r = run("\"a\" wait-text \"NEVER\" \"q\"");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "key 0x1E61\n");
    EXPECT_EQ(r.err, "probe: handler ran\n");
    auto f = frames();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back().substr(f.back().find(':')), ": end (mode 3, page 0)");
}

TEST_F(KeyScript, ScriptThatRunsOutEndsWithStatus3) {
    ProbeRun r = run("\"ab\"");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "key 0x1E61\nkey 0x3062\n");
    EXPECT_EQ(r.err, "probe: handler ran\n");
}

TEST_F(KeyScript, SnapshotsShowTheScreenWhenTheScriptGetsThere) {
    ProbeRun r = run("snap text.png \"g\" snap graphics.png \"d\" snap \"after cd.png\" \"q\"");
    ASSERT_EQ(r.status, 0) << r.err;
    IndexedPng text = ReadIndexedPng(dir + "/text.png");
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.width, 640u);
    EXPECT_EQ(text.height, 350u);
    EXPECT_EQ(text.rgb(0, 0), 0x0000AAu);         // " PROBE READY" on blue
    EXPECT_EQ(text.rgb(115, 14 + 7), 0x00AA00u);  // colour bar 2 in row 1
    EXPECT_EQ(text.rgb(85, 28), 0xAA5500u);       // attribute E1h while blink is on: background 6
    IndexedPng gfx = ReadIndexedPng(dir + "/graphics.png");
    ASSERT_TRUE(gfx.ok);
    EXPECT_EQ(gfx.rgb(0, 0), 0x000000u);
    EXPECT_EQ(gfx.rgb(300, 30), 0x0000AAu);  // band of colour 1
    EXPECT_EQ(gfx.rgb(80, 150), 0xFFFFFFu);  // the bit pattern in byte column 10
    EXPECT_EQ(gfx.rgb(81, 150), 0xAA5500u);  // band of colour 6
    EXPECT_EQ(gfx.rgb(160, 50), 0xFF55FFu);  // colour 2 XOR 15
    // The probe changed into "sub" before the last snap: relative names
    // stay relative to the directory the machine started in.
    struct stat st;
    EXPECT_EQ(stat((dir + "/after cd.png").c_str(), &st), 0);
    EXPECT_NE(stat((dir + "/sub/after cd.png").c_str(), &st), 0);
}

TEST_F(KeyScript, TicksRunOnTheProgramThread) {
    ProbeRun r = run("\"T\" tick 7 \"T\" \"q\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "key 0x1454\nticks 0\nkey 0x1454\nticks 7\nkey 0x1071\n");
}

TEST_F(KeyScript, FaultsEndWithStatus70AfterTheHandlers) {
    ProbeRun r = run("\"x\"");
    EXPECT_EQ(r.status, 70);
    EXPECT_EQ(r.err, "probe: handler ran\ninternal fault: exception: probe exception\n");
    r = run("\"s\"");
    EXPECT_EQ(r.status, 70);
    EXPECT_EQ(r.err, "probe: handler ran\ninternal fault: signal SIGSEGV (invalid memory access)\n");
    auto f = frames();
    EXPECT_EQ(f.back().substr(f.back().find(':')), ": end (mode 3, page 0)");
}

TEST_F(KeyScript, MachineThatCannotStartGivesStatus1) {
    ProbeRun r = RunProbe(dir, {"--keys", "missing.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Probe: missing.txt: cannot read the key script\n");
    r = run("Enter Bogus");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Probe: keys.txt:1: unknown key or command 'Bogus'\n");
    r = RunProbe(dir, {"--scale", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--scale"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Headless, the keys can only come from a script.
    r = RunProbe(dir, {"--video", "headless"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Probe: --video headless needs a key script (--keys FILE)\n"
              "Run " PROBE_PATH " --help for the options.\n");
    EXPECT_EQ(r.out, "");
    // No display (a name without "=" removes the variable): the window front
    // end says so and names the ways to run without one, and nothing else
    // is printed (no word of SDL's drivers or of the libraries under them).
    r = FinishProbe(dir, StartProbe(dir, {"--video", "window"},
                                    {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_match(r.err, std::regex("Probe: cannot open a window: [^\n]*\n"
                                                   "Without a display, run it with --video headless and a key "
                                                   "script \\(--keys FILE\\),\n"
                                                   "or watch \\./run demo\\.\n")))
        << r.err;
}

}  // namespace
