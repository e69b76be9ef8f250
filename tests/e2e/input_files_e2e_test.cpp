// Both programs run whole, headless, on the files a user may have about:
// FIFOs and devices beside the real files, names in UTF-8 that the code
// page 866 screen has to show, names that are no UTF-8 at all, and names
// too long for the chooser's column.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/generator/e2e_support.h"

namespace {

using namespace e2e;

// A run that should end by itself at once: a hang (a blocking open, a read
// that never ends) is killed at this limit and shows as status -1.
constexpr int QuickRun = 3;

// Pick the listed directory, then give the map's name.
std::string Named(const std::string& name) { return "Space \"" + name + "\" Enter\n"; }

class InputFiles : public ::testing::Test {
protected:
    // The bundled example under names of its own in dir.
    void Example(const std::string& dir, const std::string& map, const std::string& ptn, const std::string& pbl) {
        const std::string from = std::string(EXAMPLES_DIR) + "/separable.";
        WriteBytes(dir + "/" + map, ReadBytes(from + "map"));
        WriteBytes(dir + "/" + ptn, ReadBytes(from + "ptn"));
        WriteBytes(dir + "/" + pbl, ReadBytes(from + "pbl"));
    }
    static void Fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }
    static void Link(const std::string& target, const std::string& path) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    }
    RunResult Teacher(const std::string& cwd, const std::string& script) {
        return e2e::Run(TEACHER_BIN, cwd, script, scratch.path(), {}, QuickRun);
    }
    RunResult Mapsmith(const std::string& cwd, const std::string& script) {
        return e2e::Run(MAPSMITH_BIN, cwd, script, scratch.path(), {}, QuickRun);
    }
    static void ExpectEndInTextMode(const RunResult& r) {
        ASSERT_FALSE(r.frames.empty()) << r.stderrText;
        EXPECT_EQ(r.frames.back().reason, "end");
        EXPECT_EQ(r.frames.back().mode, 3);
    }

    TempDir work, scratch;
};

// Each chooser would highlight a FIFO or a link to /dev/zero first (their
// names sort before the example's); none of them is listed, so Enter picks
// the real files and training starts.
TEST_F(InputFiles, FifosAndDevicesAreNeitherListedNorOpened) {
    Example(work.path(), "separable.map", "separable.ptn", "separable.pbl");
    for (const char* ext : {"map", "ptn", "pbl"}) {
        Fifo(work / (std::string("a.") + ext));
        Link("/dev/zero", work / (std::string("b.") + ext));
        Link("a." + std::string(ext), work / (std::string("c.") + ext));  // a link to the FIFO
    }
    const Bytes before = ReadBytes(work / "separable.map");
    RunResult r = Teacher(work.path(), "Enter Enter Enter\nwait-text \"Count\"\nEsc\n");
    EXPECT_EQ(r.status, 0) << "the run did not end by itself: " << r.stderrText;
    for (int n = 1; n <= 3; ++n) {
        const Frame* chooser = Nth(r, "key Enter", n);
        ASSERT_NE(chooser, nullptr) << n;
        EXPECT_TRUE(chooser->Has(" separab~.")) << "chooser " << n << " lists the example";
        for (const char* name : {"a.", "b.", "c."})
            for (const char* ext : {"map", "ptn", "pbl"})
                EXPECT_FALSE(chooser->Has(std::string(" ") + name + ext))
                    << "chooser " << n << " lists " << name << ext;
    }
    EXPECT_TRUE(AnyFrameHas(r, " Count = ")) << "training started";
    EXPECT_NE(ReadBytes(work / "separable.map"), before) << "Esc saved the trained map";
    ExpectEndInTextMode(r);
}

TEST_F(InputFiles, MapsmithRefusesAFifoOrADeviceAsTheMapAtOnce) {
    Fifo(work / "pipe.map");
    Link("/dev/zero", work / "zero.map");
    for (const char* name : {"pipe", "zero"}) {
        SCOPED_TRACE(name);
        RunResult r = Mapsmith(work.path(), Named(name) + "Enter\n");
        EXPECT_EQ(r.status, 0) << "the run did not end by itself: " << r.stderrText;
        const Frame* refused = After(r.frames, "key Enter", 1);
        ASSERT_NE(refused, nullptr);
        EXPECT_TRUE(refused->Has("Can't create file \"") && refused->Has(std::string(name) + ".map\"."))
            << "no refusal";
        EXPECT_FALSE(AnyFrameHas(r, "Overwrite?"));
        ExpectEndInTextMode(r);
    }
    struct stat st;
    ASSERT_EQ(lstat((work / "pipe.map").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
    EXPECT_EQ(std::filesystem::read_symlink(work / "zero.map"), "/dev/zero");
}

// A book with no page to train on says so before the program ends: an
// empty file, and one that opens but cannot be read (/proc/self/mem is a
// regular file whose first bytes give a read error).
TEST_F(InputFiles, AnEmptyOrUnreadableBookAtStartUpIsReported) {
    for (const char* book : {"empty", "unreadable"}) {
        SCOPED_TRACE(book);
        TempDir dir;
        Example(dir.path(), "separable.map", "separable.ptn", "other.txt");
        if (std::string(book) == "empty") WriteText(dir / "book.pbl", "");
        else Link("/proc/self/mem", dir / "book.pbl");
        RunResult r = Teacher(dir.path(), "Enter Enter Enter\nEnter\n");
        EXPECT_EQ(r.status, 0) << r.stderrText;
        const Frame* message = Nth(r, "key Enter", 4);
        ASSERT_NE(message, nullptr) << "the program ended without a word";
        EXPECT_TRUE(message->Has(" Incorrect pbl-file. ")) << message->rows[9];
        EXPECT_FALSE(AnyFrameHas(r, " Count = ")) << "no training without a book";
        ExpectEndInTextMode(r);
    }
}

// UTF-8 names show converted to code page 866 (the screen log gives the
// screen back in UTF-8, so a well-shown name reads as itself); a name that
// is no UTF-8 shows with "?" and is still opened by its real bytes; a long
// name keeps its extension.
TEST_F(InputFiles, TeacherShowsAndOpensNamesAsTheFileSystemHasThem) {
    const std::string odd = "\xFF\xFE.map";  // no UTF-8
    Example(work.path(), "separable.map", "задача.ptn", "книга.pbl");
    WriteBytes(work / "тест.map", ReadBytes(work / "separable.map"));
    WriteBytes(work / odd, ReadBytes(work / "separable.map"));
    const Bytes example = ReadBytes(work / "separable.map");
    struct Case {
        const char* keys;    // in the map chooser
        std::string chosen;  // the map that gets trained
    } cases[] = {{"Down", "тест.map"}, {"End", odd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        RunResult r = Teacher(work.path(), std::string(c.keys) + " Enter Enter Enter\nwait-text \"Count\"\nEsc\n");
        EXPECT_EQ(r.status, 0) << r.stderrText;
        const Frame* maps = Nth(r, "key Enter", 1);
        ASSERT_NE(maps, nullptr);
        EXPECT_TRUE(maps->Has(" separab~.map ")) << "the long name keeps its extension";
        EXPECT_TRUE(maps->Has(" тест.map ")) << "a UTF-8 name shown in code page 866";
        EXPECT_TRUE(maps->Has(" ??.map ")) << "bytes that are no UTF-8 shown as ?";
        const Frame* ptn = Nth(r, "key Enter", 2);
        ASSERT_NE(ptn, nullptr);
        EXPECT_TRUE(ptn->Has(" задача.ptn "));
        const Frame* pbl = Nth(r, "key Enter", 3);
        ASSERT_NE(pbl, nullptr);
        EXPECT_TRUE(pbl->Has(" книга.pbl "));
        EXPECT_TRUE(AnyFrameHas(r, " Count = ")) << "training started";
        EXPECT_NE(ReadBytes(work / c.chosen), example) << "the chosen map was trained and saved";
        EXPECT_EQ(ReadBytes(work / "separable.map"), example);
        WriteBytes(work / c.chosen, example);
        ExpectEndInTextMode(r);
    }
}

// A name typed in code page 866 makes a UTF-8 file, in a directory whose
// UTF-8 name shows converted in the windows.
TEST_F(InputFiles, MapsmithCreatesTypedNamesInUtf8) {
    const std::string dir = work / "карты";
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    RunResult r = Mapsmith(dir, Named("тест") + "Enter Enter Enter Enter Enter\nEnter\nEnter\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"тест.map"});
    EXPECT_EQ(ReadBytes(dir + "/тест.map").size(), 16404u);
    EXPECT_TRUE(AnyFrameHas(r, "Neural net \".../карты/тест.map\""));
    EXPECT_TRUE(AnyFrameHas(r, "/карты/="));  // the title of the name's input box
    ExpectEndInTextMode(r);
}

}  // namespace
