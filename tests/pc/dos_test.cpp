/*
 * Checks the DOS-style file calls against a real directory tree. MatchMask is tried on plain
 * strings; the other tests use the DosDir fixture, which builds a fresh directory for a test and
 * removes it afterwards. Searches for lists of names run through its find helper, which drives
 * FindFirst and FindNext to the end and hands back the names in the order they came.
 */
#include "pc/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace pc::dos;

// The cases fit a split at the last dot, with both halves matched regardless of case: *.bak takes
// net.map.bak, *.map does not. A mask without a dot, or ending in one, wants a name without an
// extension, so * refuses a.b, while *.* takes noext too.
TEST(Dos, MatchMask) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "NET.MAP", true},
        {"*.*", "noext", true},
        {"*.*", "..", true},
        {"*.map", "NET.MAP", true},
        {"*.MAP", "net.map", true},
        {"*.map", "net.ptn", false},
        {"*.map", "net.map.bak", false},
        {"*.bak", "net.map.bak", true},
        {"n?t.*", "net.x", true},
        {"n?t.*", "nt.x", false},
        {"*", "noext", true},
        {"*", "a.b", false},
        {"a*b.*", "aXXb.c", true},
        {"a*b.*", "aXXc.c", false},
        {"*.", "noext", true},
        {"*.", "a.b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

class DosDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the Xs, so this has to be a writable array.
        char tmpl[] = "/tmp/dostestXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        for (const char* f : {"b.map", "A.MAP", "notes.txt", ".hidden.map"}) {
            int fd = open((dir + "/" + f).c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            close(fd);
        }
        // Its name fits *.map too, so it shows whether a search without Directory leaves
        // directories out.
        mkdir((dir + "/sub.map").c_str(), 0755);
        mkdir((dir + "/.git").c_str(), 0755);
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0); }
    // A slash marks entries that carry the Directory attribute. A search that matches nothing must
    // end in NoMoreFiles as well, whereas a missing directory gives PathNotFound.
    std::vector<std::string> find(const std::string& mask, uint8_t attr) {
        std::vector<std::string> names;
        SearchRec s;
        int rc = FindFirst(mask, attr, s);
        while (rc == 0) {
            names.push_back(s.Name + ((s.Attr & Directory) ? "/" : ""));
            rc = FindNext(s);
        }
        EXPECT_EQ(rc, NoMoreFiles);
        return names;
    }
    std::string dir;
};

TEST_F(DosDir, FindsFilesAndDirectoriesButNoDotFiles) {
    EXPECT_EQ(find(dir + "/*.map", 0), (std::vector<std::string>{"A.MAP", "b.map"}));
    // Directory adds directories to the regular files instead of selecting them alone; . and ..
    // are listed although .git and .hidden.map are not.
    EXPECT_EQ(find(dir + "/*.*", Directory),
              (std::vector<std::string>{"./", "../", "A.MAP", "b.map", "notes.txt", "sub.map/"}));
    EXPECT_EQ(find(dir + "/*.zip", AnyFile), std::vector<std::string>{});
}

TEST_F(DosDir, RootHasNoParentEntry) {
    auto names = find("/*.*", Directory);
    EXPECT_EQ(std::count(names.begin(), names.end(), "../"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "./"), 0);
    EXPECT_GT(std::count(names.begin(), names.end(), "tmp/"), 0);
}

TEST_F(DosDir, MissingDirectoryAndDrives) {
    SearchRec s;
    EXPECT_EQ(FindFirst(dir + "/none/*.*", AnyFile, s), PathNotFound);
    EXPECT_EQ(ChDir("C:"), 0);
    EXPECT_EQ(ChDir("c:"), 0);
    EXPECT_EQ(ChDir("D:"), InvalidDrive);
    EXPECT_EQ(ChDir(dir + "/none"), PathNotFound);
    uint8_t attr = 0;
    ASSERT_EQ(GetFAttr(dir + "/sub.map", attr), 0);
    EXPECT_TRUE(attr & Directory);
    EXPECT_NE(GetFAttr(dir + "/none", attr), 0);
}

// FIFOs and devices are neither found nor opened, links to regular files
// are; a refused open returns at once (a FIFO without a writer would block
// a plain open, /dev/zero never ends). The alarm ends a run that blocks.
TEST_F(DosDir, OnlyDirectoriesAndRegularFilesAreFoundAndOpened) {
    ASSERT_EQ(mkfifo((dir + "/pipe.map").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.map").c_str()), 0);
    ASSERT_EQ(symlink("b.map", (dir + "/link.map").c_str()), 0);
    ASSERT_EQ(symlink("sub.map", (dir + "/dirlink.map").c_str()), 0);
    EXPECT_EQ(find(dir + "/*.map", Directory),
              (std::vector<std::string>{"A.MAP", "b.map", "dirlink.map/", "link.map", "sub.map/"}));
    EXPECT_EQ(find(dir + "/pipe.map", AnyFile), std::vector<std::string>{});

    // SIGALRM ends the process by default; the alarm(0) after the loop cancels it, so it can't
    // strike a later test.
    alarm(10);
    struct Case {
        std::string path;
        bool opens;
    } cases[] = {
        {dir + "/b.map", true}, {dir + "/link.map", true}, {dir + "/pipe.map", false},    {dir + "/zero.map", false},
        {"/dev/zero", false},   {dir + "/sub.map", false}, {dir + "/dirlink.map", false}, {dir + "/none.map", false},
    };
    for (const Case& c : cases) {
        File f;
        EXPECT_EQ(f.OpenRead(c.path), c.opens) << c.path;
        EXPECT_EQ(f.IsOpen(), c.opens) << c.path;
        EXPECT_EQ(f.OpenReadWrite(c.path), c.opens) << c.path;
    }
    alarm(0);

    // An opened file reads and writes as usual (no O_NONBLOCK left over).
    File f;
    ASSERT_TRUE(f.OpenReadWrite(dir + "/link.map"));
    EXPECT_TRUE(f.Write("abc", 3));
    // The bytes written through the link must be in b.map by now, with no explicit close in
    // between. The file was created empty, so 3 of the 4 bytes asked for come back.
    ASSERT_TRUE(f.OpenRead(dir + "/b.map"));
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 4), 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

}  // namespace
