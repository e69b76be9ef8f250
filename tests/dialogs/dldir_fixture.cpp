/*
 * Builds the chooser's directory tree inside the test's own directory and enters it, once the base
 * SetUp has run.
 */
#include "tests/dialogs/dldir_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace dialogtest {

void DirTest::Touch(const std::string& path) { std::ofstream(path) << "x"; }

void DirTest::MakeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

void DirTest::SetUp() {
    DialogTest::SetUp();
    char buf[4096];
    // Links are resolved first because getcwd reports the real path and the tests compare it with
    // root as text.
    ASSERT_NE(realpath(dir.c_str(), buf), nullptr);
    top = buf;
    root = top + "/tree";
    MakeDir(root);
    for (const char* f : {"NET.MAP", "alpha.map", "Mixed.Map", LongName, "noext", "notes.txt", ".hidden.map"})
        Touch(root + "/" + f);
    MakeDir(root + "/sub");
    Touch(root + "/sub/inner.map");
    MakeDir(root + "/Zdir");
    MakeDir(top + "/empty");
    ASSERT_EQ(chdir(root.c_str()), 0);
}

}  // namespace dialogtest
