// libFuzzer target: any bytes as a problem book. The first byte chooses the
// entry size (0 .. 64) and whether a good book is loaded first, so that a
// failing book brings it back. Afterwards the book must be consistent: pages
// of 1 .. 20 examples per class, one chain through all pages, the previous
// book back or none; and every heap block is given back when it is disposed of.
#include <map>

#include "book/book.h"
#include "pc/heap.h"
#include "problem/ptn.h"
#include "screen/tograph.h"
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
    if (!FirstPage) {
        Check(CurrPage == nullptr);
        return;
    }
    const TExample* chain = FirstPage->FirstEx;
    bool current = false;
    for (const TPage* p = FirstPage; p; p = p->Next) {
        Check(p->NRed >= 1 && p->NRed <= PageSize && p->NBlue >= 1 && p->NBlue <= PageSize);
        Check(p->NEx == p->NRed + p->NBlue);
        Check(p->FirstEx == chain);
        int red = 0, blue = 0;
        const TExample* e = p->FirstEx;
        for (int k = 0; k < p->NEx; ++k) {
            Check(e != nullptr);
            Check(e->Weight == '1' && e->Xp == 120 && e->Yp == 130);
            Check(EntrySize == 0 || e->Ex != nullptr);
            ++(e->ExType ? blue : red);
            if (k + 1 == p->NEx) Check(e == p->LastEx);
            e = e->Next;
        }
        Check(red == p->NRed && blue == p->NBlue);
        chain = e;
        current = current || p == CurrPage;
    }
    Check(chain == nullptr);
    Check(current);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::AlwaysKey keys;
    static bool ready = [] {
        tograph::Init();
        pc::keyboard().setSource(&keys);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;

    const int entries = data[0] % 65;
    const bool previous = data[0] & 0x80;
    probl::Ptn = Task(entries);
    Check(probl::Ptn != nullptr);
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
        vesk::GetProblBook(good, probl::Ptn->EntrySize);
        Check(vesk::FirstPage && vesk::FirstPage->Next && vesk::PblPath == good);
        vesk::NextPage();
    }
    const std::string path = fuzzsupport::WriteFile("in.pbl", data + 1, size - 1);
    vesk::GetProblBook(path, probl::Ptn->EntrySize);
    CheckBook();
    if (vesk::PblPath == path) {
        Check(vesk::PageNum == 1 && vesk::CurrPage == vesk::FirstPage);
    } else if (previous) {
        // The failed book brought the good one back, on its second page.
        Check(vesk::PblPath == good && vesk::PageNum == 2 && vesk::CurrPage == vesk::FirstPage->Next);
    } else {
        Check(vesk::PblPath.empty() && vesk::FirstPage == nullptr);
    }
    vesk::DisposePbl();
    vesk::PblPath.clear();
    vesk::PageNum = 0;
    Check(pc::heap::Used() == used);
    Check(pc::heap::Mismatches() == mismatches);
    return 0;
}
