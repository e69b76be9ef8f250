// libFuzzer target: any bytes as a problem book. The first byte chooses the
// entry size (0 .. 64) and whether a good book is loaded first, so that a
// failing book brings it back. Afterwards the book must be consistent: pages
// of 1 .. 20 examples per class, one chain through all pages, the previous
// book back or none; and every heap block is given back when it is disposed of.
#include <map>

#include "book/vesk.h"
#include "pc/heap.h"
#include "problem/ptn.h"
#include "tests/fuzz/fuzz_keys.h"

using fuzzsupport::Check;

namespace {

// The pattern description of n entries, one field.
probl::TPtn* Task(int n) {
    static std::map<int, probl::TPtn*> tasks;
    auto& t = tasks[n];
    if (!t) {
        const std::string text = "A\nB\n\nx " + std::to_string(n) + "\n";
        t = probl::TPtn::Load(
            fuzzsupport::WriteFile("t.ptn", reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    return t;
}

// The book in memory agrees with itself.
void CheckBook() {
    using namespace vesk;
    const Book& b = book;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Ready();
    if (size == 0) return 0;

    const int entries = data[0] % 65;
    const bool previous = data[0] & 0x80;
    probl::state.Ptn = Task(entries);
    Check(probl::state.Ptn != nullptr);
    const size_t used = pc::heap::Used(), mismatches = pc::heap::Mismatches();

    std::string good;
    if (previous) {
        std::string text = "1 1\n";
        for (int cls = 0; cls < 2; ++cls) {
            for (int i = 0; i < entries; ++i) text += "0.5 ";
            if (entries == 0) text += "-";  // a values line without values is not empty
            text += cls ? "\nL\n" : "\nR\n";
        }
        text += "\n" + text;  // two pages
        good = fuzzsupport::WriteFile("good.pbl", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        vesk::GetProblBook(good, probl::state.Ptn->EntrySize);
        Check(vesk::book.FirstPage && vesk::book.FirstPage->Next && vesk::book.PblPath == good);
        vesk::NextPage();
    }
    const std::string path = fuzzsupport::WriteFile("in.pbl", data + 1, size - 1);
    vesk::GetProblBook(path, probl::state.Ptn->EntrySize);
    CheckBook();
    if (vesk::book.PblPath == path) {
        Check(vesk::book.PageNum == 1 && vesk::book.CurrPage == vesk::book.FirstPage);
    } else if (previous) {
        // The failed book brought the good one back, on its second page.
        Check(vesk::book.PblPath == good && vesk::book.PageNum == 2 &&
              vesk::book.CurrPage == vesk::book.FirstPage->Next);
    } else {
        Check(vesk::book.PblPath.empty() && vesk::book.FirstPage == nullptr);
    }
    vesk::Done();
    Check(pc::heap::Used() == used);
    Check(pc::heap::Mismatches() == mismatches);
    return 0;
}
