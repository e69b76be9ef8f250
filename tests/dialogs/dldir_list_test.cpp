/*
 * Runs GetFileName against real directories and real key codes: List queues the keys in the
 * feeder, calls the chooser and hands back its result code, while the chosen path lands in name.
 * The feeder keeps one screen for a key read, so shots[i] is what key i finds before it acts, and
 * shots[1] shows the effect of key 0. Items and Header turn such a screen back into names and a
 * title. A test that calls List again clears shots first when it wants to count from 0. Tests that
 * alter options or the heap budget put them back at their end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "dialogs/dldir.h"
#include "pc/heap.h"
#include "tests/dialogs/dldir_fixture.h"

using namespace dldir;
using namespace dialogtest;

namespace {

// Keeps the last result in name, which List overwrites on each call, so a test has to check it
// before it lists again.
class ListTest : public DirTest {
protected:
    // The window's top left corner is fixed at 2, 2 with five columns asked for; only the mask,
    // the keys and the attribute vary. With the default attribute directories are listed too, with
    // 0x27 only files are, and ".." goes with the directories.
    uint16_t List(const std::string& mask, std::initializer_list<uint16_t> ks, uint8_t attr = 0x3F) {
        feeder.Keys(ks);
        // A value that no listing returns, so that an expected empty name proves that GetFileName
        // cleared it and did not just leave it alone.
        name = "?";
        uint16_t code = GetFileName(mask, attr, 2, 2, 25, 5, ChooserColors, name);
        // A chooser that returns too early would leave keys behind for the next call, where they
        // would act on the wrong list.
        EXPECT_EQ(feeder.Pending(), 0u) << "keys left unread";
        return code;
    }
    // The items of a shown list: rows 3 .. 23, five columns of 14 from column 3.
    static std::vector<std::string> Items(const Screen& s, int itemW = 14) {
        // Goes down one column before the next, the order in which the list itself is laid out, so
        // the result has the entries in their sorted order as long as the list does not scroll.
        std::vector<std::string> out;
        for (int c = 0; c < 5; ++c)
            for (int r = 3; r <= 23; ++r) {
                // Column 2 holds the left frame, a vertical bar beside a row of items and a corner
                // in the bottom edge; the first other character therefore ends the column.
                if (s.Char(r, 2) != 0xB3) break;  // past the bottom of the window
                std::string t = s.Text(r, 3 + itemW * c, itemW);
                // The item starts with a blank, so the index of its last character is also the
                // length of the name: in " Mixed.Map    " the "p" is at 9, and substr(1, 9) is
                // "Mixed.Map". An all-blank cell, as in a last column that is not full, gives npos
                // and is skipped.
                size_t e = t.find_last_not_of(' ');
                if (e != std::string::npos) out.push_back(t.substr(1, e));
            }
        return out;
    }
    static std::string Header(const Screen& s) {
        // The top edge between the corners, without its frame characters
        // and the blanks around the title.
        std::string edge = s.Text(2, 3, 74);
        // With the line characters gone from both ends, a and b stand on the blanks around the
        // title: for " /x " they are 0 and 3, and two characters from index 1 give "/x". An edge
        // without a title gives "".
        size_t a = edge.find_first_not_of('\xC4'), b = edge.find_last_not_of('\xC4');
        if (a == std::string::npos || b - a < 2) return "";
        return edge.substr(a + 1, b - a - 1);
    }
    // Each listing, with its keys, chooses want, a path that names the
    // entry; browsing leaves the current directory as it was.
    struct Choice {
        const char* what;
        std::string mask;
        std::initializer_list<uint16_t> ks;
        std::string want;
    };
    void ExpectChoices(const std::vector<Choice>& choices) {
        for (const Choice& c : choices) {
            // Screens of the previous choice go, so that shots holds those of one listing only.
            feeder.shots.clear();
            EXPECT_EQ(List(c.mask, c.ks), 0) << c.what;
            EXPECT_EQ(name, c.want) << c.what;
            EXPECT_EQ(access(name.c_str(), F_OK), 0) << c.what << ": the returned path names the entry";
            char b[4096];
            EXPECT_EQ(std::string(getcwd(b, sizeof b)), root) << c.what;
        }
    }
    std::string name;
};

}  // namespace

TEST_F(ListTest, DirectoriesFirstThenTheMatchingFiles) {
    EXPECT_EQ(List("*.map", {keys::Esc}), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(dlpick::input.PickCmdNum, dlpick::PKSExit);
    ASSERT_EQ(feeder.shots.size(), 1u);
    const Screen& s = feeder.shots[0];
    // Case-insensitive mask, names in their own case, hidden names left
    // out, the long name cut with "~" before its extension.
    EXPECT_EQ(Items(s),
              (std::vector<std::string>{"../", "Zdir/", "sub/", "Mixed.Map", "NET.MAP", "alpha.map", "averyve~.map"}));
    // "../", two directories and four files; noext and notes.txt do not match, and .hidden.map is
    // left out though it would.
    EXPECT_EQ(entries.EntryCount, 7);
    EXPECT_EQ(Header(s), root + "/*.map");
    // The first file is highlighted.
    EXPECT_EQ(s.Attr(4, 17), ChooserColors[dlpick::SelectAttr]);
    // Seven entries in five columns need two rows, filled downwards: "../" and "Zdir/" in column
    // 3, "sub/" and "Mixed.Map" in column 17. The first file is thus in the second row, with the
    // directory "sub/" above it.
    EXPECT_EQ(s.Text(4, 17, 14), " Mixed.Map    ");
    EXPECT_EQ(s.Attr(3, 17), ChooserColors[dlpick::AltNormal]);
    // Two rows of items: the window ends in row 5.
    EXPECT_EQ(s.Char(5, 2), 0xC0);
    EXPECT_EQ(s.Char(5, 77), 0xD9);
    EXPECT_EQ(dlpick::options.PickMatrix, 1);  // put back
}

// The highlight starts on the first file, so Up reaches "sub/", the last directory. Enter opens a
// directory while Space returns it as the choice. A name without wildcards that exists as a file
// comes back at once, with no list and no key read.
TEST_F(ListTest, ChoosingFiles) {
    ExpectChoices({
        {"the first file in its real case", "*.map", {keys::Enter}, root + "/Mixed.Map"},
        {"a long name, whole", "*.map", {keys::End, keys::Enter}, root + "/" + LongName},
        {"upper-case name by a lower-case mask", "*.map", {keys::Down, keys::Enter}, root + "/NET.MAP"},
        {"a typed name as it is", "noext", {}, root + "/noext"},
        {"no extension: the name itself, no dot", "*.", {keys::Enter}, root + "/noext"},
        {"Space on a file", "*.txt", {keys::Space}, root + "/notes.txt"},
        {"Space on a directory", "*.map", {keys::Up, keys::Space}, root + "/sub"},
        {"into sub and choose", "*.map", {keys::Up, keys::Enter, keys::Enter}, root + "/sub/inner.map"},
        {"into sub and back by ..",
         "*.map",
         {keys::Up, keys::Enter, keys::Home, keys::Enter, keys::Enter},
         root + "/Mixed.Map"},
        {"a path in the mask", "sub/*.MAP", {keys::Enter}, root + "/sub/inner.map"},
        {"a typed file", "NET.MAP", {}, root + "/NET.MAP"},
    });
}

// In sub the highlight is on inner.map, and Up moves it to "../", which Enter follows back. Shots
// 2 and 4 are the first screens after the two changes of directory.
TEST_F(ListTest, EnteringAndLeavingADirectory) {
    List("*.map", {keys::Up, keys::Enter, keys::Up, keys::Enter, keys::Esc});
    ASSERT_EQ(feeder.shots.size(), 5u);
    EXPECT_EQ(Header(feeder.shots[2]), root + "/sub/*.map");
    EXPECT_EQ(Items(feeder.shots[2]), (std::vector<std::string>{"../", "inner.map"}));
    EXPECT_EQ(Header(feeder.shots[4]), root + "/*.map");
    EXPECT_EQ(Items(feeder.shots[4]).size(), 7u);
    char b[4096];
    EXPECT_EQ(std::string(getcwd(b, sizeof b)), root);  // browsing changed nothing
}

// Since ".." is an entry even where no file matches, such a listing is shown and returns 0 instead
// of the code 2 for an empty one.
TEST_F(ListTest, DotDotEverywhereButAtTheRoot) {
    // A directory without matching files still lists its "..", highlighted.
    EXPECT_EQ(List(top + "/empty/*.map", {keys::Esc}), 0);
    EXPECT_EQ(Items(feeder.shots[0]), (std::vector<std::string>{"../"}));
    EXPECT_EQ(feeder.shots[0].Attr(3, 3), ChooserColors[dlpick::AltHigh]);
    feeder.shots.clear();
    EXPECT_EQ(List("/*.nothing-here", {keys::Esc}), 0);
    EXPECT_EQ(Header(feeder.shots[0]), "/*.nothing-here");
    // What the root holds differs between machines, so only the form of the items is checked:
    // directories, none of them "." or "..".
    for (const std::string& item : Items(feeder.shots[0])) {
        EXPECT_NE(item, "../");
        EXPECT_NE(item, "./");
        EXPECT_EQ(item.back(), '/') << item;
    }
    // ".." leads to the parent.
    feeder.shots.clear();
    List(top + "/empty/*.map", {keys::Enter, keys::Esc});
    EXPECT_EQ(Header(feeder.shots[1]), top + "/*.map");
}

// Code 2 is an empty listing, 3 a typed file that does not exist, 1 a directory that does not
// exist and 5 a window without room for a column. Only code 3 still returns a name, the full path
// the file would have, which lets a caller use it for a new file.
TEST_F(ListTest, ResultCodes) {
    EXPECT_EQ(List("*.zzz", {}, 0x27), 2);  // files only, none matches
    EXPECT_EQ(name, "");
    EXPECT_EQ(List("missing.map", {}), 3);
    EXPECT_EQ(name, root + "/missing.map");
    EXPECT_EQ(List("nodir/x.map", {}), 1);
    EXPECT_EQ(name, "");
    EXPECT_EQ(List("nodir/", {}), 1);
    EXPECT_EQ(List("sub", {keys::Esc}), 0);  // a typed directory is listed
    EXPECT_EQ(Header(feeder.shots.back()), root + "/sub/*.*");
    std::string n = "?";
    // Called directly because List fixes the left edge at 2. From column 70 one column of 15 and
    // the frame would pass the screen's edge at 80.
    EXPECT_EQ(GetFileName("*.map", 0x3F, 70, 2, 25, 5, ChooserColors, n), 5);  // no column fits
    EXPECT_EQ(n, "");
}

// The 600 files have zero-padded numbers, so order by name is order by number. The table must keep
// the first 500 by name, f000 to f499, in whatever order the directory yields them.
TEST_F(ListTest, AtMostFiveHundredEntries) {
    MakeDir(top + "/many");
    for (int i = 0; i < 600; ++i) {
        char b[32];
        std::snprintf(b, sizeof b, "/many/f%03d.map", i);
        Touch(top + b);
    }
    List(top + "/many/*.map", {keys::End, keys::Esc}, 0x27);
    EXPECT_EQ(entries.EntryCount, 500);
    EXPECT_EQ(entries.MaxEntries, 500);
    // 500 entries make five columns of 100 rows, so End lands in the bottom row of the fifth
    // column, which starts at 3 + 4 * 14 = 59.
    EXPECT_EQ(feeder.shots[1].Text(23, 59, 14), " f499.map     ");
    EXPECT_EQ(feeder.shots[1].Attr(23, 59), ChooserColors[dlpick::SelectAttr]);
}

// Two places of the 500 go to "../" and "deeper/", which leaves 498 for files, f000 to f497.
// Without that precedence a crowded directory could not be left or descended from.
TEST_F(ListTest, DirectoriesStayListedWhenFilesFillTheTable) {
    MakeDir(top + "/many");
    MakeDir(top + "/many/deeper");
    for (int i = 0; i < 600; ++i) {
        char b[32];
        std::snprintf(b, sizeof b, "/many/f%03d.map", i);
        Touch(top + b);
    }
    Touch(top + "/many/deeper/inner.map");
    // Home highlights "..", then Enter on the second entry opens "deeper".
    EXPECT_EQ(List(top + "/many/*.map", {keys::Home, keys::Down, keys::Enter, keys::Enter}), 0);
    EXPECT_EQ(name, top + "/many/deeper/inner.map");
    const std::vector<std::string> first = Items(feeder.shots[1]);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "../");
    EXPECT_EQ(first[1], "deeper/");
    EXPECT_EQ(first[2], "f000.map");
    // The table is full: the directories and the first 498 files.
    feeder.shots.clear();
    List(top + "/many/*.map", {keys::End, keys::Esc});
    EXPECT_EQ(entries.EntryCount, 500);
    EXPECT_EQ(feeder.shots[1].Text(23, 59, 14), " f497.map     ");
}

TEST_F(ListTest, NamesAreShownInTheScreensCodePageAndReturnedAsTheyAre) {
    // UTF-8 names: Cyrillic, a character code page 866 lacks, and bytes
    // that are no UTF-8 at all.
    MakeDir(top + "/names");
    MakeDir(top + "/names/папка");
    // The "z" also ends the hex escape before it; a digit or a letter from a to f there would be
    // read as part of the escape.
    for (const char* f : {"тест.map", "café.map", "\xFF\xFEz.map"}) Touch(top + "/names/" + f);
    Touch(top + "/names/папка/внутри.map");
    // The shown form can lose characters, so the path returned has to come from the real name:
    // "caf?.map" on the screen still yields café.map.
    ExpectChoices({
        {"a name with a character outside the code page", top + "/names/*.map", {keys::Enter}, top + "/names/café.map"},
        {"a Cyrillic name", top + "/names/*.map", {keys::Down, keys::Enter}, top + "/names/тест.map"},
        {"a name that is no UTF-8", top + "/names/*.map", {keys::End, keys::Enter}, top + "/names/\xFF\xFEz.map"},
        {"into a Cyrillic directory",
         top + "/names/*.map",
         {keys::Up, keys::Enter, keys::Enter},
         top + "/names/папка/внутри.map"},
        // Typed (code page 866) masks and names find the UTF-8 ones.
        {"a typed directory",
         top + "/names/\xAF\xA0\xAF\xAA\xA0/*.map",
         {keys::Enter},
         top + "/names/папка/внутри.map"},
        {"a typed file", top + "/names/\xE2\xA5\xE1\xE2.map", {}, top + "/names/тест.map"},
    });
    feeder.shots.clear();
    // The byte order puts "c" (0x63) before the Cyrillic lead byte 0xD1 and that before 0xFF. A
    // valid character that the code page lacks becomes one "?", and two invalid bytes become two.
    List(top + "/names/*.map", {keys::Up, keys::Enter, keys::Esc});
    // Sorted by their real bytes, shown in code page 866.
    EXPECT_EQ(Items(feeder.shots[0]), (std::vector<std::string>{"../", "\xAF\xA0\xAF\xAA\xA0/", "caf?.map",
                                                                "\xE2\xA5\xE1\xE2.map", "??z.map"}));
    EXPECT_EQ(Header(feeder.shots[2]), top + "/names/\xAF\xA0\xAF\xAA\xA0/*.map");
    EXPECT_EQ(Items(feeder.shots[2]), (std::vector<std::string>{"../", "\xA2\xAD\xE3\xE2\xE0\xA8.map"}));
}

TEST_F(ListTest, FewerEntriesWhenMemoryIsShort) {
    MakeDir(top + "/many");
    for (int i = 0; i < 20; ++i) Touch(top + "/many/f" + std::to_string(10 + i) + ".map");
    // Room for the window's cells and 100 bytes, then for five entries.
    size_t window = 76 * 23 * 2;
    // The budget counts what is already in use, hence Used() in the sum. The last 10 bytes are too
    // few for a sixth entry, and the five kept are the first by name.
    pc::heap::SetBudget(pc::heap::Used() + window + 100 + 5 * EntryRecSize + 10);
    EXPECT_EQ(List(top + "/many/*.map", {keys::Esc}, 0x27), 0);
    EXPECT_EQ(entries.EntryCount, 5);
    EXPECT_EQ(Items(feeder.shots[0]),
              (std::vector<std::string>{"f10.map", "f11.map", "f12.map", "f13.map", "f14.map"}));
    // Room for a single entry counts as none: the call gives code 4 before it reads a key.
    pc::heap::SetBudget(pc::heap::Used() + window + 100 + EntryRecSize);
    EXPECT_EQ(List(top + "/many/*.map", {}, 0x27), 4);
    pc::heap::SetBudget(pc::heap::Unlimited);
}

TEST_F(ListTest, ChDirModeEntersTheDirectories) {
    options.ChDirMode = true;
    char b[4096];
    EXPECT_EQ(List("sub", {}), 0);
    EXPECT_EQ(std::string(getcwd(b, sizeof b)), root + "/sub");
    EXPECT_EQ(List("nodir", {}), 3);
    EXPECT_EQ(std::string(getcwd(b, sizeof b)), root + "/sub");
    EXPECT_EQ(List("../*.map", {keys::Enter}), 0);
    EXPECT_EQ(name, root + "/Mixed.Map");
    EXPECT_EQ(std::string(getcwd(b, sizeof b)), root);  // left in the listed directory
    options.ChDirMode = false;
}

TEST_F(ListTest, OptionsForNames) {
    // False shows names in lower case; true leaves them in their own case and does not raise them.
    // Sorting goes by the real names either way, so "mixed.map" stays before "alpha.map".
    options.DirsUpper = false;
    options.FilesUpper = false;
    List("*.map", {keys::Enter});
    EXPECT_EQ(Items(feeder.shots[0]),
              (std::vector<std::string>{"../", "zdir/", "sub/", "mixed.map", "net.map", "alpha.map", "averyve~.map"}));
    EXPECT_EQ(name, root + "/Mixed.Map");  // the real name all the same
    options.DirsUpper = options.FilesUpper = true;
    options.ShowExtension = false;
    feeder.shots.clear();
    List("*.map", {keys::Esc});
    // Without extensions an item is 8 characters and a blank on each side, 10 columns instead of
    // 14.
    EXPECT_EQ(Items(feeder.shots[0], 10),
              (std::vector<std::string>{"../", "Zdir/", "sub/", "Mixed", "NET", "alpha", "averyve~"}));
    options.ShowExtension = true;
    // Directories now sort among the files by name, and the highlight starts on the first entry
    // instead of the first file.
    options.SeparateDirs = false;
    feeder.shots.clear();
    List("*.map", {keys::Esc});
    EXPECT_EQ(Items(feeder.shots[0]),
              (std::vector<std::string>{"../", "Mixed.Map", "NET.MAP", "Zdir/", "alpha.map", "averyve~.map", "sub/"}));
    EXPECT_EQ(feeder.shots[0].Attr(3, 3), ChooserColors[dlpick::AltHigh]);  // the first entry
    options.SeparateDirs = true;
}

TEST_F(ListTest, ALongPathShowsItsEndButIsReturnedWhole) {
    std::string deep = root;
    // Four levels of 31 characters add 124 to the path, more than the 76 columns of the title
    // whatever the length of root.
    for (int i = 0; i < 4; ++i) {
        deep += "/a_rather_long_directory_name_" + std::to_string(i);
        MakeDir(deep);
    }
    Touch(deep + "/net.map");
    List(deep + "/*.map", {keys::Enter});
    EXPECT_EQ(name, deep + "/net.map");
    // The long mask widens the window to the screen's edge: frame columns
    // 2 and 79, 76 columns inside, all taken by the title.
    const Screen& s = feeder.shots[0];
    std::string title = s.Text(2, 3, 76);
    // The title is cut at its front, with "~" in place of what is lost, so that the mask and the
    // innermost directory stay readable.
    std::string tail = "name_3/*.map ";
    EXPECT_EQ(title.substr(0, 2), " ~");
    EXPECT_EQ(title.substr(76 - tail.size()), tail);
    EXPECT_EQ(s.Char(2, 2), 0xDA);
    EXPECT_EQ(s.Char(2, 79), 0xBF);
    EXPECT_EQ(s.Char(4, 79), 0xD9);
    EXPECT_EQ(s.Attr(3, 79), 0x7F);
    // The 76 interior columns give items of 76 / 5 = 15, one wider than in the usual window, so
    // the second starts at column 18.
    EXPECT_EQ(s.Text(3, 3, 15), " ../           ");
    EXPECT_EQ(s.Text(3, 18, 15), " net.map       ");
}
