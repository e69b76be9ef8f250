// The problem-book file: pages of a header with the numbers of Red and Blue
// examples, then the examples, each a line of values and a class line.
#include <new>

#include "book/book.h"
#include "pc/heap.h"
#include "screen/tograph.h"
#include "text/read_fault.h"

namespace vesk {

namespace {
constexpr size_t ExampleReserve = 22;  // free bytes needed before an example is read

// A new object of type T on the emulated heap, or nullptr ("Out of Memory!" shown).
template <class T>
void* NewBlock() {
    // Returns raw memory only: the caller constructs the object in it with placement new, and its
    // Done gives the block back with the same sizeof.
    void* mem = pc::heap::GetMem(sizeof(T));
    if (!mem) {
        text::RecordFault(0, 0, "out of memory");  // the caller knows the place
        tograph::ErrMess(PblOutOfMemory);
    }
    return mem;
}

// Skips empty lines (a line of blanks is not empty), stopping at the end.
void SkipEmptyLines(text::TextFile& f) {
    while (!f.Eof() && f.Eoln()) f.ReadLn();
}

char UpCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// --- where and why a book is refused (text::LastFault) ---------------------------------
using Place = text::TextFile::Place;

void Refuse(Place at, std::string what) { text::RecordFault(at.Line, at.Column, std::move(what)); }

std::string Quoted(const std::string& token) { return "\"" + token + "\""; }

// A value that did not convert is pending: it is the reason, at its token.
void RefuseBadValue(const text::TextFile& f) {
    Refuse(f.TokenPlace(), Quoted(f.Token()) + " is not a number; expected a decimal real such as -0.25 or 3e-2, " +
                               "at most 1.7e38 in size");
}

// The class line of the example read last, for a page that finds one
// example too many of its class.
Place ClassPlace;

// Why a page header number (the token at `at`) is refused.
void RefuseHeaderNumber(Place at, const std::string& token, int value, const char* cls) {
    std::string what;
    // Only the Blue number can arrive here without a token, because TPage::Load handles a missing
    // Red number before calling this.
    if (token.empty())
        what = std::string("the file ends in the page header; expected the number of ") + cls +
               " examples, 1 to 20, after the number of Red examples";
    else
        what = "the page header's number of " + std::string(cls) + " examples is " + std::to_string(value) +
               "; expected 1 to 20 (every page holds both classes, at most 20 of each)";
    Refuse(at, what);
}
}  // namespace

// --- TExample -------------------------------------------------------------------------

TExample* TExample::Make() {
    void* mem = NewBlock<TExample>();
    if (!mem) return nullptr;
    TExample* e = new (mem) TExample;
    // With an entry size of 0, Ex stays nullptr and entries_ stays 0, which Done and the reading
    // loop in Load both accept.
    if (book.EntrySize > 0) {
        const size_t n = size_t(book.EntrySize);
        void* ex = pc::heap::MaxAvail() >= n * net::RealTypeBytes ? pc::heap::GetMem(n * sizeof(RealType)) : nullptr;
        if (!ex) {
            text::RecordFault(0, 0, "out of memory");
            tograph::ErrMess(PblOutOfMemory);
            // Ex and entries_ are not set yet, so Done frees just the object.
            e->Done();
            return nullptr;
        }
        e->Ex = static_cast<RealType*>(ex);
        // The example keeps its own count because book.EntrySize may change with the next book,
        // while Done must free exactly the size allocated here.
        e->entries_ = book.EntrySize;
        for (size_t i = 0; i < n; ++i) new (&e->Ex[i]) RealType(0);
    }
    return e;
}

TExample* TExample::Load(text::TextFile& f) {
    TExample* e = Make();
    if (!e) return nullptr;
    // Shows the general message and frees the example. The precise reason has to be recorded with
    // Refuse before this is called.
    const auto failed = [e] {
        tograph::ErrMess(IncorrectPbl);
        e->Done();
        return nullptr;
    };
    SkipEmptyLines(f);
    for (int i = 0; i < e->entries_; ++i) {
        // A value that does not convert is not tested where it is read. It shows up as a pending
        // error when this check, or the Eof check after the loop for the last value, stops the
        // reading, so Pending is asked before the line is called short. Without one, a stop at i =
        // 0 means the end of the file, since empty lines were skipped above. With 3 entries, the
        // line "1 2" stops at i = 2 and is reported as 2 of 3 values.
        if (f.Eoln()) {
            if (f.Pending()) RefuseBadValue(f);
            else if (i == 0) Refuse(f.Here(), "the file ends inside a page; expected another example's values line");
            else
                Refuse(f.Here(), "the values line ends after " + std::to_string(i) + " of " +
                                     std::to_string(e->entries_) + " values; expected as many values as the " +
                                     "pattern file's entry size, separated by blanks");
            return failed();
        }
        e->Ex[i] = f.ReadReal();
    }
    // Values beyond the entry size are dropped with the rest of the line.
    f.ReadLn();
    if (f.Eof()) {
        if (f.Pending()) RefuseBadValue(f);
        else Refuse(f.Here(), "the file ends before the example's class line; expected a line beginning with R or L");
        return failed();
    }
    // Taken before the character is read, so that it points at the class letter. TPage::Load uses
    // it again after this method has returned.
    ClassPlace = f.Here();
    const char read = f.ReadChar();
    // The upper-case copy decides the class, while the character as read is kept for the message.
    // Only the first character of the line counts.
    const char c = UpCase(read);
    f.ReadLn();
    if (c != 'R' && c != 'L') {
        if (read == '\r')
            Refuse(ClassPlace, "an empty class line; expected R (Red) or L (Blue) as its first character");
        else if (read == ' ')
            Refuse(ClassPlace, "the class line begins with a blank; expected R (Red) or L (Blue) as its first "
                               "character");
        else
            Refuse(ClassPlace, "the class letter is " + Quoted(std::string(1, read)) +
                                   "; expected R (Red) or L (Blue), in either case");
        return failed();
    }
    e->ExType = c == 'L';
    return e;
}

void TExample::Done() {
    // The entries go first, while entries_ can still be read; the object's own block goes last.
    // Nothing is unlinked here, so the caller must drop its pointers to the example.
    if (Ex) pc::heap::FreeMem(Ex, size_t(entries_) * sizeof(RealType));
    this->~TExample();
    pc::heap::FreeMem(this, sizeof(TExample));
}

// --- TPage ----------------------------------------------------------------------------

TPage* TPage::Load(text::TextFile& f) {
    void* mem = NewBlock<TPage>();
    if (!mem) {
        // NewBlock has recorded the reason without a place, so only the place is filled in.
        text::LastFault.Line = f.Here().Line;
        text::LastFault.Column = f.Here().Column;
        return nullptr;
    }
    TPage* p = new (mem) TPage;
    // Pass false when a message has already been shown, so that the user sees just one. Done also
    // frees the examples linked to the page so far.
    const auto failed = [p](bool show) {
        if (show) tograph::ErrMess(IncorrectPbl);
        p->Done();
        return nullptr;
    };

    SkipEmptyLines(f);
    const Place header = f.Here();
    // Noted before the numbers are read, to tell a file that ended from one with only blanks left.
    const bool ended = f.Eof();
    const int16_t red = f.ReadInteger();
    // Place and token describe the latest read, so they are saved before the Blue number replaces
    // them.
    const Place redAt = f.TokenPlace();
    const std::string redToken = f.Token();
    const int16_t blue = f.ReadInteger();
    const Place blueAt = f.TokenPlace();
    const std::string blueToken = f.Token();
    // Saved ahead of ReadLn and IOResult, so the choice of message below does not depend on what
    // they do to the error state.
    const bool pending = f.Pending() != 0;
    f.ReadLn();
    if (f.IOResult() != 0 || red < 1 || red > PageSize || blue < 1 || blue > PageSize) {
        // The first cause that fits is reported: a bad number, then a missing header, then Red,
        // then Blue. A header "0 21" is therefore refused for its Red number, and "5 21" for its
        // Blue one.
        if (pending)
            Refuse(f.TokenPlace(), "the page header holds " + Quoted(f.Token()) +
                                       "; expected two whole numbers, the Red and the Blue examples on the page, 1 "
                                       "to 20 each");
        else if (redToken.empty())
            Refuse(header, ended ? "the file ends after empty lines; expected a page header: the numbers of Red and "
                                   "Blue examples, 1 to 20 each"
                                 : "only blanks up to the end of the file; expected a page header (the numbers of "
                                   "Red and Blue examples, 1 to 20 each) or nothing, and a line of blanks is not "
                                   "an empty line");
        else if (red < 1 || red > PageSize)
            RefuseHeaderNumber(redAt, redToken, red, "Red");
        else
            RefuseHeaderNumber(blueAt, blueToken, blue, "Blue");
        return failed(true);
    }

    for (int k = 0; k < red + blue; ++k) {
        if (pc::heap::MaxAvail() < ExampleReserve) {
            Refuse(f.Here(), "out of memory");
            tograph::ErrMess(PblOutOfMemory);
            return failed(false);
        }
        const Place exampleAt = f.Here();
        TExample* e = TExample::Load(f);
        if (!e) {
            // Refuse takes its text by value, so LastFault.What is copied before the record it
            // belongs to is overwritten.
            if (text::LastFault.Line == 0) Refuse(exampleAt, text::LastFault.What);  // out of memory
            return failed(false);
        }
        // The example is counted and linked before the check on its class, so that failed frees it
        // along with the others.
        ++p->NEx;
        ++(e->ExType ? p->NBlue : p->NRed);
        if (p->LastEx) p->LastEx->Next = e;
        else p->FirstEx = e;
        p->LastEx = e;
        // Stops at the first surplus example: under a header "2 1", a second L is refused at once.
        // As exactly red + blue examples are read and neither class may exceed its number, a page
        // that loads has exactly the counts of its header, and so at least two examples.
        if (p->NRed > red || p->NBlue > blue) {
            const bool t = e->ExType;
            Refuse(ClassPlace, std::string("one ") + (t ? "Blue" : "Red") + " example more than the page header's " +
                                   std::to_string(t ? blue : red) + "; expected " + std::to_string(red) +
                                   " Red and " + std::to_string(blue) + " Blue examples on this page");
            return failed(true);
        }
    }
    return p;
}

void TPage::Done() {
    TExample* e = FirstEx;
    // The count ends the loop, not the chain: once the book is linked, the last example's Next
    // leads into the following page, whose examples are not this page's to free.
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
    for (TPage* p = book.FirstPage; p;) {
        // Next is read before Done frees the page that holds it.
        TPage* next = p->Next;
        p->Done();
        p = next;
    }
    book.FirstPage = nullptr;
    book.ProblFile.Close();
    book.CurrPage = nullptr;
}

void NextPage() {
    if (!book.CurrPage) return;
    if (book.CurrPage->Next) {
        book.CurrPage = book.CurrPage->Next;
        ++book.PageNum;
    } else {
        // From a single page this leads back to the same page. PageNum changes together with
        // CurrPage so that the two agree.
        book.CurrPage = book.FirstPage;
        book.PageNum = 1;
    }
}

void GetProblBook(const std::string& PathName, int16_t Entries) {
    // Open first: a file that cannot be opened leaves the loaded book alone.
    text::TextFile file;
    if (!file.Open(PathName)) {
        text::RecordFault(1, 1, "the file cannot be opened for reading; expected a problem book");
        tograph::ErrMess(CantOpenPbl);
        return;
    }
    // Kept for the way back, because reloading the previous book sets PageNum to 1.
    const uint8_t remembered = book.PageNum;
    DisposePbl();
    // Must follow DisposePbl, which closes book.ProblFile and would otherwise close the new file.
    book.ProblFile = std::move(file);
    book.EntrySize = Entries;

    while (!book.ProblFile.Eof()) {
        TPage* page = TPage::Load(book.ProblFile);
        if (!page) {
            // The page that failed has freed itself; this frees the pages linked before it and
            // closes the file.
            DisposePbl();
            if (PathName != book.PblPath && !book.PblPath.empty()) {
                // A copy is needed, because the nested call takes its path by reference and may
                // clear or assign book.PblPath while using it.
                const std::string previous = book.PblPath;
                // In the nested call the path equals book.PblPath, so a second failure clears the
                // path and does not recurse again. The call ends on page 1, and the loop below
                // steps forward to the remembered page, or to the last one if the book is now
                // shorter.
                GetProblBook(previous, Entries);
                while (book.CurrPage && book.PageNum != remembered && book.CurrPage->Next) NextPage();
                // The previous book may have become unreadable as well.
                if (!book.FirstPage) book.PblPath.clear();
            } else {
                book.PblPath.clear();
            }
            return;
        }
        if (!book.FirstPage) {
            book.FirstPage = page;
        } else {
            // During loading CurrPage is the last page read. Pages and examples are chained
            // separately, and LastEx is set because every loaded page has examples.
            book.CurrPage->Next = page;
            book.CurrPage->LastEx->Next = page->FirstEx;
        }
        book.CurrPage = page;
        // Without this, empty lines at the end of the file would start another page and be refused
        // as a missing header.
        SkipEmptyLines(book.ProblFile);
    }
    // A book without a page (an empty file, or one whose reading failed at
    // once) has nothing to train on: it is said, not passed over in silence.
    if (!book.FirstPage) {
        text::RecordFault(1, 1, "the book holds no page; expected at least one page header and its examples");
        tograph::ErrMess(IncorrectPbl);
    }
    book.PageNum = 1;
    // Moves CurrPage from the end of the chain, where loading left it, to the first page; it
    // becomes nullptr when the book has none.
    book.CurrPage = book.FirstPage;
    book.PblPath = PathName;
}

}  // namespace vesk
