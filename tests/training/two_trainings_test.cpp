// Two nets trained on two books at the same time, on two threads of one
// process, through the library alone (bfgs::Train with PollsThenEsc: no
// screen, no key script): each saves byte for byte the map that headless
// Teacher saves for "Enter Enter Enter wait N Esc" on the same files.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "book/book.h"
#include "net/net.h"
#include "problem/keyboard.h"
#include "problem/ptn.h"
#include "tests/generator/e2e_support.h"
#include "training/unattended.h"

namespace {

// Keyboard tests before the Esc: enough for both maps to change.
constexpr long Polls = 20000;

// An example of examples/: its folder and the name of its map, pattern
// file and training book.
struct Example {
    const char* folder;
    const char* name;
};

// A directory with the example's map, pattern file and training book
// alone (Teacher's choosers take the first file of each kind).
void CopyExample(const Example& ex, const e2e::TempDir& to) {
    for (const char* kind : {".map", ".ptn", ".pbl"}) {
        const std::string file = std::string(ex.name) + kind;
        e2e::WriteBytes(to / file, e2e::ReadBytes(std::string(EXAMPLES_DIR) + "/" + ex.folder + "/" + file));
    }
}

// What a training through the library left: its failure (none), the keyboard
// tests it made, and its net saved over the map.
struct Trained {
    net::Error error;
    long tests = 0;
};

// Trains the example's map in dir as headless Teacher does and saves it in
// place; start is passed once both trainings are about to begin.
Trained TrainInLibrary(const Example& ex, const std::string& dir, std::latch& start) {
    Trained r;
    const std::string base = dir + "/" + ex.name;
    net::Net6 net;
    r.error = net::BUILDNET(net, base + ".map");
    probl::TPtn* ptn = net.X ? probl::TPtn::Load(base + ".ptn", r.error) : nullptr;
    vesk::Book book;
    if (ptn) {
        const std::vector<net::Error> errors = vesk::GetProblBook(book, base + ".pbl", ptn->EntrySize);
        if (!errors.empty()) r.error = errors.front();
    }
    start.arrive_and_wait();
    if (!ptn || r.error) {
        if (ptn) ptn->Done();
        if (!r.error) r.error = net::Failure("not loaded");
        return r;
    }
    probl::PollsThenEsc keys(Polls);
    bfgs::Unattended how;
    how.keys = &keys;
    how.threads = 2;
    r.error = bfgs::Train(net, *ptn, book, how);
    r.tests = keys.Tests();
    if (!r.error) r.error = net::SAVENET(net, net.fNet);
    ptn->Done();
    return r;
}

TEST(TwoTrainings, AtTheSameTimeEachGivesTeachersMap) {
    const Example examples[2] = {{"iris", "iris"}, {"breast-cancer", "breast-cancer"}};
    e2e::TempDir teacherDirs[2], libraryDirs[2], scratch;
    e2e::Bytes teachers[2], originals[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(examples[i].name);
        CopyExample(examples[i], teacherDirs[i]);
        CopyExample(examples[i], libraryDirs[i]);
        const std::string map = std::string(examples[i].name) + ".map";
        originals[i] = e2e::ReadBytes(teacherDirs[i] / map);
        const e2e::RunResult run = e2e::Run(TEACHER_BIN, teacherDirs[i].path(),
                                            "Enter Enter Enter\nwait " + std::to_string(Polls) + "\nEsc\n",
                                            scratch.path());
        ASSERT_EQ(run.status, 0) << run.stderrText;
        teachers[i] = e2e::ReadBytes(teacherDirs[i] / map);
        ASSERT_NE(teachers[i], originals[i]) << "Teacher trained the net";
    }

    std::latch start(2);
    Trained trained[2];
    std::thread other([&] { trained[1] = TrainInLibrary(examples[1], libraryDirs[1].path(), start); });
    trained[0] = TrainInLibrary(examples[0], libraryDirs[0].path(), start);
    other.join();

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(examples[i].name);
        EXPECT_FALSE(trained[i].error) << trained[i].error.Text();
        EXPECT_GT(trained[i].tests, Polls) << "the walk and the search in progress ended after the Esc";
        EXPECT_TRUE(e2e::ReadBytes(libraryDirs[i] / (std::string(examples[i].name) + ".map")) == teachers[i])
            << "the map Teacher saves";
    }
}

}  // namespace
