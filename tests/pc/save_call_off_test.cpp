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

// What a call-off left, in the words of the test.
struct Left {
    bool during, saved;  // the call-off's answer
    std::string commit;  // the save's own commit after it ("n/a": it came before)
    std::string later;   // a new file named after it
    std::string names;   // the directory, names apart by ","
    std::string map;     // f.map's bytes in hex
};

std::string Say(const Left& l) {
    return "during=" + std::to_string(l.during) + " saved=" + std::to_string(l.saved) + " commit=" + l.commit +
           " later=" + l.later + " names=" + l.names + " map=" + l.map + "\n";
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
    for (const std::string& n : testsupport::Names(dir)) names += (names.empty() ? "" : ",") + n;
    // The answer names the file being saved, and only during a save.
    if (r.file != (r.during ? map : std::string())) std::_Exit(7);
    const Left left{r.during, r.saved, commit, laterOutcome, names, Hex(testsupport::ReadBytes(map))};
    std::fputs(Say(left).c_str(), stderr);
    std::_Exit(0);
}

struct Case {
    const char* name;
    When when;
    Left left;
};

const Case Cases[] = {
    {"OutsideASave", When::OutsideASave, {false, false, "ok", "ok", "f.map", "0908"}},
    {"BeforeTheRename", When::BeforeTheRename, {true, false, "ECANCELED", "ECANCELED", "f.map", "010203"}},
    {"AfterTheRename", When::AfterTheRename, {true, true, "n/a", "ECANCELED", "f.map", "0908"}},
    {"AfterTheCopyOnly", When::AfterTheCopyOnly, {true, false, "ECANCELED", "ECANCELED", "f.map,f.map~", "010203"}},
    {"AtALink", When::AfterTheRenameAtALink, {true, true, "n/a", "ECANCELED", "f.map,real.map", "0908"}},
    {"RenamedInTheGrace", When::RenamedInTheGrace, {true, true, "ok", "ECANCELED", "f.map", "0908"}},
    {"EndedInTheGrace", When::EndedInTheGrace, {false, false, "n/a", "ok", "f.map", "010203"}},
};

// Both forms of the new file: unnamed while it is written, where the file
// system allows it, and named from the start.
TEST(SaveCallOffDeath, TellsWhetherTheFileWasSavedAndLeavesNoNewFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool named : {false, true})
        for (const Case& c : Cases) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named" : ", unnamed"));
            testsupport::TempDir dir;
            // Said whole: a name's dots match themselves as well.
            const std::string said = std::string("^").append(Say(c.left)).append("$");
            EXPECT_EXIT(CallOffAndSay(dir.path(), c.when, named), ::testing::ExitedWithCode(0), said);
        }
}

}  // namespace
