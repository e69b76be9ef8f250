// The problem-book file: pages, examples, the chain through the book, every
// refusal with its message and place, the reload of the previous book and
// the memory checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "book/book.h"
#include "pc/heap.h"
#include "problem/ptn.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/bad_task_files.h"

namespace {

using namespace probltest;
using vesk::TExample;
using vesk::TPage;

// A pattern description of n entries (n lines of one entry).
std::string Task(int n) {
    // The two name lines and the blank line come before the entries, so n = 0 still gives a
    // description, one without entries.
    std::string t = "A\nB\n\n";
    for (int i = 0; i < n; ++i) t += "x 1\n";
    return t;
}

// Fixture for the tests here: a test writes a book file into dir, reads it through u against the
// current pattern description, then checks book and errors. A later read in the same test sees the
// state the earlier one left, and several tests rely on that.
class BookTest : public ::testing::Test {
protected:
    // Two tests set a heap budget, so it is lifted first; a limit carried over would make the
    // set-up itself run out of memory.
    void SetUp() override {
        pc::heap::SetBudget(pc::heap::Unlimited);
        StartScreen();
        UseTask(2);
    }
    // A failed ASSERT here leaves only this helper, not the calling test. The entry count decides
    // how many numbers the reader takes per example, so it has to be set before a book is read.
    void UseTask(int n) {
        u.SetPtn(dir, Task(n));
        ASSERT_NE(u.ptn, nullptr);
        ASSERT_EQ(u.ptn->EntrySize, n);
    }
    std::string Book(const std::string& name, const std::string& text) { return dir.Write(name, text); }
    // Reads the book at path; errors gets its failures.
    void GetBook(const std::string& path) { errors = u.GetBook(path); }
    // The name is the same for each call, so a second Read in one test overwrites the file and
    // counts as a read under the current book's own path.
    void Read(const std::string& text) { GetBook(Book("b.pbl", text)); }
    // The messages of the latest reading.
    std::vector<std::string> Messages() const { return probltest::Messages(errors); }
    // The examples along the chain from the first page.
    std::vector<TExample*> Chain() const {
        // Only the first page is needed: the last example of a page links to the first of the
        // next, and Next is null just at the end of the book.
        std::vector<TExample*> v;
        if (book.FirstPage)
            for (TExample* e = book.FirstPage->FirstEx; e; e = e->Next) v.push_back(e);
        return v;
    }
    int Pages() const {
        int n = 0;
        for (TPage* p = book.FirstPage; p; p = p->Next) ++n;
        return n;
    }

    // Declared before u, so it is destroyed after u and what u holds.
    HeapGuard heap;
    TempDir dir;
    Units u;
    // Bound to u.book, so u has to be declared first. One test goes on using it after u.Reset(),
    // which therefore has to leave the Book object in place.
    vesk::Book& book = u.book;
    std::vector<net::Error> errors;
};

const std::vector<std::string> Incorrect = {vesk::IncorrectPbl};

TEST_F(BookTest, OnePageOfExamples) {
    // The header 1 2 asks for one Red and two Blue examples. Each example is a values line and a
    // side line; "l" and "Left" both mean Blue, and the empty line between examples is skipped.
    Read("1 2\n0.5 -1\nR\n2e-1 3\nl\n\n7 8 ignored\nLeft\n");
    EXPECT_TRUE(Messages().empty());
    ASSERT_NE(book.FirstPage, nullptr);
    TPage* p = book.FirstPage;
    EXPECT_EQ(book.CurrPage, p);
    EXPECT_EQ(book.PageNum, 1);
    EXPECT_EQ(p->NRed, 1);
    EXPECT_EQ(p->NBlue, 2);
    EXPECT_EQ(p->NEx, 3);
    EXPECT_EQ(p->Next, nullptr);
    auto ex = Chain();
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_EQ(p->FirstEx, ex[0]);
    EXPECT_EQ(p->LastEx, ex[2]);
    EXPECT_EQ(ex[0]->Ex[0], net::RealType(0.5));
    EXPECT_EQ(ex[0]->Ex[1], net::RealType(-1));
    // 0.2 has no exact binary form, so the number read from 2e-1 has to round to the same RealType
    // as the literal.
    EXPECT_EQ(ex[1]->Ex[0], net::RealType(0.2));
    EXPECT_EQ(ex[2]->Ex[1], net::RealType(8));
    EXPECT_FALSE(ex[0]->ExType);
    EXPECT_TRUE(ex[1]->ExType);
    EXPECT_TRUE(ex[2]->ExType);
    // 120, 130 is where a mark for the output (0, 0) lies, since marks are drawn at (round(100 X)
    // + 120, round(100 Y) + 130).
    for (TExample* e : ex) {
        EXPECT_EQ(e->H, net::RealType(0));
        EXPECT_EQ(e->Xp, 120);
        EXPECT_EQ(e->Yp, 130);
        EXPECT_EQ(e->Weight, '1');
    }
    EXPECT_EQ(book.EntrySize, 2);
}

TEST_F(BookTest, TwoPagesFormOneChain) {
    // Empty lines stand before the first header, between the pages and at the end. The values 1 to
    // 5 number the examples in file order, so the loop below checks the order across the page
    // boundary.
    Read("\n\n1 1\n1 1\nR\n2 2\nL\n\n\n2 1\n3 3\nR\n4 4\nR\n5 5\nL\n\n");
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Pages(), 2);
    TPage* first = book.FirstPage;
    TPage* second = first->Next;
    EXPECT_EQ(first->LastEx->Next, second->FirstEx);
    EXPECT_EQ(second->LastEx->Next, nullptr);
    auto ex = Chain();
    ASSERT_EQ(ex.size(), 5u);
    for (size_t i = 0; i < ex.size(); ++i) EXPECT_EQ(ex[i]->Ex[0], net::RealType(double(i + 1)));
    EXPECT_EQ(second->NRed, 2);
    EXPECT_EQ(second->NBlue, 1);

    // NextPage goes round.
    EXPECT_EQ(book.CurrPage, first);
    vesk::NextPage(book);
    EXPECT_EQ(book.CurrPage, second);
    EXPECT_EQ(book.PageNum, 2);
    vesk::NextPage(book);
    EXPECT_EQ(book.CurrPage, first);
    EXPECT_EQ(book.PageNum, 1);
}

TEST_F(BookTest, OnePageBookStaysOnPageOne) {
    // With no second page NextPage comes back to the first one, and PageNum must come back with it
    // instead of counting to 2.
    Read("1 1\n1 1\nR\n2 2\nL\n");
    vesk::NextPage(book);
    EXPECT_EQ(book.CurrPage, book.FirstPage);
    EXPECT_EQ(book.PageNum, 1);
}

TEST_F(BookTest, HowNumbersAreRead) {
    // The header's numbers on separate lines, the rest of the second's line
    // ignored; blanks before a values line's end take the value from the next
    // line; anything behind the last value is ignored.
    UseTask(3);
    // The header is 2 and 1. The first example takes 1 and 2, then 3 from the following line; the
    // second takes 4, 5, 6 and drops 7 8.
    Read("2\n\n  1 whatever\n1 2 \n3\nr\n4\t5 6 7 8\nR\n9 8 7\nL\n");
    EXPECT_TRUE(Messages().empty());
    auto ex = Chain();
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_EQ(ex[0]->Ex[2], net::RealType(3));
    EXPECT_EQ(ex[1]->Ex[0], net::RealType(4));
    EXPECT_EQ(ex[1]->Ex[2], net::RealType(6));
    EXPECT_EQ(ex[2]->Ex[0], net::RealType(9));
}

TEST_F(BookTest, LineEndsOfBothKinds) {
    // The line holding only CR LF must count as empty, and the CR must not stick to a number or a
    // side letter.
    Read("1 1\r\n0.5 1\r\nR\r\n\r\n2 2\r\nL\r\n");
    EXPECT_TRUE(Messages().empty());
    auto ex = Chain();
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_TRUE(ex[1]->ExType);
    EXPECT_EQ(ex[1]->Ex[1], net::RealType(2));
}

TEST_F(BookTest, NoEntriesStillTakesAValuesLine) {
    // The values line is consumed though no number is wanted from it; otherwise "anything at all"
    // would be taken for the side line. Ex stays null because there is nothing to store.
    UseTask(0);
    Read("1 1\nanything at all\nR\n-\nl\n");
    EXPECT_TRUE(Messages().empty());
    auto ex = Chain();
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_EQ(ex[0]->Ex, nullptr);
    EXPECT_TRUE(ex[1]->ExType);
}

TEST_F(BookTest, EveryIncorrectBookFailsAndSaysWhere) {
    u.SetPtn(dir, badfiles::TwoEntries);
    ASSERT_NE(u.ptn, nullptr);
    // A failure leaves PblPath empty, so the next round has no previous book to reload and exactly
    // one error is expected each time.
    for (const badfiles::BadFile& bad : badfiles::Books) {
        Read(bad.text);
        EXPECT_EQ(Messages(), Incorrect) << bad.why;
        EXPECT_EQ(book.FirstPage, nullptr) << bad.why;
        EXPECT_EQ(book.CurrPage, nullptr) << bad.why;
        EXPECT_EQ(book.PblPath, "") << bad.why;
        ASSERT_EQ(errors.size(), 1u) << bad.why;
        EXPECT_EQ(errors[0].Line, bad.line) << bad.why;
        EXPECT_EQ(errors[0].Column, bad.column) << bad.why;
        EXPECT_FALSE(errors[0].What.empty()) << bad.why;
        EXPECT_EQ(errors[0].Path, dir.Path("b.pbl")) << bad.why;
    }
}

TEST_F(BookTest, EmptyFileIsAnEmptyBook) {
    Read("");
    EXPECT_EQ(Messages(), Incorrect) << "an empty book is reported";
    EXPECT_EQ(errors[0].Line, 1);
    EXPECT_EQ(errors[0].Column, 1);
    EXPECT_NE(errors[0].What.find("no page"), std::string::npos) << errors[0].What;
    EXPECT_EQ(book.FirstPage, nullptr);
    EXPECT_EQ(book.CurrPage, nullptr);
    EXPECT_EQ(book.PageNum, 1);
    // Unlike the other incorrect books, a file of zero bytes keeps its path and sets PageNum to 1,
    // although it is reported with the same message.
    EXPECT_EQ(book.PblPath, dir.Path("b.pbl"));
    // Empty lines alone are skipped before a page header that never comes.
    Read("\n\n\n");
    EXPECT_EQ(Messages(), Incorrect);
    EXPECT_EQ(book.PblPath, "");
}

TEST_F(BookTest, LongPathIsKeptWhole) {
    const std::string name = std::string(90, 'p') + ".pbl";
    const std::string path = Book(name, "1 1\n1 1\nR\n1 1\nL\n");
    GetBook(path);
    EXPECT_EQ(book.PblPath, path);
    // Guards the test itself: with a short path the comparison above would prove little.
    ASSERT_GT(path.size(), 72u);
    // Reading it again finds the same file.
    GetBook(book.PblPath);
    EXPECT_TRUE(Messages().empty());
    EXPECT_NE(book.FirstPage, nullptr);
}

TEST_F(BookTest, FileThatCannotBeOpenedLeavesTheBook) {
    const std::string good = Book("good.pbl", "1 1\n1 1\nR\n1 1\nL\n1 1\n2 2\nR\n2 2\nL\n");
    GetBook(good);
    vesk::NextPage(book);
    // The pointer is compared later, so the old pages must survive as the same objects: a book may
    // be given up only once the new file is open.
    TPage* page = book.CurrPage;
    // Nor can a FIFO or /dev/zero (also through a link): they are refused
    // at once instead of blocking in the open or reading forever.
    ASSERT_EQ(mkfifo(dir.Path("fifo.pbl").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.Path("zero.pbl").c_str()), 0);
    for (const std::string& path :
         {dir.Path("missing.pbl"), dir.Path("fifo.pbl"), std::string("/dev/zero"), dir.Path("zero.pbl")}) {
        GetBook(path);
        EXPECT_EQ(Messages(), std::vector<std::string>{vesk::CantOpenPbl}) << path;
        EXPECT_EQ(errors[0].Line, 1) << path;
        EXPECT_EQ(errors[0].Column, 1) << path;
        EXPECT_EQ(errors[0].Path, path);
        EXPECT_EQ(book.CurrPage, page);
        EXPECT_EQ(book.PageNum, 2);
        EXPECT_EQ(book.PblPath, good);
        EXPECT_EQ(Chain().size(), 4u);
        // The refused path must not close the file of the book that stays loaded.
        EXPECT_TRUE(book.ProblFile.IsOpen());
    }

    // Also when no book was loaded.
    u.Reset();
    UseTask(2);
    GetBook(dir.Path("missing.pbl"));
    EXPECT_EQ(Messages(), std::vector<std::string>{vesk::CantOpenPbl});
    EXPECT_EQ(book.FirstPage, nullptr);
    EXPECT_EQ(book.PblPath, "");
    // PageNum 0 marks that no book has been read, whereas an empty file gives 1.
    EXPECT_EQ(book.PageNum, 0);
}

TEST_F(BookTest, FailedBookBringsThePreviousOneBack) {
    // The first value on each page equals its page number, so it shows which page is current after
    // the reload.
    const std::string three = "1 1\n1 1\nR\n1 1\nL\n1 1\n2 2\nR\n2 2\nL\n1 1\n3 3\nR\n3 3\nL\n";
    const std::string a = Book("a.pbl", three);
    // The header promises a Blue example, but the file ends after the Red one.
    const std::string b = Book("b.pbl", "1 1\n1 1\nR\n");
    GetBook(a);
    vesk::NextPage(book);
    vesk::NextPage(book);
    ASSERT_EQ(book.PageNum, 3);

    GetBook(b);
    EXPECT_EQ(Messages(), Incorrect);
    EXPECT_EQ(book.PblPath, a);
    ASSERT_EQ(Pages(), 3);
    EXPECT_EQ(book.PageNum, 3);
    EXPECT_EQ(book.CurrPage->FirstEx->Ex[0], net::RealType(3));

    // The previous book now has fewer pages: its last page is current.
    Book("a.pbl", "1 1\n1 1\nR\n1 1\nL\n\n1 1\n2 2\nR\n2 2\nL\n");
    // The reload reads a.pbl from disk again, so it finds the two pages written just now; the
    // remembered page 3 is cut to 2.
    GetBook(b);
    EXPECT_EQ(Messages(), Incorrect);
    EXPECT_EQ(book.PblPath, a);
    ASSERT_EQ(Pages(), 2);
    EXPECT_EQ(book.PageNum, 2);
    EXPECT_EQ(book.CurrPage, book.FirstPage->Next);
}

TEST_F(BookTest, FailureUnderItsOwnPathLeavesNoBook) {
    const std::string a = Book("a.pbl", "1 1\n1 1\nR\n1 1\nL\n");
    GetBook(a);
    ASSERT_NE(book.FirstPage, nullptr);
    Book("a.pbl", "1 1\n1 1\nR\n");
    GetBook(a);
    // One message only: the failed path is also the previous path, so it is not read a second
    // time.
    EXPECT_EQ(Messages(), Incorrect);
    EXPECT_EQ(book.FirstPage, nullptr);
    EXPECT_EQ(book.CurrPage, nullptr);
    EXPECT_EQ(book.PblPath, "");
}

TEST_F(BookTest, PreviousBookGoneAsWell) {
    const std::string a = Book("a.pbl", "1 1\n1 1\nR\n1 1\nL\n");
    GetBook(a);
    std::remove(a.c_str());
    GetBook(Book("b.pbl", "x"));
    // The failure of b.pbl comes first, then that of reloading a.pbl. The extra parentheses keep
    // the macro from splitting the initializer at its comma.
    EXPECT_EQ(Messages(), (std::vector<std::string>{vesk::IncorrectPbl, vesk::CantOpenPbl}));
    EXPECT_EQ(book.FirstPage, nullptr);
    EXPECT_EQ(book.PblPath, "");
}

TEST_F(BookTest, MakeGivesAZeroExample) {
    net::Error err;
    TExample* e = TExample::Make(3, err);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(err);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e->Ex[i], net::RealType(0));
    EXPECT_FALSE(e->ExType);
    EXPECT_EQ(e->Next, nullptr);
    EXPECT_EQ(e->Weight, '1');
    EXPECT_EQ(e->Xp, 120);
    EXPECT_EQ(e->Yp, 130);
    // This example belongs to no book, so the test has to end it itself.
    e->Done();
}

TEST_F(BookTest, EntriesThatDoNotFitAreOutOfMemory) {
    UseTask(64);
    std::string text = "1 1\n";
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 64; ++i) text += "1 ";
        text += k ? "\nL\n" : "\nR\n";
    }
    const std::string path = Book("big.pbl", text);
    // One example fits, the second one's 64 x 6 bytes do not.
    pc::heap::SetBudget(pc::heap::Used() + sizeof(TPage) + sizeof(TExample) + 64 * sizeof(net::RealType) +
                        sizeof(TExample) + 64 * 6 - 1);
    GetBook(path);
    pc::heap::SetBudget(pc::heap::Unlimited);
    EXPECT_EQ(Messages(), std::vector<std::string>{vesk::PblOutOfMemory});
    EXPECT_EQ(errors[0].Line, 4) << "at the second example";
    // The page and the first example had already been allocated; a failed read must not leave them
    // behind as half a book.
    EXPECT_EQ(book.FirstPage, nullptr);
    EXPECT_EQ(book.PblPath, "");
}

// Fewer than 22 bytes free before an example: the example is not read.
TEST_F(BookTest, ExampleNeeds22Bytes) {
    const std::string path = Book("m.pbl", "1 1\n1 1\nR\n1 1\nL\n");
    pc::heap::SetBudget(pc::heap::Used() + sizeof(TPage) + 21);
    GetBook(path);
    pc::heap::SetBudget(pc::heap::Unlimited);
    EXPECT_EQ(Messages(), std::vector<std::string>{vesk::PblOutOfMemory});
    EXPECT_EQ(errors[0].Line, 2) << "at the first example";
    EXPECT_EQ(book.FirstPage, nullptr);
}

}  // namespace
