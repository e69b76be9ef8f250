// Mapsmith run whole: headless, with key scripts, in temporary directories;
// the files it leaves, its exit status and its screen log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "pc/new_file.h"
#include "tests/generator/e2e_support.h"
#include "tests/pc/png_read.h"
#include "tests/support/tmpfs.h"

namespace {

using namespace e2e;

const std::string Mapsmith = MAPSMITH_BIN;

// Pick the listed directory, then give the map's name.
std::string Named(const std::string& name) { return "Space \"" + name + "\" Enter\n"; }
// Enter at the five parameter prompts, yes to the confirmation, a key for
// the success window.
const std::string Defaults = "Enter Enter Enter Enter Enter\n";
const std::string ConfirmAndClose = "Enter\nEnter\n";

float SingleAt(const Bytes& b, size_t offset) {
    float f = 0;
    if (offset + 4 <= b.size()) std::memcpy(&f, b.data() + offset, 4);
    return f;
}

// The text inside the input box on a row of a frame: between the box's
// left and right edges, blanks trimmed.
std::string BoxText(const Frame& f, size_t row) {
    if (row >= f.rows.size()) return "<no row>";
    const std::string& r = f.rows[row];
    const std::string edge = "\u2502";  // the single vertical line
    size_t l = r.find(edge);
    if (l == std::string::npos) return "<no box>";
    l += edge.size();
    size_t e = r.find(edge, l);
    std::string t = r.substr(l, e == std::string::npos ? std::string::npos : e - l);
    size_t a = t.find_first_not_of(' '), z = t.find_last_not_of(' ');
    return a == std::string::npos ? "" : t.substr(a, z - a + 1);
}

class MapsmithRun : public ::testing::Test {
protected:
    void SetUp() override {
        maps = tmp / "maps";
        ASSERT_TRUE(std::filesystem::create_directory(maps));
    }
    RunResult RunIn(const std::string& dir, const std::string& script) {
        RunResult r = e2e::Run(Mapsmith, dir, script, tmp.path());
        EXPECT_FALSE(r.frames.empty()) << "no screen log; stderr: " << r.stderrText;
        // Nothing on standard error: no fault, no block left on the heap.
        EXPECT_EQ(r.stderrText, "");
        if (!r.frames.empty()) {
            EXPECT_EQ(r.frames.back().reason, "end");
            EXPECT_EQ(r.frames.back().mode, 3) << "the program ends in text mode";
        }
        return r;
    }
    RunResult RunInMaps(const std::string& script) { return RunIn(maps, script); }

    TempDir tmp;
    std::string maps;
};

TEST_F(MapsmithRun, DefaultsGiveTheStandardMap) {
    RunResult r = RunInMaps(Named("net") + Defaults + ConfirmAndClose);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(Names(maps), std::vector<std::string>{"net.map"});
    Bytes b = ReadBytes(maps + "/net.map");
    ASSERT_EQ(b.size(), 16404u);
    EXPECT_EQ(SingleAt(b, 0), 64.0f);
    EXPECT_EQ(SingleAt(b, 4), 10.0f);
    EXPECT_EQ(SingleAt(b, 8), 0.1f);
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 16), (Bytes{0x17, 0xB7, 0xD1, 0x38}));
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 0, 0, 0}));
    for (size_t k = 0; k < 4096; ++k) {
        float w = SingleAt(b, 16 + 4 * k);
        ASSERT_TRUE(w >= -0.01f && w <= 0.01f) << "weight " << k + 1 << " = " << w;
    }
    // The confirmation window (after the fifth parameter), then success.
    const Frame* confirm = After(r.frames, "key Enter", 6);
    ASSERT_NE(confirm, nullptr);
    for (const char* line : {"Size =  64", "Time = 10", "Characteristic = 0.100", "Low =-0.010", "High = 0.010",
                             " Is this correct ? [Y] "})
        EXPECT_TRUE(confirm->Has(line)) << line;
    const Frame* success = After(r.frames, "key Enter", 7);
    ASSERT_NE(success, nullptr);
    EXPECT_TRUE(success->Has("Neural net \".../maps/net.map\""));
    EXPECT_TRUE(success->Has(" is successfully created"));
    EXPECT_TRUE(success->Has(" for driver VESK.DRV. "));
    EXPECT_TRUE(success->Has("Press any key."));
}

TEST_F(MapsmithRun, FullRangeStartsWithTwoToMinus31) {
    RunResult r = RunInMaps(Named("full") + "Enter Enter Enter \"-1\" Enter \"1\" Enter\n" + ConfirmAndClose);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    Bytes b = ReadBytes(maps + "/full.map");
    ASSERT_EQ(b.size(), 16404u);
    EXPECT_EQ(Bytes(b.begin() + 16, b.begin() + 20), (Bytes{0x00, 0x00, 0x00, 0x30}));
}

TEST_F(MapsmithRun, SameAnswersWriteIdenticalFiles) {
    const std::string script = Named("same") + "\"8\" Enter \"3\" Enter \"0.25\" Enter \"-0.5\" Enter \"0.5\" Enter\n" +
                               ConfirmAndClose;
    ASSERT_TRUE(std::filesystem::create_directory(tmp / "other"));
    RunResult first = RunInMaps(script);
    RunResult second = RunIn(tmp / "other", script);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    Bytes a = ReadBytes(maps + "/same.map"), b = ReadBytes(tmp / "other/same.map");
    ASSERT_EQ(a.size(), 16u + 4 * 64 + 4);
    EXPECT_EQ(a, b);
}

TEST_F(MapsmithRun, RefusedEntriesAreAskedAgainWithTheirText) {
    // Each entry, then the prompt and field that the screen shows after its
    // Enter was handled.
    struct Step {
        const char* typed;  // "" for Enter alone
        const char* prompt;
        const char* field;
    } steps[] = {
        {"edge", "Size of the NET :", "64"},
        {"1", "Size of the NET :", "1"},
        {"65", "Size of the NET :", "65"},
        {"abc", "Size of the NET :", "abc"},
        {"2.5", "Size of the NET :", "2.5"},
        {"2", "Response Time :", "10"},  // the smallest size passes
        {"0", "Response Time :", "0"},
        {"11", "Response Time :", "11"},
        {"1", "Characteristics :", "0.1"},
        {"0", "Characteristics :", "0"},
        {"-1", "Characteristics :", "-1"},
        {"1e-39", "Characteristics :", "1e-39"},  // a header would not hold it
        {"1e39", "Characteristics :", "1e39"},    // beyond the singles
        {"0.0001", "Low Synaps Bound :", "-0.01"},
        {"1", "Low Synaps Bound :", "1"},
        {"-1", "High Synaps Bound :", "0.01"},
        {"-1", "High Synaps Bound :", "-1"},  // equal to Low
        {"1.5", "High Synaps Bound :", "1.5"},
    };
    std::string script = "Space\n";
    for (const auto& s : steps) script += std::string("\"") + s.typed + "\" Enter\n";
    script += "\"1\" Enter\n" + ConfirmAndClose;
    RunResult r = RunInMaps(script);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    int n = 0;
    for (const auto& s : steps) {
        const Frame* f = After(r.frames, "key Enter", ++n);
        ASSERT_NE(f, nullptr) << "after " << s.typed;
        EXPECT_EQ(BoxText(*f, 11), s.prompt) << "after entry " << n << " \"" << s.typed << '"';
        EXPECT_EQ(BoxText(*f, 12), s.field) << "after entry " << n << " \"" << s.typed << '"';
    }
    const Frame* confirm = After(r.frames, "key Enter", ++n);
    ASSERT_NE(confirm, nullptr);
    for (const char* line : {"Size =   2", "Time =  1", "Characteristic = 0.000", "Low =-1.000", "High = 1.000"})
        EXPECT_TRUE(confirm->Has(line)) << line;
    Bytes b = ReadBytes(maps + "/edge.map");
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(SingleAt(b, 0), 2.0f);
    EXPECT_EQ(SingleAt(b, 4), 1.0f);
    EXPECT_EQ(SingleAt(b, 8), 0.0001f);
    EXPECT_EQ(SingleAt(b, 12), 0.0001f);
    EXPECT_EQ(Bytes(b.begin() + 16, b.begin() + 20), (Bytes{0x00, 0x00, 0x00, 0x30}));  // Low -1, High 1
}

TEST_F(MapsmithRun, HighOpensWithTheLowEntryAboveTheDefault) {
    RunResult r =
        RunInMaps(Named("half") + "\"64\" Enter Enter Enter \"0.5\" Enter \"0.75\" Enter\n" + ConfirmAndClose);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    const Frame* high = After(r.frames, "key Enter", 5);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(BoxText(*high, 11), "High Synaps Bound :");
    EXPECT_EQ(BoxText(*high, 12), "0.5");
    Bytes b = ReadBytes(maps + "/half.map");
    ASSERT_EQ(b.size(), 16404u);
    for (size_t k = 0; k < 4096; ++k) {
        float w = SingleAt(b, 16 + 4 * k);
        ASSERT_TRUE(w >= 0.5f && w <= 0.75f) << "weight " << k + 1 << " = " << w;
    }
}

TEST_F(MapsmithRun, NoToTheConfirmationStartsAgainFromTheDefaults) {
    RunResult r =
        RunInMaps(Named("again") + "\"8\" Enter \"3\" Enter Enter Enter Enter \"n\"\n" + Defaults + ConfirmAndClose);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    // The "n" key is the only one of its kind: the screen after it.
    const Frame* restart = nullptr;
    for (size_t i = 0; i + 1 < r.frames.size(); ++i)
        if (r.frames[i].reason == "key \"n\"") restart = &r.frames[i + 1];
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(BoxText(*restart, 11), "Size of the NET :");
    EXPECT_EQ(BoxText(*restart, 12), "64");
    EXPECT_EQ(ReadBytes(maps + "/again.map").size(), 16404u);
}

TEST_F(MapsmithRun, ExtensionIsAddedOnlyWithoutADot) {
    RunResult r = RunInMaps(Named("net.dat") + Defaults + ConfirmAndClose);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(Names(maps), std::vector<std::string>{"net.dat"});
    EXPECT_EQ(ReadBytes(maps + "/net.dat").size(), 16404u);
    EXPECT_TRUE(AnyFrameHas(r, "Neural net \".../maps/net.dat\""));
}

TEST_F(MapsmithRun, AnEmptyNameMakesNoHiddenFile) {
    // Enter alone gives ".map": a hidden name no chooser would list.
    RunResult r = RunInMaps("Space Enter Enter\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(AnyFrameHas(r, "Can't create file \".../maps/.map\"."));
    EXPECT_TRUE(Names(maps).empty());
    EXPECT_FALSE(AnyFrameHas(r, "Size of the NET :"));
}

TEST_F(MapsmithRun, AnExistingFileIsKeptUnlessTheMapIsMade) {
    const Bytes old = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* what;
        std::string script;
    } cases[] = {
        {"no to the overwrite question", Named("old") + "\"n\"\n"},
        {"Esc at the first parameter", Named("old") + "\"y\" Esc\n"},
        {"Esc at the last parameter", Named("old") + "Enter Enter Enter Enter Enter Esc\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(maps + "/old.map", old);
        RunResult r = RunInMaps(c.script);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(ReadBytes(maps + "/old.map"), old) << c.what;
        EXPECT_EQ(Names(maps), std::vector<std::string>{"old.map"}) << c.what;
        const Frame* ask = After(r.frames, "key Enter", 1);
        ASSERT_NE(ask, nullptr) << c.what;
        EXPECT_TRUE(ask->Has(" File \".../maps/old.map\"")) << c.what;
        EXPECT_TRUE(ask->Has(" already exists.")) << c.what;
        EXPECT_TRUE(ask->Has(" Overwrite? [Y] ")) << c.what;
    }
    // Yes, and the map made: the file is replaced.
    RunResult r = RunInMaps(Named("old") + "\"y\"\n" + Defaults + ConfirmAndClose);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(maps + "/old.map").size(), 16404u);
}

TEST_F(MapsmithRun, GivingUpBeforeTheParametersEndsQuietly) {
    struct Case {
        const char* what;
        const char* script;
    } cases[] = {
        {"no directory chosen", "Esc \"n\"\n"},
        {"Esc at the name", "Space Esc\n"},
    };
    for (const auto& c : cases) {
        RunResult r = RunInMaps(c.script);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_TRUE(Names(maps).empty()) << c.what;
        EXPECT_FALSE(AnyFrameHas(r, "Size of the NET :")) << c.what;
    }
}

TEST_F(MapsmithRun, EscInTheParametersLeavesNoNewFile) {
    RunResult r = RunInMaps(Named("fresh") + "Enter Enter Esc\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Names(maps).empty()) << "the trial creation was not erased";
}

// Makes dir read-only for the runs given prefix: as root (who writes
// everywhere) by a read-only bind mount in a mount namespace of the run's
// own, else by its mode. False when neither can be had.
bool ReadOnly(const std::string& dir, std::vector<std::string>& prefix) {
    if (geteuid() != 0) return chmod(dir.c_str(), 0555) == 0;
    prefix = {"unshare",
              "-m",
              "sh",
              "-c",
              "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && cd \"$0\" && exec \"$@\"",
              dir};
    std::string cmd;
    for (const auto& a : prefix) cmd += "'" + a + "' ";
    return std::system((cmd + "true >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(MapsmithRun, AFileThatCannotBeCreatedIsReported) {
    std::vector<std::string> prefix;
    if (!ReadOnly(maps, prefix)) GTEST_SKIP() << "no read-only directory can be had here (needs unshare and mount)";
    RunResult r = e2e::Run(Mapsmith, maps, Named("net") + "Enter\n", tmp.path(), prefix);
    chmod(maps.c_str(), 0755);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    EXPECT_TRUE(AnyFrameHas(r, "Can't create file \".../maps/net.map\".")) << "no message";
    EXPECT_TRUE(Names(maps).empty());
    // After the message nothing more is asked.
    EXPECT_FALSE(AnyFrameHas(r, "Size of the NET :"));
}

TEST_F(MapsmithRun, ANameThatIsThereButCannotBeWrittenIsRefusedBeforeTheParameters) {
    // A valid map that cannot be written, and a directory of the map's
    // name: both are refused at once, as a file that cannot be created.
    RunResult made = RunInMaps(Named("kept") + "\"2\" Enter Enter Enter Enter Enter\n" + ConfirmAndClose);
    ASSERT_EQ(made.status, 0);
    const Bytes old = ReadBytes(maps + "/kept.map");
    ASSERT_EQ(old.size(), 36u);
    ASSERT_TRUE(std::filesystem::create_directory(maps + "/dir.map"));
    ASSERT_EQ(chmod((maps + "/kept.map").c_str(), 0444), 0);
    std::vector<std::string> prefix;
    if (!ReadOnly(maps, prefix)) GTEST_SKIP() << "no read-only directory can be had here (needs unshare and mount)";
    for (const char* name : {"kept", "dir"}) {
        RunResult r = e2e::Run(Mapsmith, maps,
                               Named(name) +
                                   "\"y\" \"3\" Enter Enter Enter Enter Enter Enter\n"
                                   "Enter Enter Enter\n",
                               tmp.path(), prefix);
        EXPECT_EQ(r.status, 0) << name << ": " << r.stderrText;
        EXPECT_TRUE(AnyFrameHas(r, std::string("Can't create file \".../maps/") + name + ".map\".")) << name;
        EXPECT_FALSE(AnyFrameHas(r, " Overwrite? [Y] ")) << name;
        EXPECT_FALSE(AnyFrameHas(r, "Size of the NET :")) << name << ": nothing more is asked";
    }
    chmod(maps.c_str(), 0755);
    EXPECT_EQ(ReadBytes(maps + "/kept.map"), old);
    EXPECT_EQ(Names(maps), (std::vector<std::string>{"dir.map", "kept.map"}));
}

TEST_F(MapsmithRun, AFailedSaveShowsItsOwnMessageAndNoCheck) {
    // A disk too full for the map: a full tmpfs as root, else a directory
    // without write permission around a map that may be written.
    const std::string dir = tmp / "full";
    std::string script = Named("net") + Defaults + ConfirmAndClose + "Enter Enter\n";
    std::unique_ptr<testsupport::Tmpfs> fs;
    if (geteuid() == 0) {
        fs = std::make_unique<testsupport::Tmpfs>(dir, "size=8k");
        if (!fs->Mounted()) GTEST_SKIP() << fs->Why();
        ASSERT_TRUE(fs->Fill("filler"));
    } else {
        ASSERT_TRUE(std::filesystem::create_directory(dir));
        WriteBytes(dir + "/net.map", {1, 2, 3});
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        script = Named("net") + "\"y\"\n" + Defaults + ConfirmAndClose + "Enter Enter\n";
    }
    RunResult r = e2e::Run(Mapsmith, dir, script, tmp.path());
    chmod(dir.c_str(), 0755);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << "ends by itself: " << r.status << " " << r.stderrText;
    EXPECT_TRUE(AnyFrameHas(r, " Can't save the map: ")) << "the save's own message";
    EXPECT_FALSE(AnyFrameHas(r, " Incorrect map. ")) << "no check of a file that was not written";
    EXPECT_FALSE(AnyFrameHas(r, "is successfully created"));
    if (fs) EXPECT_EQ(Names(dir), std::vector<std::string>{"filler"});
    else EXPECT_EQ(ReadBytes(dir + "/net.map"), (Bytes{1, 2, 3}));
}

TEST_F(MapsmithRun, ASaveNeverWritesThroughALinkPlantedAtItsNames) {
    const std::string victim = tmp / "victim.txt";
    WriteText(victim, "precious");
    WriteBytes(maps + "/old.map", {1, 2, 3});
    struct Case {
        const char* what;
        std::string base, script;
    } cases[] = {
        {"a new map", "net.map", Named("net") + Defaults + ConfirmAndClose},
        {"an old map overwritten", "old.map", Named("old") + "\"y\"\n" + Defaults + ConfirmAndClose},
    };
    const int planted = pc::dos::TempNames - 1;  // every name but the last
    int runs = 0;
    for (const auto& c : cases) {
        const std::string& base = c.base;
        RunResult r = e2e::Run(Mapsmith, maps, c.script, tmp.path(), PlantLinks(base, victim, planted));
        ++runs;
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.stderrText;
        EXPECT_TRUE(AnyFrameHas(r, "is successfully created")) << c.what;
        EXPECT_EQ(ReadBytes(maps + "/" + base).size(), 16404u) << c.what;
        EXPECT_EQ(LinksTo(maps, victim), (planted + 1) * runs) << c.what << ": the links are left where they are";
        EXPECT_EQ(ReadBytes(victim), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'})) << c.what;
    }
}

TEST_F(MapsmithRun, AnOldMapThatIsALinkIsReplacedAtItsTarget) {
    ASSERT_TRUE(std::filesystem::create_directory(tmp / "real"));
    WriteBytes(tmp / "real/real.map", {1, 2, 3});
    ASSERT_EQ(symlink("../real/real.map", (maps + "/link.map").c_str()), 0);
    RunResult r = RunInMaps(Named("link") + "\"y\" \"2\" Enter Enter Enter Enter Enter\n" + ConfirmAndClose);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(AnyFrameHas(r, " Overwrite? [Y] "));
    EXPECT_TRUE(AnyFrameHas(r, "is successfully created"));
    EXPECT_EQ(std::filesystem::read_symlink(maps + "/link.map"), "../real/real.map");
    EXPECT_EQ(ReadBytes(tmp / "real/real.map").size(), 36u);
    EXPECT_EQ(Names(maps), std::vector<std::string>{"link.map"});
    EXPECT_EQ(Names(tmp / "real"), std::vector<std::string>{"real.map"});
}

TEST_F(MapsmithRun, ALongDirectoryIsShownShortened) {
    const std::string deep = maps + "/neural/nets/project1";
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    RunResult r = RunIn(deep, Named("xor") + Defaults + ConfirmAndClose);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(ReadBytes(deep + "/xor.map").size(), 16404u);
    // The name box's title holds the directory, cut to fit the box.
    const Frame* naming = After(r.frames, "key Space", 1);
    ASSERT_NE(naming, nullptr);
    EXPECT_TRUE(naming->Has(" =.../maps/neural/nets/project1/= "));
    EXPECT_TRUE(AnyFrameHas(r, " =.../nets/project1/xor.map= "));  // the parameter box
    EXPECT_TRUE(AnyFrameHas(r, "Neural net \".../nets/project1/xor.map\""));
}

TEST_F(MapsmithRun, ALongNameIsShownByItsLast24Characters) {
    RunResult r = RunInMaps(Named("a_map_name_longer_than_24_chars") + Defaults + ConfirmAndClose);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(ReadBytes(maps + "/a_map_name_longer_than_24_chars.map").size(), 16404u);
    EXPECT_TRUE(AnyFrameHas(r, "Neural net \"...longer_than_24_chars.map\""));
}

}  // namespace

namespace {

#ifdef TEACHER_BIN
const std::string Teacher = TEACHER_BIN;

// A map made by Mapsmith is loaded, trained a little and saved by Teacher.
TEST_F(MapsmithRun, TeacherTrainsAMapMadeByMapsmith) {
    RunResult made = RunInMaps(Named("small") + "\"4\" Enter \"3\" Enter Enter Enter Enter\n" + ConfirmAndClose);
    ASSERT_EQ(made.status, 0) << made.stderrText;
    const Bytes before = ReadBytes(maps + "/small.map");
    ASSERT_EQ(before.size(), 16u + 4 * 16 + 4);

    // Two fields of one entry each, and one page of two examples per class.
    WriteText(maps + "/task.ptn", "Red\nBlue\n\nx 1 first\nx 1 second\n");
    WriteText(maps + "/book.pbl", "2 2\n0.9 0.1\nR\n0.8 0.2\nR\n0.1 0.9\nL\n0.2 0.8\nL\n");
    // The one file listed in each chooser is highlighted: Enter takes it.
    // Then training for a while, and Esc, which saves the map.
    RunResult trained = e2e::Run(Teacher, maps, "Enter Enter Enter wait 200 Esc\n", tmp.path());
    EXPECT_EQ(trained.status, 0) << trained.stderrText;
    bool finished = false;
    for (const auto& f : trained.frames) finished = finished || f.Has("F i n i s h !");
    EXPECT_TRUE(finished) << "training did not end";

    const Bytes after = ReadBytes(maps + "/small.map");
    ASSERT_EQ(after.size(), before.size()) << "not rewritten in the single encoding";
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 16), Bytes(before.begin(), before.begin() + 16))
        << "the header changed";
    EXPECT_NE(Bytes(after.begin() + 16, after.end() - 4), Bytes(before.begin() + 16, before.end() - 4))
        << "the weights were not trained";
    int32_t count = 0;
    std::memcpy(&count, after.data() + after.size() - 4, 4);
    EXPECT_GT(count, 0);
}
#endif

}  // namespace

namespace {

// The cursor of the name field blinks on the timer tick, which a key script
// drives with `tick`: on for three ticks, off for three, drawn on pixel lines
// 12 and 13 of its cell in the field's foreground colour.
TEST_F(MapsmithRun, TheCursorBlinksOnTheScriptsTicks) {
    std::string script = "Space\nwait-text \"Enter Map name\"\n";
    const int ticksBefore[] = {0, 1, 3, 4, 6, 7};
    int done = 0;
    for (int n : ticksBefore) {
        if (n > done) script += "tick " + std::to_string(n - done) + "\n";
        done = n;
        script += "snap \"" + (tmp / ("cursor" + std::to_string(n) + ".png")) + "\"\n";
    }
    script += "Esc\n";
    RunResult r = RunInMaps(script);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(Names(maps), std::vector<std::string>{}) << "Esc in the name box makes no map";

    // The empty field starts at row 12, column 23, attribute 1E: the bar
    // is yellow, the cell's background blue.
    const unsigned x0 = 23 * 8, y0 = 12 * 14;
    const uint32_t yellow = 0xFFFF55, blue = 0x0000AA;
    for (int n : ticksBefore) {
        const bool on = (n >= 1 && n <= 3) || n == 7;
        IndexedPng png = ReadIndexedPng(tmp / ("cursor" + std::to_string(n) + ".png"));
        ASSERT_TRUE(png.ok) << n;
        for (unsigned y = y0 + 12; y <= y0 + 13; ++y)
            for (unsigned x = x0; x < x0 + 8; ++x)
                ASSERT_EQ(png.rgb(x, y), on ? yellow : blue) << "after " << n << " ticks, pixel " << x << "," << y;
        // The lines above the bar are never touched.
        EXPECT_EQ(png.rgb(x0, y0 + 11), blue) << n;
    }
}

}  // namespace
