// Whether the new map's file may be written: the overwrite question for a
// file that exists, the trial creation for one that does not, and never a
// trial over something that is there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "generator/mapsmith.h"
#include "net/net.h"
#include "tests/generator/gener_fixture.h"

namespace {

using namespace genertest;
namespace keys = pc::keys;

class MayWriteTest : public GenerTest {};

TEST_F(MayWriteTest, AnExistingFileAsksBeforeOverwriting) {
    struct Case {
        uint16_t key;
        bool answer;
    } cases[] = {{keys::WordOfChar('n'), false},
                 {keys::WordOfChar('N'), false},
                 {keys::WordOfChar('y'), true},
                 {keys::Enter, true}};
    const Bytes old = {1, 2, 3, 4, 5};
    WriteBytes(Path("old.map"), old);
    for (const auto& c : cases) {
        Keys({c.key});
        EXPECT_EQ(mapsmith::MayWrite(net, Path("old.map"), "/x/old.map"), c.answer);
        ASSERT_EQ(feeder->screens.size(), 1u);
        const auto& screen = feeder->screens[0];
        // Centred in columns 20-59 on the window's fill.
        EXPECT_EQ(screen[11].substr(20, 40),
                  std::string(11, '\xB1') + " File \"/x/old.map\"" + std::string(11, '\xB1'));
        EXPECT_EQ(screen[12].substr(32, 16), " already exists.");
        EXPECT_EQ(screen[13].substr(32, 16), " Overwrite? [Y] ");
        EXPECT_NE(screen[9].find("=/x/old.map="), std::string::npos);
        // The window is gone, the file as it was, the name bound.
        EXPECT_EQ(testsupport::ShownText(12, 32, 16), std::string(16, ' '));
        EXPECT_EQ(ReadBytes(Path("old.map")), old);
        EXPECT_EQ(net.fNet.Name, Path("old.map"));
    }
}

TEST_F(MayWriteTest, AMissingFileIsCreatedOnTrialAndErased) {
    EXPECT_TRUE(mapsmith::MayWrite(net, Path("new.map"), "new.map"));
    EXPECT_FALSE(Exists(Path("new.map")));
    EXPECT_EQ(MessagesShown(), 0);
    EXPECT_EQ(net.fNet.Name, Path("new.map"));
}

TEST_F(MayWriteTest, AFileThatCannotBeCreatedIsReported) {
    Keys({keys::Enter});
    EXPECT_FALSE(mapsmith::MayWrite(net, Path("no/such/dir/x.map"), ".../dir/x.map"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can't create file \".../dir/x.map\"."});
    EXPECT_FALSE(Exists(Path("no")));
}

TEST_F(MayWriteTest, ADanglingLinkIsNeverCreatedThrough) {
    // Opening fails, yet something is there: a trial creation would make
    // the link's target and erase only the link.
    ASSERT_EQ(symlink("target.bin", Path("link.map").c_str()), 0);
    Keys({keys::Enter});
    EXPECT_FALSE(mapsmith::MayWrite(net, Path("link.map"), "link.map"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can't create file \"link.map\"."});
    EXPECT_TRUE(Exists(Path("link.map")));
    EXPECT_FALSE(Exists(Path("target.bin")));
}

TEST_F(MayWriteTest, ANameThatIsThereButCannotBeWrittenIsRefusedAtOnce) {
    // A directory of that name, and a file without write permission.
    std::filesystem::create_directory(Path("dir.map"));
    WriteBytes(Path("dir.map/inside"), {1});
    struct Case {
        const char* name;
        bool unprivileged;  // root may write the file anyway
    } cases[] = {{"dir.map", false}, {"ro.map", true}};
    WriteBytes(Path("ro.map"), {4, 5});
    ASSERT_EQ(chmod(Path("ro.map").c_str(), 0444), 0);
    for (const auto& c : cases) {
        if (c.unprivileged && geteuid() == 0) continue;
        Keys({keys::Enter});
        EXPECT_FALSE(mapsmith::MayWrite(net, Path(c.name), c.name)) << c.name;
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string("Can't create file \"") + c.name + "\"."}) << c.name;
    }
    EXPECT_EQ(ReadBytes(Path("dir.map/inside")), Bytes{1});
    EXPECT_EQ(ReadBytes(Path("ro.map")), (Bytes{4, 5}));
}

TEST_F(MayWriteTest, ALinkToAFileAsksToOverwriteTheFile) {
    WriteBytes(Path("real.map"), {3});
    ASSERT_EQ(symlink("real.map", Path("link.map").c_str()), 0);
    Keys({keys::WordOfChar('y')});
    EXPECT_TRUE(mapsmith::MayWrite(net, Path("link.map"), "link.map"));
    ASSERT_EQ(feeder->screens.size(), 1u);
    EXPECT_EQ(feeder->screens[0][12].substr(32, 16), " already exists.");
    EXPECT_EQ(ReadBytes(Path("real.map")), Bytes{3});
}

TEST_F(MayWriteTest, AnUnreadableFileIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file; the case needs an unprivileged user";
    const Bytes old = {9, 8, 7};
    WriteBytes(Path("wo.map"), old);
    ASSERT_EQ(chmod(Path("wo.map").c_str(), 0200), 0);
    Keys({keys::Enter});
    EXPECT_FALSE(mapsmith::MayWrite(net, Path("wo.map"), "wo.map"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can't create file \"wo.map\"."});
    chmod(Path("wo.map").c_str(), 0600);
    EXPECT_EQ(ReadBytes(Path("wo.map")), old);
}

}  // namespace
