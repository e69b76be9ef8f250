/*
 * Checks the path functions under the file chooser in two groups. The DirPaths tests work on
 * strings alone and need no files; the DirTest ones resolve names against the fixture's tree and
 * compare the current directory before and after. ResolveDirectory has to leave that directory as
 * it was, while EnterDirectory changes it, so the order of calls matters there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "dialogs/dldir.h"
#include "tests/dialogs/dldir_fixture.h"

using namespace dldir;
using namespace dialogtest;

namespace {
// A failed getcwd gives "", which equals no real path, so a comparison with root then fails
// visibly.
std::string Cwd() {
    char b[4096];
    return getcwd(b, sizeof b) ? b : "";
}
}  // namespace

// The directory loses its closing slash except for the root, which would otherwise turn into the
// empty, relative path. An extension is cut to three characters, "html" to "htm", but the name
// part stays whole.
TEST(DirPaths, PartsOfAPath) {
    struct Case {
        std::string path, name, dir, ext;
    } cases[] = {
        {"/a/b/net.map", "net.map", "/a/b", "map"},
        {"net.map", "net.map", "", "map"},
        {"/net.map", "net.map", "/", "map"},
        {"/", "", "/", ""},
        {"", "", "", ""},
        {"sub/", "", "sub", ""},
        {"a.b/noext", "noext", "a.b", ""},
        {"x/file.html", "file.html", "x", "htm"},
        {"/a/" + std::string(80, 'n') + ".pbl", std::string(80, 'n') + ".pbl", "/a", "pbl"},
        {"dot.", "dot.", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamePart(c.path), c.name) << c.path;
        EXPECT_EQ(DirectoryPart(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtensionPart(c.path), c.ext) << c.path;
    }
    // Positions count from 1, and 0 means no dot. In "/a/b.c/d" the last dot is the fifth
    // character but belongs to a directory: the result is false although dot is set to 5, so a
    // caller must go by the result and not by dot.
    int dot = -1;
    EXPECT_TRUE(FindExtensionDot("/a/b.c/d.e", dot));
    EXPECT_EQ(dot, 9);
    EXPECT_FALSE(FindExtensionDot("/a/b.c/d", dot));
    EXPECT_EQ(dot, 5);
    EXPECT_FALSE(FindExtensionDot("abc", dot));
    EXPECT_EQ(dot, 0);
    EXPECT_EQ(SetExtension("net.old", "map"), "net.map");
    EXPECT_EQ(SetExtension("a.b/net", "map"), "a.b/net.map");
    // An empty extension still leaves the dot, also on a name that had none.
    EXPECT_EQ(SetExtension("net", ""), "net.");
}

// The extension and "~" are reserved first and the name gets the rest: for "separable.map" in 12
// that is 12 - 4 - 1 = 7, "separab", and in 8 columns "averylong.map" keeps 3.
TEST(DirPaths, ShownNamesKeepTheirExtension) {
    struct Case {
        std::string name;
        size_t width;
        std::string shown;
    } cases[] = {
        {"separable.map", 12, "separab~.map"},
        {"separable.ptn", 12, "separab~.ptn"},
        {"separable.pbl", 12, "separab~.pbl"},
        {"exactly12.ab", 12, "exactly12.ab"},
        {"something.json", 12, "someth~.json"},
        {"a.very.long.extension", 12, "a.very.long~"},  // too long an extension: cut at the end
        {"noextensionatall", 12, "noextension~"},
        {".hiddenlongname", 12, ".hiddenlong~"},  // a leading dot is no extension
        {"averyverylongname", 8, "averyve~"},
        {"averylong.map", 8, "ave~.map"},
        {"x.y", 8, "x.y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownName(c.name, c.width), c.shown) << c.name;
        EXPECT_LE(ShownName(c.name, c.width).size(), c.width) << c.name;
    }
}

// An empty directory gets no slash; otherwise joining "" and "a.map" would give "/a.map" in the
// root instead of a relative name.
TEST(DirPaths, JoiningAndMasks) {
    EXPECT_EQ(WithSlash(""), "");
    EXPECT_EQ(WithSlash("/"), "/");
    EXPECT_EQ(WithSlash("/tmp"), "/tmp/");
    EXPECT_EQ(WithSlash("/tmp/"), "/tmp/");
    const std::string longName(100, 'q');
    EXPECT_EQ(JoinPath("/tmp", longName), "/tmp/" + longName);  // the whole name
    EXPECT_EQ(JoinPath("", "a.map"), "a.map");
    EXPECT_EQ(JoinPath("/", "a.map"), "/a.map");
    EXPECT_TRUE(MaskHasWildcards("/a/*.map"));
    EXPECT_TRUE(MaskHasWildcards("net?.map"));
    // Only the name part counts, so a "*" in a directory does not make a mask.
    EXPECT_FALSE(MaskHasWildcards("/a*b/net.map"));
    EXPECT_EQ(MaskOrAllFiles("*.map"), "*.map");
    // A path without wildcards is taken for a directory, and "*.*" is added to list it.
    EXPECT_EQ(MaskOrAllFiles("/a/b"), "/a/b/*.*");
    EXPECT_EQ(MaskOrAllFiles(""), "*.*");
    EXPECT_TRUE(IsMaskOrEmpty(""));
    EXPECT_TRUE(IsMaskOrEmpty("x/*"));
    EXPECT_FALSE(IsMaskOrEmpty("x/y"));
}

TEST_F(DirTest, ResolvingDirectories) {
    EXPECT_EQ(ResolveDirectory(""), root);
    EXPECT_EQ(ResolveDirectory("."), root);
    EXPECT_EQ(ResolveDirectory("sub"), root + "/sub");
    EXPECT_EQ(ResolveDirectory("sub/.."), root);
    EXPECT_EQ(ResolveDirectory(".."), top);
    EXPECT_EQ(ResolveDirectory("/"), "/");
    EXPECT_EQ(ResolveDirectory("C:"), root);
    // What cannot be resolved, a missing directory or a plain file, comes back unchanged, so the
    // result is not proof that the directory exists.
    EXPECT_EQ(ResolveDirectory("nodir"), "nodir");
    EXPECT_EQ(ResolveDirectory("NET.MAP"), "NET.MAP");
    EXPECT_EQ(Cwd(), root);  // left where it was

    EXPECT_EQ(EnterDirectory("nodir"), 3);
    EXPECT_EQ(Cwd(), root);
    // A drive other than C gives 15, apart from the 3 for a missing directory. "c:" in either case
    // and "" mean the current directory and succeed without a move.
    EXPECT_EQ(EnterDirectory("Q:"), 15);
    EXPECT_EQ(EnterDirectory("c:"), 0);
    EXPECT_EQ(EnterDirectory(""), 0);
    EXPECT_EQ(Cwd(), root);
    // Comes last, as it moves the current directory that the checks above compare with root.
    EXPECT_EQ(EnterDirectory("sub"), 0);
    EXPECT_EQ(Cwd(), root + "/sub");
}

// A missing file in an existing directory still gets its full path. If the directory itself is
// missing, the given path is kept.
TEST_F(DirTest, CompletingNames) {
    EXPECT_EQ(CompleteFileName("NET.MAP"), root + "/NET.MAP");
    EXPECT_EQ(CompleteFileName("sub/../Mixed.Map"), root + "/Mixed.Map");
    EXPECT_EQ(CompleteFileName("sub/inner.map"), root + "/sub/inner.map");
    EXPECT_EQ(CompleteFileName(std::string(LongName)), root + "/" + LongName);
    EXPECT_EQ(CompleteFileName("/nodir/x.map"), "/nodir/x.map");
    EXPECT_EQ(CompleteFileName("nothing.map"), root + "/nothing.map");
    EXPECT_TRUE(PathExists("NET.MAP"));
    EXPECT_TRUE(PathExists("sub"));
    EXPECT_TRUE(PathExists(root));
    EXPECT_FALSE(PathExists("net.map"));  // names keep their case
    EXPECT_FALSE(PathExists(""));
    EXPECT_FALSE(PathExists("nodir/x"));
}
