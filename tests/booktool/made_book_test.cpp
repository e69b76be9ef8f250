// A book made in memory from examples is the book the reader reads from a
// file of the same pages: the same pages, counts, chain, entries and
// classes, and the memory given back when it goes.
#include <gtest/gtest.h>

#include "book/book.h"
#include "pc/heap.h"
#include "tests/support/files.h"

namespace {

using net::RealType;

// The book as a text of its pages, one line an example: its class and its
// entries as the 6-byte reals hold them, a header line a page.
std::string Shape(const vesk::Book& book) {
    std::string s;
    // This pointer follows the Next links alone through the whole book, while e below starts anew
    // at each page's FirstEx. The two meet at each example only as long as the chain runs through
    // the pages in order.
    const vesk::TExample* chained = book.FirstPage ? book.FirstPage->FirstEx : nullptr;
    for (const vesk::TPage* p = book.FirstPage; p; p = p->Next) {
        s += "page " + std::to_string(p->NRed) + " " + std::to_string(p->NBlue) + " " + std::to_string(p->NEx) + "\n";
        const vesk::TExample *e = p->FirstEx, *last = nullptr;
        // last takes e before e moves on, so after NEx steps last is the page's final example and
        // e the one behind it.
        for (int k = 0; k < p->NEx; ++k, last = e, e = e->Next) {
            s += e == chained ? "" : "out of the chain ";
            s += e->ExType ? "L" : "R";
            for (int i = 0; i < book.EntrySize; ++i) s.append(" ").append(std::to_string(e->Ex[i].value()));
            s += "\n";
            chained = chained ? chained->Next : nullptr;
        }
        // Behind the last page's final example the chain must end in null.
        if (e != (p->Next ? p->Next->FirstEx : nullptr))
            s += "the page's last example is not chained to the next page\n";
        if (p->LastEx != last) s += "LastEx is not the page's last example\n";
    }
    s += "current " + std::string(book.CurrPage == book.FirstPage ? "first" : "other") + ", page number " +
         std::to_string(book.PageNum) + ", entries " + std::to_string(book.EntrySize) + "\n";
    return s;
}

// n examples of classes by the pattern (R or L, repeated), entries from k.
std::vector<vesk::ExampleValues> Examples(int n, const std::string& classes, int entries) {
    std::vector<vesk::ExampleValues> v;
    for (int k = 0; k < n; ++k) {
        vesk::ExampleValues e;
        // True stands for L, which is Blue: with "RRL", examples 0 and 1 are Red and example 2 is
        // Blue.
        e.ExType = classes[size_t(k) % classes.size()] == 'L';
        // Each value is a multiple of 1/8, for instance 0.125 * 3 - 0.5 * 1 = -0.125, so the six
        // decimals of std::to_string write it into the file without loss.
        for (int i = 0; i < entries; ++i) e.Ex.push_back(RealType(0.125 * k - 0.5 * i));
        v.push_back(e);
    }
    return v;
}

// The file of these examples with a page wherever the made book has one.
std::string FileOf(const std::vector<vesk::ExampleValues>& examples, const vesk::Book& made) {
    std::string t;
    const vesk::TExample* e = made.FirstPage ? made.FirstPage->FirstEx : nullptr;
    size_t k = 0;
    for (const vesk::TPage* p = made.FirstPage; p; p = p->Next) {
        // Only the page borders and counts come from the made book. Entries and classes come from
        // the examples, with k running on across pages, so a made book that changed or reordered
        // them would differ from the one read back.
        t += std::to_string(p->NRed) + " " + std::to_string(p->NBlue) + "\n";
        for (int i = 0; i < p->NEx; ++i, ++k, e = e->Next) {
            for (const RealType& x : examples[k].Ex) t += std::to_string(x.value()) + " ";
            t += examples[k].ExType ? "\nL\n" : "\nR\n";
        }
    }
    return t;
}

TEST(MadeBook, IsTheBookReadFromAFileOfTheSamePages) {
    struct Case {
        const char* what;
        int n;
        const char* classes;
        // The number follows from at most 20 examples of a class on a page. With "RRL" the 21st
        // Red is example 31, so 75 examples fill pages of 30, 30 and 15.
        size_t pages;
    } cases[] = {
        {"one page", 6, "RL", 1},
        {"a page full of both classes", 40, "RL", 1},
        {"the 21st Red begins a page", 42, "RL", 2},
        {"classes unevenly", 75, "RRL", 3},
        {"Blue more often", 64, "LLLR", 3},
    };
    for (const Case& c : cases) {
        const auto examples = Examples(c.n, c.classes, 3);
        vesk::Book made;
        ASSERT_FALSE(vesk::MakeProblBook(made, examples, 3)) << c.what;
        size_t pages = 0;
        for (const vesk::TPage* p = made.FirstPage; p; p = p->Next) {
            ++pages;
            EXPECT_LE(p->NRed, vesk::PageSize) << c.what;
            EXPECT_LE(p->NBlue, vesk::PageSize) << c.what;
        }
        EXPECT_EQ(pages, c.pages) << c.what;
        testsupport::TempDir dir;
        vesk::Book read;
        // errors.front() in the message below is evaluated only when the assertion fails, so an
        // empty list is not asked for its first element.
        const auto errors = vesk::GetProblBook(read, dir.Write("b.pbl", FileOf(examples, made)), 3);
        ASSERT_TRUE(errors.empty()) << c.what << ": " << errors.front().Text();
        EXPECT_EQ(Shape(made), Shape(read)) << c.what;
        EXPECT_TRUE(made.PblPath.empty()) << "no file";
    }
}

TEST(MadeBook, KeepsTheOrderOfTheExamplesAcrossPagesOfOneClass) {
    // 25 Red, then 5 Blue: a page of 20 Red, then 5 Red and 5 Blue.
    const auto examples = Examples(25, "R", 2);
    auto all = examples;
    for (const auto& e : Examples(5, "L", 2)) all.push_back(e);
    vesk::Book book;
    ASSERT_FALSE(vesk::MakeProblBook(book, all, 2));
    ASSERT_NE(book.FirstPage, nullptr);
    ASSERT_NE(book.FirstPage->Next, nullptr);
    EXPECT_EQ(book.FirstPage->NRed, 20);
    EXPECT_EQ(book.FirstPage->NBlue, 0);
    EXPECT_EQ(book.FirstPage->Next->NRed, 5);
    EXPECT_EQ(book.FirstPage->Next->NBlue, 5);
    size_t k = 0;
    // The walk uses Next alone and ignores the pages, so it has to cross from the first page to
    // the second by the chain.
    for (const vesk::TExample* e = book.FirstPage->FirstEx; e; e = e->Next, ++k) {
        // This stops a chain that is too long before all[k] runs past the end; the count after the
        // loop catches one that is too short.
        ASSERT_LT(k, all.size());
        EXPECT_EQ(e->ExType, all[k].ExType) << k;
        EXPECT_EQ(e->Ex[0].value(), all[k].Ex[0].value()) << k;
        EXPECT_EQ(e->Ex[1].value(), all[k].Ex[1].value()) << k;
    }
    EXPECT_EQ(k, all.size());
}

TEST(MadeBook, ReplacesTheBookAndGivesItsMemoryBack) {
    // Both figures are taken before the inner block and compared after it, when the book has been
    // destroyed.
    const size_t used = pc::heap::Used(), blocks = pc::heap::Blocks();
    {
        vesk::Book book;
        // Each make from here on meets a book that still has the state of the one before, with
        // other numbers of examples or entries. Whatever it failed to give back would still be
        // counted after the block.
        ASSERT_FALSE(vesk::MakeProblBook(book, Examples(30, "RL", 4), 4));
        ASSERT_FALSE(vesk::MakeProblBook(book, Examples(3, "LR", 2), 2));
        // "LR" repeated over three examples gives L, R, L: 1 Red, 2 Blue, 3 in all. The header
        // line takes 11 characters with its line end, and the twelfth is the first example's
        // class.
        EXPECT_EQ(Shape(book).substr(0, 12), "page 1 2 3\nL") << Shape(book);
        EXPECT_EQ(book.FirstPage->Next, nullptr);
        ASSERT_FALSE(vesk::MakeProblBook(book, {}, 2));
        EXPECT_EQ(book.FirstPage, nullptr) << "no examples, no page";
        ASSERT_FALSE(vesk::MakeProblBook(book, Examples(50, "RL", 4), 4));
    }
    EXPECT_EQ(pc::heap::Used(), used);
    EXPECT_EQ(pc::heap::Blocks(), blocks);
}

TEST(MadeBook, AShortageOfMemoryLeavesNoPageAndSaysSo) {
    const size_t used = pc::heap::Used(), blocks = pc::heap::Blocks();
    const size_t budget = pc::heap::Budget();
    for (size_t room : {size_t(0), size_t(200), size_t(2000)}) {
        vesk::Book book;
        // The heap may grow by room bytes and no more. At six bytes a real the entries alone need
        // 40 * 8 * 6 = 1920 bytes, so even 2000 leaves just 80 for the rest.
        pc::heap::SetBudget(used + room);
        const net::Error e = vesk::MakeProblBook(book, Examples(40, "RL", 8), 8);
        // The budget outlives this test, so it is put back at once, before anything else needs
        // memory.
        pc::heap::SetBudget(budget);
        EXPECT_TRUE(e) << room;
        EXPECT_EQ(e.Message, vesk::PblOutOfMemory) << room;
        EXPECT_EQ(book.FirstPage, nullptr) << room;
        // The book is still alive here, so the memory must have been given back by the failed make
        // itself and not by the destructor.
        EXPECT_EQ(pc::heap::Used(), used) << room;
        EXPECT_EQ(pc::heap::Blocks(), blocks) << room;
    }
}

}  // namespace
