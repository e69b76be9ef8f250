// Whole-program runs of build/bin/teacher that save the map where others
// look: several Teachers saving one map while being killed, links planted
// at the names of the new file, a map that is a link, and a map file longer
// than its map.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pc/new_file.h"
#include "tests/generator/e2e_support.h"
#include "tests/training/teacher_run.h"

namespace {

using e2e::Bytes;

using teacherrun::HeaderBytes;
// 16 bytes of header, 25 weights of 4 bytes and the 4-byte count: 120 bytes.
constexpr size_t MapBytes = teacherrun::CountOffset + 4;

// Training reached, a little of it done, then Esc saves and ends.
const std::string TrainAndSave = "Enter Enter Enter\nwait-text \"Count\"\nwait 30\nEsc\n";

// Adds to the example's run the checks on a saved map: that it is whole, and that its weights
// moved away from the ones read in SetUp.
class TeacherSave : public teacherrun::TeacherRun {
protected:
    // A complete map of the example: its length, its header as read.
    ::testing::AssertionResult Complete(const Bytes& map) const {
        // The length is tested first because the header comparison below reads 16 bytes of the
        // map.
        if (map.size() != MapBytes) return ::testing::AssertionFailure() << "a map of " << map.size() << " bytes";
        if (!std::equal(map.begin(), map.begin() + HeaderBytes, original_.begin()))
            return ::testing::AssertionFailure() << "another header";
        return ::testing::AssertionSuccess();
    }
    // The count in the last 4 bytes is left out, so a difference between two results is one of
    // weights and not just of the operation counter. The map must hold at least 20 bytes.
    Bytes Weights(const Bytes& map) const { return Bytes(map.begin() + HeaderBytes, map.end() - 4); }
};

// One Teacher started on the example with a key script, ended by kill -9.
class Saver {
public:
    // The child never returns from this constructor: it either becomes the Teacher or leaves by
    // _exit, which skips the exit handlers and stream buffers inherited from the test program.
    Saver(const std::string& work, const std::string& keys, const std::string& err) {
        pid_ = fork();
        if (pid_ == 0) {
            // Several Savers share this file, so each appends; without O_APPEND they would
            // overwrite one another's messages.
            int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) dup2(fd, 2);
            int nul = open("/dev/null", O_RDWR);
            if (nul >= 0) dup2(nul, 0), dup2(nul, 1);
            if (chdir(work.c_str()) != 0) _exit(125);
            execl(TEACHER_BIN, TEACHER_BIN, "--video", "headless", "--keys", keys.c_str(), "--threads", "1",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Saver() { Kill(); }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // Polls without blocking. Once waitpid has reaped the process its number may be given to
    // another one, so pid_ goes to -1 and a later Kill does nothing.
    bool Running() {
        if (pid_ <= 0) return false;
        int ws = 0;
        if (waitpid(pid_, &ws, WNOHANG) == pid_) {
            pid_ = -1;
            ended_ = true;
        }
        return pid_ > 0;
    }
    void Kill() {
        // Also covers a failed fork: kill with a pid of -1 would signal every process the user may
        // signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int ws = 0;
        // Waits until the process is really gone, so after Kill returns it can't write to the map
        // any more.
        waitpid(pid_, &ws, 0);
        pid_ = -1;
    }
    bool EndedByItself() const { return ended_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

TEST_F(TeacherSave, FourTeachersSavingOneMapWhileKilledAtRandomLeaveACompleteMap) {
    // Each saves with F2 again and again; a kill -9 comes at random moments
    // and the killed one starts again. Whoever saves last, the map on disk
    // is one whole map at every look.
    std::string script = "Enter Enter Enter\n";
    for (int i = 0; i < 3000; ++i) script += "wait 10 F2\n";
    script += "wait 10 Esc\n";
    const std::string keys = scratch_ / "save.keys", err = scratch_ / "save.err";
    e2e::WriteText(keys, script);
    const std::string map = work_ / "separable.map";

    // Fixes which Saver is picked and the delays between kills; the scheduling of the processes
    // still varies from run to run.
    const unsigned seed = 20261222;
    std::mt19937 random(seed);
    std::vector<std::unique_ptr<Saver>> savers(4);
    int kills = 0, looks = 0;
    // An ASSERT in a lambda leaves only the lambda, so the loop below asks HasFatalFailure to stop
    // at the first bad map.
    auto look = [&](const char* when) {
        ++looks;
        const Bytes now = e2e::ReadBytes(map);
        ASSERT_TRUE(Complete(now)) << when << ", look " << looks << ", after " << kills << " kills (seed " << seed
                                   << ")";
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto nextKill = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        // The first pass finds four null pointers and starts all the Savers; later passes replace
        // those that were killed or came to the end of their script.
        for (auto& s : savers)
            if (!s || !s->Running()) s = std::make_unique<Saver>(work_.path(), keys, err);
        if (std::chrono::steady_clock::now() >= nextKill) {
            savers[random() % savers.size()]->Kill();
            ++kills;
            look("right after a kill");
            // A delay of 1 to 60 ms, about 30 on average, so 3 seconds leave ample room for the
            // more than 20 kills expected below.
            nextKill = std::chrono::steady_clock::now() + std::chrono::milliseconds(1 + random() % 60);
        }
        look("while saving");
        if (HasFatalFailure()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The destructors kill and reap the remaining Savers, so nothing writes during the last look
    // or beside the Run that follows.
    savers.clear();
    look("at the end");
    EXPECT_GT(kills, 20);
    EXPECT_NE(e2e::ReadBytes(map), original_) << "no save reached the map";
    const Bytes errors = e2e::ReadBytes(err);
    EXPECT_EQ(std::string(errors.begin(), errors.end()), "");

    // The map loads and trains, and its save removes what the kills left
    // behind.
    e2e::RunResult r = Run(TrainAndSave);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(e2e::AnyFrameHas(r, "F i n i s h !"));
    EXPECT_FALSE(e2e::AnyFrameHas(r, " Incorrect map. "));
    // The exact list of names: any temporary file left by a killed Saver would make it longer.
    EXPECT_EQ(e2e::Names(work_.path()), (std::vector<std::string>{"separable.map", "separable.pbl", "separable.ptn"}));
}

TEST_F(TeacherSave, ASaveNeverWritesThroughALinkPlantedAtItsNames) {
    const std::string victim = scratch_ / "victim.txt";
    e2e::WriteText(victim, "precious");
    const int planted = pc::dos::TempNames - 1;  // every name but the last
    e2e::RunResult r = Run(TrainAndSave, e2e::PlantLinks("separable.map", victim, planted));
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(e2e::AnyFrameHas(r, "F i n i s h !"));
    const Bytes saved = e2e::ReadBytes(work_ / "separable.map");
    EXPECT_TRUE(Complete(saved));
    EXPECT_NE(Weights(saved), Weights(original_)) << "the map was saved";
    EXPECT_EQ(e2e::LinksTo(work_.path(), victim), planted + 1) << "the links are left where they are";
    EXPECT_EQ(e2e::ReadBytes(victim), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

TEST_F(TeacherSave, AMapThatIsALinkIsSavedAtItsTargetAndTheLinkStays) {
    ASSERT_TRUE(std::filesystem::create_directory(scratch_ / "real"));
    std::filesystem::rename(work_ / "separable.map", scratch_ / "real/separable.map");
    // The map's old name now leads to the moved file, so the Teacher still finds it in its
    // chooser.
    ASSERT_EQ(symlink((scratch_ / "real/separable.map").c_str(), (work_ / "separable.map").c_str()), 0);
    e2e::RunResult r = Run(TrainAndSave);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(e2e::AnyFrameHas(r, "F i n i s h !"));
    EXPECT_TRUE(std::filesystem::is_symlink(work_ / "separable.map"));
    // A save that renamed its new file over the link would have replaced it with a plain file.
    EXPECT_EQ(std::filesystem::read_symlink(work_ / "separable.map"), scratch_ / "real/separable.map");
    const Bytes saved = e2e::ReadBytes(scratch_ / "real/separable.map");
    EXPECT_TRUE(Complete(saved));
    EXPECT_NE(Weights(saved), Weights(original_)) << "saved at the link's target";
    // The target's directory is checked too, since a new file left there would not show in the
    // working directory.
    EXPECT_EQ(e2e::Names(scratch_ / "real"), std::vector<std::string>{"separable.map"});
    EXPECT_EQ(e2e::Names(work_.path()), (std::vector<std::string>{"separable.map", "separable.pbl", "separable.ptn"}));
}

TEST_F(TeacherSave, AMapFileLongerThanItsMapIsKeptWholeBesideIt) {
    Bytes longer = original_;
    // The tail counts 0 to 255 over and over, so a lost or shifted piece shows in the comparison
    // with the kept file.
    for (int i = 0; i < 5000; ++i) longer.push_back(uint8_t(i));
    e2e::WriteBytes(work_ / "separable.map", longer);
    e2e::RunResult r = Run(TrainAndSave);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(e2e::AnyFrameHas(r, "F i n i s h !"));
    EXPECT_EQ(e2e::ReadBytes(work_ / "separable.map~"), longer) << "the old file, byte for byte";
    const Bytes saved = e2e::ReadBytes(work_ / "separable.map");
    // Complete wants exactly 120 bytes, so the new map must have dropped the 5000 added ones.
    EXPECT_TRUE(Complete(saved));
    EXPECT_NE(Weights(saved), Weights(original_));
}

}  // namespace
