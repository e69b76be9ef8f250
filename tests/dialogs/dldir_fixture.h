// A directory tree for the file chooser's tests, entered as the current
// directory:
//   tree/  NET.MAP alpha.map Mixed.Map <long name>.map noext notes.txt
//          .hidden.map  sub/inner.map  Zdir/
//   empty/ (no entries)
#pragma once
#include <string>

#include "tests/dialogs/dialog_fixture.h"

namespace dialogtest {

class DirTest : public DialogTest {
protected:
    void SetUp() override;
    static void Touch(const std::string& path);
    static void MakeDir(const std::string& path);
    std::string root;  // the tree's real full path, also the current directory
    std::string top;   // the real path of the test's directory
    static constexpr const char* LongName = "averyverylongname_of_a_map.map";
    Feeder feeder;
};

}  // namespace dialogtest
