// libFuzzer target: any bytes as a problem book. The first byte chooses the
// entry size (0 .. 64) and whether a good book is loaded first, so that a
// failing book brings it back. Afterwards the book must be consistent: pages
// of 1 .. 20 examples per class, one chain through all pages, the previous
// book back or none, every refusal returned with its place; and every heap
// block is given back when the book goes.
#include <map>
#include <vector>

#include "book/book.h"
#include "pc/heap.h"
#include "problem/ptn.h"
#include "tests/fuzz/fuzz_files.h"

using fuzzsupport::Check;

namespace {

// The pattern description of n entries, one field.
probl::TPtn* Task(int n) {
    static std::map<int, probl::TPtn*> tasks;
    auto& t = tasks[n];
    if (!t) {
        const std::string text = "A\nB\n\nx " + std::to_string(n) + "\n";
        net::Error err;
        t = probl::TPtn::Load(
            fuzzsupport::WriteFile("t.ptn", reinterpret_cast<const uint8_t*>(text.data()), text.size()), err);
    }
    return t;
}

// The book in memory agrees with itself.
void CheckBook(const vesk::Book& b) {
    using namespace vesk;
    if (!b.FirstPage) {
        Check(b.CurrPage == nullptr);
        return;
    }
    const TExample* chain = b.FirstPage->FirstEx;
    bool current = false;
    for (const TPage* p = b.FirstPage; p; p = p->Next) {
        Check(p->NRed >= 1 && p->NRed <= PageSize && p->NBlue >= 1 && p->NBlue <= PageSize);
        Check(p->NEx == p->NRed + p->NBlue);
        Check(p->FirstEx == chain);
        int red = 0, blue = 0;
        const TExample* e = p->FirstEx;
        for (int k = 0; k < p->NEx; ++k) {
            Check(e != nullptr);
            Check(e->Weight == '1' && e->Xp == 120 && e->Yp == 130);
            Check(b.EntrySize == 0 || e->Ex != nullptr);
            ++(e->ExType ? blue : red);
            if (k + 1 == p->NEx) Check(e == p->LastEx);
            e = e->Next;
        }
        Check(red == p->NRed && blue == p->NBlue);
        chain = e;
        current = current || p == b.CurrPage;
    }
    Check(chain == nullptr);
    Check(current);
}

// Reads the bytes as a book, after the good book of two pages when
// previous, and checks what the reading left.
void ReadBook(const uint8_t* data, size_t size, const probl::TPtn& ptn, bool previous) {
    vesk::Book book;
    std::string good;
    if (previous) {
        const int entries = ptn.EntrySize;
        std::string text = "1 1\n";
        for (int cls = 0; cls < 2; ++cls) {
            for (int i = 0; i < entries; ++i) text += "0.5 ";
            if (entries == 0) text += "-";  // a values line without values is not empty
            text += cls ? "\nL\n" : "\nR\n";
        }
        text += "\n" + text;  // two pages
        good = fuzzsupport::WriteFile("good.pbl", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Check(vesk::GetProblBook(book, good, ptn.EntrySize).empty());
        Check(book.FirstPage && book.FirstPage->Next && book.PblPath == good);
        vesk::NextPage(book);
    }
    const std::string path = fuzzsupport::WriteFile("in.pbl", data, size);
    const std::vector<net::Error> errors = vesk::GetProblBook(book, path, ptn.EntrySize);
    CheckBook(book);
    // Every refusal has its message and its place in the file.
    for (const net::Error& e : errors) Check(bool(e) && e.Line >= 1 && e.Column >= 1 && !e.Path.empty());
    if (book.PblPath == path) {
        Check(book.PageNum == 1 && book.CurrPage == book.FirstPage);
        Check(errors.empty() == (book.FirstPage != nullptr));
    } else if (previous) {
        // The failed book brought the good one back, on its second page.
        Check(!errors.empty() && errors.front().Path == path);
        Check(book.PblPath == good && book.PageNum == 2 && book.CurrPage == book.FirstPage->Next);
    } else {
        Check(!errors.empty());
        Check(book.PblPath.empty() && book.FirstPage == nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;

    const probl::TPtn* ptn = Task(data[0] % 65);
    Check(ptn != nullptr);
    const size_t used = pc::heap::Used(), mismatches = pc::heap::Mismatches();
    ReadBook(data + 1, size - 1, *ptn, data[0] & 0x80);
    // The book gave every block back when it went.
    Check(pc::heap::Used() == used);
    Check(pc::heap::Mismatches() == mismatches);
    return 0;
}
