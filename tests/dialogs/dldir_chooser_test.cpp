/*
 * Runs the whole file chooser with scripted keys and looks at the screens it showed on the way.
 * The feeder stores one shot at each key read, so shots[i] is the screen on which key i of the
 * script was awaited; most checks pick their shot by counting keys. Besides the returned name the
 * tests check that no keys are left over, and several that the working directory is back at root,
 * since the chooser moves through directories while it runs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "dialogs/dldir.h"
#include "pc/heap.h"
#include "pc/program.h"
#include "screen/tograph.h"
#include "tests/dialogs/dldir_fixture.h"

using namespace dldir;
using namespace dialogtest;

namespace {

uint16_t K(char c) { return keys::WordOfChar(c); }

// A failed getcwd gives an empty string, which cannot pass for root in the comparisons.
std::string Cwd() {
    char b[4096];
    return getcwd(b, sizeof b) ? b : "";
}

class ChooserTest : public DirTest {
protected:
    // Queues the keys before the call, since FileName returns only when the dialog is over; a key
    // still pending afterwards means that it ended earlier than the script expected.
    std::string Choose(std::initializer_list<uint16_t> ks, const std::string& ext = "map") {
        feeder.Keys(ks);
        std::string r = FileName("Choose Map", ext);
        EXPECT_EQ(feeder.Pending(), 0u) << "keys left unread";
        return r;
    }
    // Shots that show the no-file box, the drive box, a message box.
    static bool NoFileBox(const Screen& s) { return s.Text(9, 31, 19) == " No file selected. "; }
    static bool DriveBox(const Screen& s) { return s.Text(9, 30, 21) == " Enter drive letter. "; }
    static bool Message(const Screen& s, const std::string& m) {
        // A message box is at least 14 columns wide and centred on 80. "Incorrect Drive." has 16
        // characters, so its text starts at column (80 - 16) / 2 = 32.
        int w = std::max(int(m.size()), 14);
        return s.Text(9, (80 - w) / 2, int(m.size())) == m;
    }
};

}  // namespace

TEST_F(ChooserTest, TheChooserScreen) {
    Graphics();
    tograph::TClearWindow(0, 0, 25, 80, 0x07);
    tograph::TWriteString("before", 0, 0, 0x07);
    // Taken with known text on the screen, for the comparison at the end of the test.
    Screen before = ShownScreen();
    EXPECT_EQ(Choose({keys::Enter}), root + "/Mixed.Map");
    const Screen& s = feeder.shots[0];
    // Background pattern and the caption centred on row 0.
    EXPECT_EQ(s.Char(0, 0), 0xB2);
    EXPECT_EQ(s.Attr(0, 0), 0x42);
    EXPECT_EQ(s.Char(24, 79), 0xB2);
    EXPECT_EQ(s.Text(0, 34, 12), " Choose Map ");
    EXPECT_EQ(s.Attr(0, 34), 0x8F);
    EXPECT_EQ(s.Char(0, 33), 0xB2);
    // The list: frame from (2, 2) to column 77, title centred over 2 .. 78.
    EXPECT_EQ(s.Char(2, 2), 0xDA);
    EXPECT_EQ(s.Char(2, 77), 0xBF);
    EXPECT_EQ(s.Char(5, 2), 0xC0);
    EXPECT_EQ(s.Char(5, 77), 0xD9);
    EXPECT_EQ(s.Attr(2, 2), 0x7F);
    std::string title = " " + root + "/*.map ";
    // The title is centred over 77 columns from column 2: with 25 characters it starts at 2 + 52 /
    // 2 = 28. The character just before it must still be the frame line.
    int hs = 2 + (77 - int(title.size())) / 2;
    EXPECT_EQ(s.Text(2, hs, int(title.size())), title);
    EXPECT_EQ(s.Attr(2, hs), 0x7F);
    EXPECT_EQ(s.Char(2, hs - 1), 0xC4);
    // Shadow: row 6 from column 3, column 78 from row 3.
    EXPECT_EQ(s.Attr(6, 3), 0x08);
    EXPECT_EQ(s.Attr(6, 78), 0x08);
    EXPECT_EQ(s.Attr(3, 78), 0x08);
    // The shadow is set off by one row and one column, so the cells right of the top corner and
    // below the left corner keep the background's attribute.
    EXPECT_EQ(s.Attr(2, 78), 0x42);
    EXPECT_EQ(s.Attr(6, 2), 0x42);
    // Items in the chooser's colours, the first file highlighted.
    EXPECT_EQ(s.Attr(3, 3), 0x70);
    EXPECT_EQ(s.Attr(4, 17), 0x1E);
    EXPECT_EQ(s.Text(4, 17, 14), " Mixed.Map    ");
    // Blinking off, so that attribute bit 7 gives a bright background.
    EXPECT_FALSE(pc::adapter().Blink());
    // Closing the chooser must bring back every character and attribute that it covered.
    EXPECT_EQ(ShownScreen().cells, before.cells);
}

TEST_F(ChooserTest, EscThenNoGivesUp) {
    EXPECT_EQ(Choose({keys::Esc, K('n')}), "");
    // An ASSERT, because the next line indexes the second shot.
    ASSERT_EQ(feeder.shots.size(), 2u);
    const Screen& s = feeder.shots[1];
    EXPECT_TRUE(NoFileBox(s));
    EXPECT_EQ(s.Char(0, 0), 0xB0);
    EXPECT_EQ(s.Attr(0, 0), 0x67);
    EXPECT_EQ(s.Char(9, 28), 0xDA);
    EXPECT_EQ(s.Char(13, 52), 0xD9);
    EXPECT_EQ(s.Attr(9, 28), 0x4F);
    EXPECT_EQ(s.Attr(9, 31), 0x4E);
    // Foreground and background are the same colour here, so the inside of the box looks solid
    // whatever character it holds.
    EXPECT_EQ(s.Attr(10, 30), 0x44);
    EXPECT_EQ(s.Text(11, 30, 19), " Try again ?  [Y]  ");
    EXPECT_EQ(s.Attr(11, 30), 0x4E);
    EXPECT_EQ(Cwd(), root);
}

// Each script starts with Esc, which leads to the no-file box; y, Y or Enter there goes on to the
// drive box. A refused letter brings up a message that takes one key to dismiss, hence the Space
// after each of d, 1 and - in the case that expects three messages.
TEST_F(ChooserTest, DriveDialog) {
    struct Case {
        const char* what;
        std::initializer_list<uint16_t> ks;
        std::string want;
        int incorrect;  // "Incorrect Drive." boxes shown
    } cases[] = {
        {"C, then all files", {keys::Esc, K('y'), K('C'), keys::Enter}, root + "/Mixed.Map", 0},
        {"c works too", {keys::Esc, keys::Enter, K('c'), keys::Esc, K('n')}, "", 0},
        {"Enter keeps the drive", {keys::Esc, K('y'), keys::Enter, keys::Down, keys::Enter}, root + "/NET.MAP", 0},
        {"another letter, a digit, a sign",
         {keys::Esc, K('Y'), K('d'), keys::Space, K('1'), keys::Space, K('-'), keys::Space, K('c'), keys::Esc, K('n')},
         "",
         3},
        {"function keys are ignored", {keys::Esc, K('y'), keys::F(2), keys::Left, K('c'), keys::Esc, K('n')}, "", 0},
        {"Esc in the drive box", {keys::Esc, K('y'), keys::Esc}, "", 0},
    };
    for (const Case& c : cases) {
        // Shots pile up over calls, so they are dropped here to keep one case's boxes out of the
        // next count.
        feeder.shots.clear();
        EXPECT_EQ(Choose(c.ks), c.want) << c.what;
        int incorrect = 0, drive = 0;
        for (const Screen& s : feeder.shots) {
            // Each message waits for just one key, so the number of shots showing it equals the
            // number of boxes.
            incorrect += Message(s, "Incorrect Drive.");
            drive += DriveBox(s);
        }
        EXPECT_EQ(incorrect, c.incorrect) << c.what;
        // Only a lower bound, because the box is shot again for every ignored key and after every
        // refused letter.
        EXPECT_GE(drive, 1) << c.what;
        EXPECT_EQ(Cwd(), root) << c.what;
    }
}

TEST_F(ChooserTest, DriveBoxShowsTheLetter) {
    // Key q is read in shot 2, the Enter that dismisses the message in shot 3, and the closing Esc
    // in shot 4.
    Choose({keys::Esc, K('y'), K('q'), keys::Enter, keys::Esc});
    // y, then the drive box with "C", the message, the box again with "q".
    const Screen& first = feeder.shots[2];
    EXPECT_TRUE(DriveBox(first));
    EXPECT_EQ(first.Char(11, 39), 'C');
    EXPECT_EQ(first.Attr(11, 39), 0x1E);
    EXPECT_EQ(first.Attr(10, 30), 0x11);
    EXPECT_EQ(first.Attr(9, 28), 0x1F);
    EXPECT_TRUE(Message(feeder.shots[3], "Incorrect Drive."));
    EXPECT_EQ(feeder.shots[4].Char(11, 39), 'q');
}

TEST_F(ChooserTest, AfterTheDriveDialogEveryFileIsListed) {
    Choose({keys::Esc, K('y'), K('c'), keys::Esc, K('n')});
    // Shot 3 is the list that opens after the drive letter, where the second Esc is read. Its
    // pattern is *.* although the call asked for map files.
    const Screen& s = feeder.shots[3];
    EXPECT_TRUE(s.Has("/tree/*.* "));
    EXPECT_TRUE(s.Has(" noext "));
    EXPECT_TRUE(s.Has(" notes.txt "));
    EXPECT_FALSE(s.Has(".hidden"));
}

TEST_F(ChooserTest, NoMatchAtAllShowsTheNoFileDialogAtOnce) {
    // Without directories (the root lists its own) a listing can be empty:
    // a directory whose only entry is ".." still shows it.
    ASSERT_EQ(chdir((top + "/empty").c_str()), 0);
    feeder.Keys({keys::Esc, K('n')});
    EXPECT_EQ(FileName("Choose Map", "map"), "");
    EXPECT_TRUE(feeder.shots[0].Has(" ../ "));
    EXPECT_TRUE(NoFileBox(feeder.shots[1]));
    std::string n;
    // No keys are queued for this call: it is expected to return 2 at once, without waiting for a
    // choice.
    EXPECT_EQ(GetFileName("*.map", 0x27, 2, 2, 25, 5, ChooserColors, n), 2);
}

// The answer is the directory whose list was open when the choice was made, not the highlighted
// entry: Space on sub still gives root, while Enter goes into sub and a second Enter there gives
// root/sub.
TEST_F(ChooserTest, DirNameReturnsTheListedDirectory) {
    struct Case {
        const char* what;
        std::initializer_list<uint16_t> ks;
        std::string want;
    } cases[] = {
        {"Enter on a file", {keys::Enter}, root},
        {"into sub, Enter on its file", {keys::Up, keys::Enter, keys::Enter}, root + "/sub"},
        {"Space on a directory", {keys::Up, keys::Space}, root},
        {"into sub and up again", {keys::Up, keys::Enter, keys::Home, keys::Enter, keys::Enter}, root},
        {"given up", {keys::Esc, K('n')}, ""},
    };
    for (const Case& c : cases) {
        feeder.Keys(c.ks);
        EXPECT_EQ(DirName("Path to the Map", "map"), c.want) << c.what;
        EXPECT_EQ(feeder.Pending(), 0u) << c.what;
        EXPECT_EQ(Cwd(), root) << c.what;
        // DirName must leave this option off however it ended, given up included.
        EXPECT_FALSE(options.ChDirMode);
    }
}

TEST_F(ChooserTest, NoMemoryForTheEntriesEndsTheProgram) {
    // The statement runs in a process of its own, so neither the small heap budget nor the exit
    // reaches the other tests. ExitProc is set to a lambda without captures, hence the static
    // pointer to the feeder. The first 4000 bytes of the budget are 80 x 25 cells of 2 bytes. The
    // hook prints row 9 of the first shot to standard error, where the pattern looks for the
    // message. Should FileName return after all, exit status 1 fails the test, which expects 0.
    EXPECT_EXIT(
        {
            feeder.Key(keys::Enter);
            static Feeder* f = &feeder;
            pc::ExitProc = [] { std::fprintf(stderr, "shown: [%s]\n", f->shots.at(0).Text(9, 30, 20).c_str()); };
            // The whole screen's cells and the message box fit, the entries do not.
            pc::heap::SetBudget(pc::heap::Used() + 4000 + 1000);
            FileName("Choose Map", "map");
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "shown: \\[   Out of memory!   \\]");
}
