// The problem-book file: pages of a header with the numbers of Red and Blue
// examples, then the examples, each a line of values and a class line.
#include <new>

#include "book/book.h"
#include "pc/heap.h"
#include "problem/ptn.h"
#include "screen/tograph.h"

namespace vesk {

namespace {
constexpr size_t ExampleReserve = 22;  // free bytes needed before an example is read

// A new object of type T on the emulated heap, or nullptr ("Out of Memory!" shown).
template <class T>
void* NewBlock() {
    void* mem = pc::heap::GetMem(sizeof(T));
    if (!mem) tograph::ErrMess(PblOutOfMemory);
    return mem;
}

// Skips empty lines (a line of blanks is not empty), stopping at the end.
void SkipEmptyLines(probl::TextFile& f) {
    while (!f.Eof() && f.Eoln()) f.ReadLn();
}

char UpCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
}  // namespace

// --- TExample -------------------------------------------------------------------------

TExample* TExample::Make() {
    void* mem = NewBlock<TExample>();
    if (!mem) return nullptr;
    TExample* e = new (mem) TExample;
    if (EntrySize > 0) {
        const size_t n = size_t(EntrySize);
        void* ex = pc::heap::MaxAvail() >= n * net::RealTypeBytes ? pc::heap::GetMem(n * sizeof(RealType)) : nullptr;
        if (!ex) {
            tograph::ErrMess(PblOutOfMemory);
            e->Done();
            return nullptr;
        }
        e->Ex = static_cast<RealType*>(ex);
        e->entries_ = EntrySize;
        for (size_t i = 0; i < n; ++i) new (&e->Ex[i]) RealType(0);
    }
    return e;
}

TExample* TExample::Load(probl::TextFile& f) {
    TExample* e = Make();
    if (!e) return nullptr;
    const auto failed = [e] {
        tograph::ErrMess(IncorrectPbl);
        e->Done();
        return nullptr;
    };
    SkipEmptyLines(f);
    for (int i = 0; i < e->entries_; ++i) {
        if (f.Eoln()) return failed();
        e->Ex[i] = f.ReadReal();
    }
    f.ReadLn();
    if (f.Eof()) return failed();
    const char c = UpCase(f.ReadChar());
    f.ReadLn();
    if (c != 'R' && c != 'L') return failed();
    e->ExType = c == 'L';
    return e;
}

void TExample::Done() {
    if (Ex) pc::heap::FreeMem(Ex, size_t(entries_) * sizeof(RealType));
    this->~TExample();
    pc::heap::FreeMem(this, sizeof(TExample));
}

// --- TPage ----------------------------------------------------------------------------

TPage* TPage::Load(probl::TextFile& f) {
    void* mem = NewBlock<TPage>();
    if (!mem) return nullptr;
    TPage* p = new (mem) TPage;
    const auto failed = [p](bool show) {
        if (show) tograph::ErrMess(IncorrectPbl);
        p->Done();
        return nullptr;
    };

    SkipEmptyLines(f);
    const int16_t red = f.ReadInteger();
    const int16_t blue = f.ReadInteger();
    f.ReadLn();
    if (f.IOResult() != 0 || red < 1 || red > PageSize || blue < 1 || blue > PageSize) return failed(true);

    for (int k = 0; k < red + blue; ++k) {
        if (pc::heap::MaxAvail() < ExampleReserve) {
            tograph::ErrMess(PblOutOfMemory);
            return failed(false);
        }
        TExample* e = TExample::Load(f);
        if (!e) return failed(false);
        ++p->NEx;
        ++(e->ExType ? p->NBlue : p->NRed);
        if (p->LastEx) p->LastEx->Next = e;
        else p->FirstEx = e;
        p->LastEx = e;
        if (p->NRed > red || p->NBlue > blue) return failed(true);
    }
    return p;
}

void TPage::Done() {
    TExample* e = FirstEx;
    for (int k = 0; k < NEx && e; ++k) {
        TExample* next = e->Next;
        e->Done();
        e = next;
    }
    this->~TPage();
    pc::heap::FreeMem(this, sizeof(TPage));
}

// --- the book -------------------------------------------------------------------------

void DisposePbl() {
    for (TPage* p = FirstPage; p;) {
        TPage* next = p->Next;
        p->Done();
        p = next;
    }
    FirstPage = nullptr;
    ProblFile.Close();
    CurrPage = nullptr;
}

void NextPage() {
    if (!CurrPage) return;
    if (CurrPage->Next) {
        CurrPage = CurrPage->Next;
        ++PageNum;
    } else {
        CurrPage = FirstPage;
        PageNum = 1;
    }
}

void GetProblBook(const std::string& PathName) {
    // Open first: a file that cannot be opened leaves the loaded book alone.
    probl::TextFile file;
    if (!file.Open(PathName)) {
        tograph::ErrMess(CantOpenPbl);
        return;
    }
    const uint8_t remembered = PageNum;
    DisposePbl();
    ProblFile = std::move(file);
    EntrySize = probl::Ptn ? probl::Ptn->EntrySize : 0;

    while (!ProblFile.Eof()) {
        TPage* page = TPage::Load(ProblFile);
        if (!page) {
            DisposePbl();
            if (PathName != PblPath && !PblPath.empty()) {
                const std::string previous = PblPath;
                GetProblBook(previous);
                while (CurrPage && PageNum != remembered && CurrPage->Next) NextPage();
                // The previous book may have become unreadable as well.
                if (!FirstPage) PblPath.clear();
            } else {
                PblPath.clear();
            }
            return;
        }
        if (!FirstPage) {
            FirstPage = page;
        } else {
            CurrPage->Next = page;
            CurrPage->LastEx->Next = page->FirstEx;
        }
        CurrPage = page;
        SkipEmptyLines(ProblFile);
    }
    // A book without a page (an empty file, or one whose reading failed at
    // once) has nothing to train on: it is said, not passed over in silence.
    if (!FirstPage) tograph::ErrMess(IncorrectPbl);
    PageNum = 1;
    CurrPage = FirstPage;
    PblPath = PathName;
}

}  // namespace vesk
