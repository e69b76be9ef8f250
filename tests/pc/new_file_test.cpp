// The safe replace of a file: a new file of its own, never opened or named
// through a link, put over the old one in one step; links followed to the
// file they lead to; a whole copy kept beside a file.
#include "pc/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/support/files.h"

namespace {

using namespace pc::dos;
using testsupport::Bytes;
using testsupport::IsLink;
using testsupport::Names;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Both forms of the new file: unnamed where the file system allows it, and
// named from the start.
struct Form {
    const char* name;
    // A pointer to the member that creates the file, so that every test of the fixture runs with
    // both forms.
    bool (NewFile::*create)(const std::string&, const std::string&);
};
const Form Forms[] = {{"Unnamed", &NewFile::Create}, {"Named", &NewFile::CreateNamed}};

class NewFileTest : public ::testing::TestWithParam<Form> {
protected:
    // The directory goes in with its closing slash, because it and the base name are passed as
    // separate strings.
    bool Make(NewFile& f, const std::string& base) { return (f.*GetParam().create)(dir.path() + "/", base); }
    // Links at the first n names a new file beside base may take, to a
    // victim file of its own each.
    void Plant(const std::string& base, int n) {
        // Each victim holds its own number as its only byte, so a write through a link shows, and
        // shows which link it went through.
        for (int k = 0; k < n; ++k) {
            const std::string victim = dir / ("victim" + std::to_string(k));
            WriteBytes(victim, {uint8_t(k)});
            ASSERT_EQ(symlink(victim.c_str(), TempName(dir.path() + "/", base, k).c_str()), 0);
        }
    }
    // Both halves matter: a link replaced by a file would leave its victim intact, and a write
    // through the link would leave the link intact.
    void ExpectVictimsUntouched(const std::string& base, int n) {
        for (int k = 0; k < n; ++k) {
            const std::string at = TempName(dir.path() + "/", base, k);
            EXPECT_TRUE(IsLink(at)) << at;
            EXPECT_EQ(ReadBytes(dir / ("victim" + std::to_string(k))), Bytes{uint8_t(k)}) << k;
        }
    }
    TempDir dir;
};

TEST_P(NewFileTest, ReplacesTheOldFileWholeInOneStep) {
    WriteBytes(dir / "f.map", {1, 2, 3});
    NewFile f;
    ASSERT_TRUE(Make(f, "f.map"));
    ASSERT_TRUE(f.Write("abcd", 4));
    EXPECT_EQ(ReadBytes(dir / "f.map"), (Bytes{1, 2, 3})) << "the old file stays until the commit";
    // The file itself is asked, not the test's parameter, because Create gives an unnamed file
    // only where the file system allows it.
    if (f.Name().empty())
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"f.map"}) << "an unnamed file has no name";
    else EXPECT_EQ(f.Name(), TempName(dir.path() + "/", "f.map", 0));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadBytes(dir / "f.map"), (Bytes{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"f.map"});
    EXPECT_FALSE(f.IsOpen());
}

TEST_P(NewFileTest, NamesTakenByLinksAreSkippedAndLeftAlone) {
    WriteBytes(dir / "f.map", {7});
    // Leaves just the last name free, so the search has to pass every link before it.
    Plant("f.map", TempNames - 1);
    NewFile f;
    ASSERT_TRUE(Make(f, "f.map"));
    ASSERT_TRUE(f.Write("new", 3));
    ASSERT_TRUE(f.Commit()) << std::strerror(errno);
    EXPECT_EQ(ReadBytes(dir / "f.map"), (Bytes{'n', 'e', 'w'}));
    ExpectVictimsUntouched("f.map", TempNames - 1);
    EXPECT_FALSE(testsupport::Exists(TempName(dir.path() + "/", "f.map", TempNames - 1))) << "the last name was used";
}

TEST_P(NewFileTest, EveryNameTakenLeavesTheOldFile) {
    WriteBytes(dir / "f.map", {7});
    Plant("f.map", TempNames);
    NewFile f;
    // The steps are joined because the two forms need not fail at the same one: a named file needs
    // its name at once, an unnamed one only later.
    bool made = Make(f, "f.map") && f.Write("new", 3) && f.Commit();
    EXPECT_FALSE(made);
    // Checked before the file reads below, which could change errno.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(dir / "f.map"), Bytes{7});
    ExpectVictimsUntouched("f.map", TempNames);
    // The old file, the links and one victim for each link.
    EXPECT_EQ(Names(dir.path()).size(), 1u + 2 * TempNames) << "nothing new left behind";
}

TEST_P(NewFileTest, ADiscardedFileLeavesNothing) {
    WriteBytes(dir / "f.map", {5});
    {
        NewFile f;
        ASSERT_TRUE(Make(f, "f.map"));
        ASSERT_TRUE(f.Write("x", 1));
    }  // dropped without a commit
    NewFile g;
    ASSERT_TRUE(Make(g, "f.map"));
    g.Discard();
    // After a discard there is nothing to put in place, so the commit must fail and leave the old
    // file.
    EXPECT_FALSE(g.Commit());
    EXPECT_EQ(ReadBytes(dir / "f.map"), Bytes{5});
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"f.map"});
}

TEST_P(NewFileTest, ANewFileInAMissingDirectoryFails) {
    NewFile f;
    // Make is not used here, because it always names the directory that exists.
    EXPECT_FALSE((f.*GetParam().create)(dir / "none/", "f.map"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(f.IsOpen());
}

TEST_P(NewFileTest, RemovesOnlyWhatAKilledProgramLeftBehind) {
    // A process that has ended, and one that runs: this test's own parent.
    pid_t dead = fork();
    // _exit leaves the child without running the exit handlers and buffered output it inherited
    // from the test program.
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    // Until it is waited for, an ended child remains as a zombie and its process number is still
    // taken.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string d = dir.path() + "/";
    // The names have the form .base.process.number. Only this one is a regular file with the right
    // base, an ended process and a proper number; each of the others breaks one of these
    // conditions and must stay.
    const std::string stale = d + ".f.map." + std::to_string(dead) + ".3";
    const std::string running = d + ".f.map." + std::to_string(getppid()) + ".0";
    const std::string link = d + ".f.map." + std::to_string(dead) + ".4";
    const std::string other = d + ".g.map." + std::to_string(dead) + ".0";
    const std::string odd = d + ".f.map." + std::to_string(dead) + ".x";
    for (const std::string& p : {stale, running, other, odd}) WriteBytes(p, {1});
    WriteBytes(dir / "victim", {2});
    ASSERT_EQ(symlink((dir / "victim").c_str(), link.c_str()), 0);
    WriteBytes(dir / "f.map", {3});
    NewFile f;
    ASSERT_TRUE(Make(f, "f.map"));
    // Checked before any commit: creating a new file is what clears the old ones away.
    EXPECT_FALSE(testsupport::Exists(stale));
    for (const std::string& p : {running, other, odd, link}) EXPECT_TRUE(testsupport::Exists(p)) << p;
    EXPECT_EQ(ReadBytes(dir / "victim"), Bytes{2});
    f.Discard();
}

INSTANTIATE_TEST_SUITE_P(Forms, NewFileTest, ::testing::ValuesIn(Forms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FollowLinks, LeadsToTheFileAtTheEndOfTheChain) {
    TempDir dir;
    const std::string d = dir.path();
    std::filesystem::create_directory(d + "/sub");
    WriteBytes(d + "/sub/real.map", {1});
    ASSERT_EQ(symlink("real.map", (d + "/sub/rel.map").c_str()), 0);  // relative, same directory
    ASSERT_EQ(symlink("sub/rel.map", (d + "/up.map").c_str()), 0);    // relative, through a chain
    ASSERT_EQ(symlink((d + "/sub/real.map").c_str(), (d + "/abs.map").c_str()), 0);
    // Each relative link is joined to the directory of the link that holds it, and ".." is kept as
    // written: sub/back.map leads to sub/../up.map, then sub/../sub/rel.map, then
    // sub/../sub/real.map.
    ASSERT_EQ(symlink("../up.map", (d + "/sub/back.map").c_str()), 0);  // up and down again
    ASSERT_EQ(symlink("gone.map", (d + "/dangling.map").c_str()), 0);
    ASSERT_EQ(symlink("loop2", (d + "/loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (d + "/loop2").c_str()), 0);
    struct Case {
        std::string path, target;
    } cases[] = {
        {d + "/sub/real.map", d + "/sub/real.map"},
        {d + "/sub/rel.map", d + "/sub/real.map"},
        {d + "/up.map", d + "/sub/real.map"},
        {d + "/abs.map", d + "/sub/real.map"},
        {d + "/sub/back.map", d + "/sub/../sub/real.map"},
        {d + "/dangling.map", d + "/gone.map"},
        {d + "/missing.map", d + "/missing.map"},
    };
    // A missing file, or a link to one, is no failure: the answer is the name where the file would
    // be.
    for (const auto& c : cases) {
        std::string target;
        ASSERT_TRUE(FollowLinks(c.path, target)) << c.path;
        EXPECT_EQ(target, c.target) << c.path;
    }
    std::string target;
    // The two links name each other, so the chain has no end and has to be given up.
    EXPECT_FALSE(FollowLinks(d + "/loop1", target));
    EXPECT_EQ(errno, ELOOP);
}

TEST(KeepCopy, KeepsEveryByteAndTheModeAndReplacesAnOldCopy) {
    TempDir dir;
    Bytes big(200000);
    // The second term shifts the pattern from block to block, so a block lost, repeated or swapped
    // shows: byte 0 is 0, while byte 256 is 1792 + 1, which is 1 in a byte.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 251);
    WriteBytes(dir / "m.map", big);
    ASSERT_EQ(chmod((dir / "m.map").c_str(), 0640), 0);
    // An old copy, and a link planted at the name the copy takes first.
    WriteBytes(dir / "m.map~", {1, 2});
    WriteBytes(dir / "victim", {9});
    // The copy is itself made as a new file beside m.map~, so its first temporary name is built
    // from that base.
    ASSERT_EQ(symlink((dir / "victim").c_str(), TempName(dir.path() + "/", "m.map~", 0).c_str()), 0);
    ASSERT_TRUE(KeepCopy(dir / "m.map", dir / "m.map~"));
    EXPECT_EQ(ReadBytes(dir / "m.map~"), big);
    EXPECT_EQ(ReadBytes(dir / "m.map"), big);
    EXPECT_EQ(ReadBytes(dir / "victim"), Bytes{9});
    struct stat st;
    ASSERT_EQ(stat((dir / "m.map~").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(KeepCopy, ALinkAtTheCopysNameIsReplacedNotWrittenThrough) {
    TempDir dir;
    WriteBytes(dir / "m.map", {1, 2, 3});
    WriteBytes(dir / "victim", {9});
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "m.map~").c_str()), 0);
    ASSERT_TRUE(KeepCopy(dir / "m.map", dir / "m.map~"));
    // Had the copy been written through the link, the link would still be here and the victim
    // would hold the three bytes.
    EXPECT_FALSE(IsLink(dir / "m.map~"));
    EXPECT_EQ(ReadBytes(dir / "m.map~"), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(dir / "victim"), Bytes{9});
}

TEST(KeepCopy, NothingToKeepMakesNothing) {
    TempDir dir;
    // A missing source counts as success, so a first save with no old file can go on; a directory,
    // below, is a failure.
    EXPECT_TRUE(KeepCopy(dir / "none.map", dir / "none.map~"));
    EXPECT_TRUE(Names(dir.path()).empty());
    // Something that is not a regular file is not copied.
    std::filesystem::create_directory(dir / "d.map");
    EXPECT_FALSE(KeepCopy(dir / "d.map", dir / "d.map~"));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"d.map"});
}

}  // namespace
