// A save called off where it stands (a second close of the window during
// the save): the answer says whether the file being saved was replaced by
// its new file, the new files of the run leave no name behind, and none
// gets a name or replaces a file from then on. A call-off holds for the
// rest of the process, so each case runs in a process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "pc/machine_state.h"
#include "pc/new_file.h"
#include "tests/support/files.h"

namespace {

using namespace pc::dos;
using testsupport::Bytes;

enum class When {
    OutsideASave,           // no save in progress: nothing is called off
    BeforeTheRename,        // the new file is written, not yet in its place
    AfterTheRename,         // the new file has replaced the map
    AfterTheCopyOnly,       // a copy of the old map was put beside it, the map not yet replaced
    AfterTheRenameAtALink,  // the map is a link: its target was replaced
    RenamedInTheGrace,      // before the rename, which comes while the call-off waits
    EndedInTheGrace,        // before the rename; the save gives up while the call-off waits
};

std::string Outcome(bool ok) {
    if (ok) return "ok";
    return errno == ECANCELED ? "ECANCELED" : "errno " + std::to_string(errno);
}

std::string Hex(const Bytes& b) {
    std::string s;
    char two[3];
    for (uint8_t v : b) {
        std::snprintf(two, sizeof two, "%02x", v);
        s += two;
    }
    return s;
}

// Saves dir/f.map (old bytes 01 02 03, new 09 08) as the programs do, calls
// the save off at the given point, then says what the call-off answered,
// whether the save's commit and a later new file still work, and what the
// directory holds. The save's thread goes on while the call-off waits, as
// the program's thread does while the window's calls off.
[[noreturn]] void CallOffAndSay(const std::string& dir, When when, bool named) {
    const std::string map = dir + "/f.map";
    std::string target = map;
    if (when == When::AfterTheRenameAtALink) {
        target = dir + "/real.map";
        if (symlink("real.map", map.c_str()) != 0) std::_Exit(2);
    }
    testsupport::WriteBytes(target, {1, 2, 3});
    if (when != When::OutsideASave) pc::BeginSave(map);
    if (when == When::AfterTheCopyOnly && !KeepCopy(map, map + "~")) std::_Exit(3);
    NewFile f;
    const bool made = named ? f.CreateNamed(dir + "/", "f.map") : f.Create(dir + "/", "f.map");
    if (!made || !f.Write("\x09\x08", 2)) std::_Exit(4);
    if (when == When::AfterTheRename && !f.Commit()) std::_Exit(5);
    if (when == When::AfterTheRenameAtALink) {
        NewFile t;  // SAVENET writes beside the link's target
        if (!t.Create(dir + "/", "real.map") || !t.Write("\x09\x08", 2) || !t.Commit()) std::_Exit(6);
    }
    std::string commit = "n/a";
    std::thread save;
    std::chrono::milliseconds grace{0};
    if (when == When::RenamedInTheGrace || when == When::EndedInTheGrace) {
        grace = std::chrono::minutes(1);
        save = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (when == When::RenamedInTheGrace) {
                commit = Outcome(f.Commit());  // the save ends after the call-off has answered
            } else {
                f.Discard();
                pc::EndSave();
            }
        });
    }
    const pc::SaveState::CallOffResult r = pc::saveState().CallOff(grace);
    if (save.joinable()) save.join();
    if (when == When::OutsideASave || when == When::BeforeTheRename || when == When::AfterTheCopyOnly)
        commit = Outcome(f.Commit());
    NewFile later;
    const std::string laterOutcome = Outcome(later.CreateNamed(dir + "/", "g.map"));
    later.Discard();
    f.Discard();
    std::string names;
    for (const std::string& n : testsupport::Names(dir)) names += (names.empty() ? "" : " ") + n;
    std::fprintf(stderr, "during=%d saved=%d file=%s commit=%s later=%s names=[%s] map=%s\n", r.during, r.saved,
                 r.file == map ? "f.map" : r.file.c_str(), commit.c_str(), laterOutcome.c_str(), names.c_str(),
                 Hex(testsupport::ReadBytes(map)).c_str());
    std::_Exit(0);
}

struct Case {
    const char* name;
    When when;
    const char* said;  // what CallOffAndSay says, as a regular expression
};

const Case Cases[] = {
    {"OutsideASave", When::OutsideASave, "^during=0 saved=0 file= commit=ok later=ok names=\\[f.map\\] map=0908\n$"},
    {"BeforeTheRename", When::BeforeTheRename,
     "^during=1 saved=0 file=f.map commit=ECANCELED later=ECANCELED names=\\[f.map\\] map=010203\n$"},
    {"AfterTheRename", When::AfterTheRename,
     "^during=1 saved=1 file=f.map commit=n/a later=ECANCELED names=\\[f.map\\] map=0908\n$"},
    {"AfterTheCopyOnly", When::AfterTheCopyOnly,
     "^during=1 saved=0 file=f.map commit=ECANCELED later=ECANCELED names=\\[f.map f.map~\\] map=010203\n$"},
    {"AfterTheRenameAtALink", When::AfterTheRenameAtALink,
     "^during=1 saved=1 file=f.map commit=n/a later=ECANCELED names=\\[f.map real.map\\] map=0908\n$"},
    {"RenamedInTheGrace", When::RenamedInTheGrace,
     "^during=1 saved=1 file=f.map commit=ok later=ECANCELED names=\\[f.map\\] map=0908\n$"},
    {"EndedInTheGrace", When::EndedInTheGrace,
     "^during=0 saved=0 file= commit=n/a later=ok names=\\[f.map\\] map=010203\n$"},
};

// Both forms of the new file: unnamed while it is written, where the file
// system allows it, and named from the start.
TEST(SaveCallOffDeath, TellsWhetherTheFileWasSavedAndLeavesNoNewFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool named : {false, true})
        for (const Case& c : Cases) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named" : ", unnamed"));
            testsupport::TempDir dir;
            EXPECT_EXIT(CallOffAndSay(dir.path(), c.when, named), ::testing::ExitedWithCode(0), c.said);
        }
}

}  // namespace
