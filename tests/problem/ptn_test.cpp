// The pattern file: both header forms, the pattern lines, the hole list,
// every refusal with its message and place, and the memory thresholds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/heap.h"
#include "problem/ptn.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/bad_task_files.h"

namespace {

using namespace probltest;
using probl::TPattrn;
using probl::TPtn;

// Each test holds its loaded task in ptn. TearDown frees it before the members are destroyed, so
// HeapGuard, which checks in its destructor, finds it given back; a test that makes further
// objects has to call Done on them itself.
class PtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::heap::SetBudget(pc::heap::Unlimited);
        StartScreen();
    }
    void TearDown() override {
        if (ptn) ptn->Done();
    }
    // Loads text as a pattern file; err gets the refusal.
    TPtn* Load(const std::string& text) {
        // The earlier task goes first, so TPattrn pointers taken from it are invalid after this.
        // On a refusal ptn becomes nullptr and TearDown has nothing to free.
        if (ptn) ptn->Done();
        err = {};
        ptn = TPtn::Load(dir.Write("t.ptn", text), err);
        return ptn;
    }
    std::vector<TPattrn*> Lines() const {
        std::vector<TPattrn*> v;
        for (TPattrn* p = ptn->FirstPattrn; p; p = p->Next) v.push_back(p);
        return v;
    }
    // HardNeurons is the number of used places in HoleList; the values are entry numbers counted
    // from 1.
    std::vector<int> Holes() const { return std::vector<int>(ptn->HoleList, ptn->HoleList + ptn->HardNeurons); }

    TempDir dir;
    HeapGuard heap;
    TPtn* ptn = nullptr;
    net::Error err;
};

// The empty third line marks the two-name header. The counts 2, 3 and 0 add up to 5 entries, and
// NValBeg is the sum of the counts before a line: 0, 2, 5. Only the first line starts with a star,
// so entries 1 and 2 are the holes.
TEST_F(PtnTest, TwoNameHeaderThenPatternLines) {
    ASSERT_NE(Load("Apples and more\nPears\n\n* 2 colour\n 3 size\nw 0 nothing\n"), nullptr);
    EXPECT_EQ(ptn->RedName, "Apples and");  // cut to 10 characters
    EXPECT_EQ(ptn->BlueName, "Pears");
    EXPECT_EQ(ptn->NPtrns, 3);
    EXPECT_EQ(ptn->EntrySize, 5);
    EXPECT_EQ(ptn->NeuFieldLeng, 8);  // " nothing"
    EXPECT_EQ(Holes(), (std::vector<int>{1, 2}));
    EXPECT_EQ(ptn->HoleList[2], 0);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(ptn->LastPattrn, lines[2]);
    EXPECT_EQ(lines[0]->NVal, 2);
    EXPECT_EQ(lines[0]->NValBeg, 0);
    EXPECT_EQ(lines[0]->Label(), " colour");
    EXPECT_EQ(lines[1]->NVal, 3);
    EXPECT_EQ(lines[1]->NValBeg, 2);
    EXPECT_EQ(lines[1]->Label(), " size");
    // A count of 0 covers nothing but is a line with its label.
    EXPECT_EQ(lines[2]->NVal, 0);
    EXPECT_EQ(lines[2]->NValBeg, 5);
    EXPECT_EQ(lines[2]->Label(), " nothing");
    EXPECT_FALSE(err) << err.Text();
}

// With no third line to tell the header forms apart, the second line is the blue name and not a
// pattern, with or without a line end behind it.
TEST_F(PtnTest, FileOfTwoLinesIsTwoNames) {
    for (const char* text : {"Red one two\nBlue\n", "Red one two\nBlue"}) {
        ASSERT_NE(Load(text), nullptr) << text;
        EXPECT_EQ(ptn->RedName, "Red one tw");
        EXPECT_EQ(ptn->BlueName, "Blue");
        EXPECT_EQ(ptn->NPtrns, 0);
        EXPECT_EQ(ptn->EntrySize, 0);
        EXPECT_EQ(ptn->FirstPattrn, nullptr);
    }
}

TEST_F(PtnTest, OneLineHeaderSplitsAtTheFirstBlank) {
    ASSERT_NE(Load("Good   Bad and ugly\n* 2 a\n 1 b\n*x 3 c\n"), nullptr);
    EXPECT_EQ(ptn->RedName, "Good");
    EXPECT_EQ(ptn->BlueName, "Bad and ug");
    EXPECT_EQ(ptn->NPtrns, 3);
    EXPECT_EQ(ptn->EntrySize, 6);
    EXPECT_EQ(Holes(), (std::vector<int>{1, 2, 4, 5, 6}));
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]->NValBeg, 2);
    EXPECT_EQ(lines[2]->NValBeg, 3);
    EXPECT_EQ(ptn->NeuFieldLeng, 6);

    // Without a blank the whole line is the blue name.
    ASSERT_NE(Load("Classes\n 1 a\n 1 b\n"), nullptr);
    EXPECT_EQ(ptn->RedName, "");
    EXPECT_EQ(ptn->BlueName, "Classes");
    EXPECT_EQ(ptn->NPtrns, 2);
}

TEST_F(PtnTest, EmptyFileIsAnEmptyTask) {
    ASSERT_NE(Load(""), nullptr);
    EXPECT_EQ(ptn->RedName, "");
    EXPECT_EQ(ptn->BlueName, "");
    EXPECT_EQ(ptn->NPtrns, 0);
    EXPECT_EQ(ptn->EntrySize, 0);
    EXPECT_EQ(ptn->HardNeurons, 0);
    EXPECT_EQ(ptn->FirstPattrn, nullptr);
    EXPECT_FALSE(err) << err.Text();
}

TEST_F(PtnTest, CountsAndMarkers) {
    struct Case {
        const char* line;
        int nval, holes;
        const char* label;
    } cases[] = {
        {"x 0010 ten", 1, 0, " ten"},  // only three characters count
        {"x 0641", 64, 0, ""},         // "064"
        {"x $1F hex", 31, 0, " hex"},
        {"x +5", 5, 0, ""},
        {"x    7   far", 7, 0, "   far"},  // blanks before the count skipped
        {"* 3", 3, 3, ""},
        {"*field 2 f", 2, 2, " f"},
        {"a* 2 star later", 2, 0, " star later"},
        {" 2 no marker word", 2, 0, " no marker word"},
        {"  * 2 blank first", 0, 0, nullptr},  // the count is "*": fails
    };
    for (const Case& c : cases) {
        // The fixed header leaves the case as the only pattern line, so EntrySize equals its
        // count. The first word ends at the first blank, and only a star as its first character
        // marks holes: "*field" does, "a*" does not.
        Load(std::string("A\nB\n\n") + c.line + "\n");
        // A null label stands for a line that must be refused; an empty one is a valid label.
        if (!c.label) {
            EXPECT_EQ(ptn, nullptr) << c.line;
            EXPECT_EQ(err.Message, probl::IncorrectPtn) << c.line;
            continue;
        }
        EXPECT_FALSE(err) << c.line;
        ASSERT_NE(ptn, nullptr) << c.line;
        ASSERT_NE(ptn->FirstPattrn, nullptr);
        EXPECT_EQ(ptn->FirstPattrn->NVal, c.nval) << c.line;
        EXPECT_EQ(ptn->EntrySize, c.nval) << c.line;
        EXPECT_EQ(ptn->HardNeurons, c.holes) << c.line;
        EXPECT_EQ(ptn->FirstPattrn->Label(), c.label) << c.line;
    }
}

TEST_F(PtnTest, EveryRefusedLineSaysIncorrectAndWhere) {
    for (const badfiles::BadFile& bad : badfiles::Patterns) {
        EXPECT_EQ(Load(bad.text), nullptr) << bad.why;
        EXPECT_EQ(err.Message, probl::IncorrectPtn) << bad.why;
        EXPECT_EQ(err.Line, bad.line) << bad.why;
        EXPECT_EQ(err.Column, bad.column) << bad.why;
        EXPECT_FALSE(err.What.empty()) << bad.why;
        EXPECT_EQ(err.Path, dir.Path("t.ptn")) << bad.why;
    }
    // 64 entries exactly are accepted.
    ASSERT_NE(Load("A\nB\n\nx 60\ny 4\nz 0\n"), nullptr);
    // 60 + 4 reaches the limit, and a count of 0 behind it still fits.
    EXPECT_EQ(ptn->EntrySize, 64);
}

// "x 1 " takes 4 of the 80 characters, so 76 of the 100 letters stay and the label has 77 with its
// blank. NPtrns is 2 because the tail is dropped and not read as a line of its own.
TEST_F(PtnTest, LongLinesAreCutTo80Characters) {
    const std::string tail(100, 'a');
    ASSERT_NE(Load("A\nB\n\nx 1 " + tail + "\ny 2\n"), nullptr);
    ASSERT_NE(ptn->FirstPattrn, nullptr);
    EXPECT_EQ(ptn->FirstPattrn->Label(), " " + std::string(76, 'a'));
    EXPECT_EQ(ptn->NeuFieldLeng, 77);
    EXPECT_EQ(ptn->NPtrns, 2);
    EXPECT_EQ(ptn->EntrySize, 3);
    // A count standing behind column 80 is lost with the tail.
    EXPECT_EQ(Load("A\nB\n\n" + std::string(80, 'y') + " 5\n"), nullptr);
    EXPECT_EQ(err.Message, probl::IncorrectPtn);
}

// The third line holds only a carriage return and must still count as empty, or the header would
// be taken for the one-line form.
TEST_F(PtnTest, LineEndsOfBothKinds) {
    ASSERT_NE(Load("A\r\nB\r\n\r\n* 2 x\r\n 1 y\r\n"), nullptr);
    EXPECT_EQ(ptn->RedName, "A");
    EXPECT_EQ(ptn->BlueName, "B");
    EXPECT_EQ(ptn->EntrySize, 3);
    EXPECT_EQ(ptn->LastPattrn->Label(), " y");
}

TEST_F(PtnTest, UnreadableFileIsAnIOError) {
    // A FIFO and /dev/zero (also through a link) are no regular files:
    // refused at once instead of blocking in the open or reading forever.
    ASSERT_EQ(mkfifo(dir.Path("fifo.ptn").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.Path("zero.ptn").c_str()), 0);
    const std::string paths[] = {dir.Path("missing.ptn"), dir.path(), dir.Path("fifo.ptn"), "/dev/zero",
                                 dir.Path("zero.ptn")};
    for (const std::string& path : paths) {
        net::Error e;
        EXPECT_EQ(TPtn::Load(path, e), nullptr) << path;
        EXPECT_EQ(e.Message, probl::PtnIOError) << path;
        EXPECT_EQ(e.Line, 1) << path;
        EXPECT_EQ(e.Column, 1) << path;
        EXPECT_EQ(e.Path, path);
    }
}

// MkPtnLine updates the owner's totals itself, so a refusal must leave no trace in them: 60 + 5
// would exceed 64, -2 is negative, and "noblank" has no count behind a blank.
TEST_F(PtnTest, FailedLineLeavesTheOwnerAsItWas) {
    ASSERT_NE(Load("A\nB\n\n* 60 x\n"), nullptr);
    for (const char* line : {"* 5 too many", "* -2", "noblank"}) {
        net::Error e;
        EXPECT_EQ(TPattrn::MkPtnLine(line, *ptn, e), nullptr) << line;
        EXPECT_EQ(e.Message, probl::IncorrectPtn) << line;
        EXPECT_GT(e.Column, 0) << line;
        EXPECT_EQ(ptn->EntrySize, 60);
        EXPECT_EQ(ptn->HardNeurons, 60);
        EXPECT_EQ(ptn->NeuFieldLeng, 6);
        EXPECT_EQ(ptn->HoleList[60], 0);
    }
    // A line that fits is built but not linked.
    net::Error e;
    TPattrn* p = TPattrn::MkPtnLine("* 4 the rest of them", *ptn, e);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(e);
    EXPECT_EQ(p->NValBeg, 60);
    EXPECT_EQ(ptn->EntrySize, 64);
    EXPECT_EQ(ptn->HoleList[63], 64);
    EXPECT_EQ(ptn->NeuFieldLeng, 17);
    // Linking is left to the caller: the totals already include the new line, but the list still
    // has just the one from the file.
    EXPECT_EQ(ptn->LastPattrn, ptn->FirstPattrn);
    // Being outside the owner's list, p has to be freed here.
    p->Done();
}

// --- memory ------------------------------------------------------------------------

// Loads path with a budget that leaves `spare` bytes beyond what is in use
// plus `reserved`; whether it loaded, and the refusal.
struct Spared {
    bool loaded = false;
    net::Error err;
};
Spared LoadWithSpare(const std::string& path, size_t reserved, size_t spare) {
    Spared r;
    // The budget limits the heap as a whole, hence Used() is added. The reserved part is for
    // objects Load makes before the check under test, which then sees just the spare bytes.
    pc::heap::SetBudget(pc::heap::Used() + reserved + spare);
    TPtn* p = TPtn::Load(path, r.err);
    pc::heap::SetBudget(pc::heap::Unlimited);
    r.loaded = p != nullptr;
    if (p) p->Done();
    return r;
}

TEST_F(PtnTest, OneLineHeaderNeeds108Bytes) {
    const std::string path = dir.Write("m.ptn", "A B\n 1 a\n 1 b\n");
    const Spared short1 = LoadWithSpare(path, sizeof(TPtn), 107);
    EXPECT_FALSE(short1.loaded);
    EXPECT_EQ(short1.err.Message, probl::PtnOutOfMemory);
    EXPECT_EQ(short1.err.Line, 2) << "before the two lines of the header";
    // With 108 bytes both lines fit.
    const Spared enough = LoadWithSpare(path, sizeof(TPtn), 108);
    EXPECT_TRUE(enough.loaded) << enough.err.Text();
}

TEST_F(PtnTest, FurtherLinesNeed14Bytes) {
    const std::string path = dir.Write("m.ptn", "A\nB\n\n 1 a\n");
    const Spared r = LoadWithSpare(path, sizeof(TPtn), 13);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.err.Message, probl::PtnOutOfMemory);
    EXPECT_EQ(r.err.Line, 4);
}

TEST_F(PtnTest, LabelNeedsMoreThanItsLength) {
    const std::string path = dir.Write("m.ptn", "A\nB\n\n 1 abcdef\n");  // label of 7
    // Reserving the TPattrn too takes the load past the line object to the label. For its 7
    // characters 7 bytes are refused and 8 suffice. Column 3 is the blank behind the count, where
    // the label starts.
    const Spared r = LoadWithSpare(path, sizeof(TPtn) + sizeof(TPattrn), 7);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.err.Message, probl::PtnOutOfMemory);
    EXPECT_EQ(r.err.Column, 3) << "at the label";
    const Spared enough = LoadWithSpare(path, sizeof(TPtn) + sizeof(TPattrn), 8);
    EXPECT_TRUE(enough.loaded) << enough.err.Text();
}

}  // namespace
