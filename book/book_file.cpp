// The problem-book file: pages of a header with the numbers of Red and Blue
// examples, then the examples, each a line of values and a class line.
#include <new>

#include "book/book.h"
#include "pc/heap.h"

namespace vesk {

namespace {
// TPage::Load tests this before each example, so a nearly full heap is reported at the place where
// the next example would begin. TExample::Make still tests its own requests, since an example with
// many entries needs far more than this.
constexpr size_t ExampleReserve = 22;            // free bytes needed before an example is read
constexpr size_t HelpScreenBytes = 25 * 80 * 2;  // the saved page: two bytes a cell

using Place = text::TextFile::Place;

// --- where and why a book is refused ---------------------------------------------------

Error Refusal(const std::string& message, Place at, std::string what) {
    Error e = net::Failure(message, std::move(what));
    e.Line = at.Line;
    e.Column = at.Column;
    return e;
}

Error OutOfMemory(Place at) { return Refusal(PblOutOfMemory, at, "out of memory"); }

std::string Quoted(const std::string& token) { return "\"" + token + "\""; }

// A value that did not convert is pending: it is the reason, at its token.
Error BadValue(const text::TextFile& f) {
    return Refusal(IncorrectPbl, f.TokenPlace(),
                   Quoted(f.Token()) + " is not a number; expected a decimal real such as -0.25 or 3e-2, " +
                       "at most 1.7e38 in size");
}

// Why a page header number (the token at `at`) is refused.
Error HeaderNumber(Place at, const std::string& token, int value, const char* cls) {
    std::string what;
    // An empty token means that no number was found before the file ended, so value says nothing
    // and is left out of the message. Otherwise a number was read but lies out of range, and it is
    // quoted, as 21 would be.
    if (token.empty())
        what = std::string("the file ends in the page header; expected the number of ") + cls +
               " examples, 1 to 20, after the number of Red examples";
    else
        what = "the page header's number of " + std::string(cls) + " examples is " + std::to_string(value) +
               "; expected 1 to 20 (every page holds both classes, at most 20 of each)";
    return Refusal(IncorrectPbl, at, what);
}

// A new object of type T on the emulated heap, or nullptr.
template <class T>
void* NewBlock() {
    // This is raw memory without a constructed object. The caller runs placement new on it, and
    // the object's Done must give back the same sizeof(T).
    return pc::heap::GetMem(sizeof(T));
}

// Skips empty lines (a line of blanks is not empty), stopping at the end.
void SkipEmptyLines(text::TextFile& f) {
    while (!f.Eof() && f.Eoln()) f.ReadLn();
}

// Lower and upper case letters lie 32 apart in ASCII, so 'r' (114) becomes 'R' (82). Other
// characters pass unchanged.
char UpCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

}  // namespace

// --- TExample -------------------------------------------------------------------------

TExample* TExample::Make(int16_t EntrySize, Error& err) {
    // Two blocks make up an example: the object and its array of values. The caller owns the
    // result and ends it with Done, not delete, since both blocks come from the emulated heap. An
    // EntrySize of 0 or less gives an example without an array.
    void* mem = NewBlock<TExample>();
    if (!mem) {
        // No file position is known here, so the place is 0, 0. The Load methods put in their own.
        err = OutOfMemory(Place{0, 0});
        return nullptr;
    }
    TExample* e = new (mem) TExample;
    if (EntrySize > 0) {
        const size_t n = size_t(EntrySize);
        // The room test counts RealTraits Bytes per value, while the request is made with
        // sizeof(RealType). Done has to free with the second measure.
        void* ex = pc::heap::MaxAvail() >= n * net::RealTraits<RealType>::Bytes ? pc::heap::GetMem(n * sizeof(RealType))
                                                                                : nullptr;
        if (!ex) {
            err = OutOfMemory(Place{0, 0});
            // Ex has not been set yet, so Done skips the array and frees the object alone.
            e->Done();
            return nullptr;
        }
        e->Ex = static_cast<RealType*>(ex);
        // Ex and entries_ belong together: Done works out the size of the array from entries_, so
        // a change to one without the other would free a wrong size.
        e->entries_ = EntrySize;
        for (size_t i = 0; i < n; ++i) new (&e->Ex[i]) RealType(0);
    }
    return e;
}

// Reads one values line and one class line. On success the caller owns the example and the reader
// stands at the start of the line after the class line. On failure the example is already freed,
// err holds the reason with its place, and the result is nullptr.
TExample* TExample::Load(text::TextFile& f, int16_t EntrySize, Error& err, Place* classAt) {
    // Taken before anything is read, so that a shortage of memory is reported where the example
    // starts.
    const Place at = f.Here();
    TExample* e = Make(EntrySize, err);
    if (!e) {
        err.Line = at.Line;
        err.Column = at.Column;
        return nullptr;
    }
    // Every refusal after Make leaves through here, so the half-filled example is freed on each
    // path.
    const auto failed = [e, &err](Error why) {
        err = std::move(why);
        e->Done();
        return nullptr;
    };
    SkipEmptyLines(f);
    for (int i = 0; i < e->entries_; ++i) {
        // The line end is tested before each value, so a short line is refused instead of being
        // filled up from the class line below it.
        if (f.Eoln()) {
            // ReadReal's outcome is not tested in the loop, so a value that failed to convert has
            // to be looked for here, before the line is blamed for being short.
            if (f.Pending()) return failed(BadValue(f));
            // SkipEmptyLines stops at a line that is not empty or at the end of the file. A line
            // end before the first value therefore means the file has run out.
            if (i == 0)
                return failed(Refusal(IncorrectPbl, f.Here(),
                                      "the file ends inside a page; expected another example's values line"));
            return failed(Refusal(IncorrectPbl, f.Here(),
                                  "the values line ends after " + std::to_string(i) + " of " +
                                      std::to_string(e->entries_) + " values; expected as many values as the " +
                                      "pattern file's entry size, separated by blanks"));
        }
        e->Ex[i] = f.ReadReal();
    }
    // Drops whatever follows the last wanted value: with 3 entries, a line of 5 values loses the
    // last two without a complaint.
    f.ReadLn();
    if (f.Eof()) {
        if (f.Pending()) return failed(BadValue(f));
        return failed(Refusal(IncorrectPbl, f.Here(),
                              "the file ends before the example's class line; expected a line beginning with R or L"));
    }
    const Place classLine = f.Here();
    // Handed out before the letter is judged, because TPage::Load needs this place when the
    // example itself is good but is one too many for its class.
    if (classAt) *classAt = classLine;
    // The character is kept as read beside its upper-case form, so that a refusal can quote what
    // the file really holds.
    const char read = f.ReadChar();
    const char c = UpCase(read);
    // Only the first character of the class line counts, so "r", "R" and "Red" all give Red. The
    // rest of the line is dropped here.
    f.ReadLn();
    if (c != 'R' && c != 'L') {
        if (read == '\r')
            return failed(Refusal(IncorrectPbl, classLine,
                                  "an empty class line; expected R (Red) or L (Blue) as its first character"));
        if (read == ' ')
            return failed(Refusal(IncorrectPbl, classLine,
                                  "the class line begins with a blank; expected R (Red) or L (Blue) as its first "
                                  "character"));
        return failed(Refusal(
            IncorrectPbl, classLine,
            "the class letter is " + Quoted(std::string(1, read)) + "; expected R (Red) or L (Blue), in either case"));
    }
    // True stands for Blue and false for Red; arrays indexed by class keep Red at 0 and Blue at 1.
    e->ExType = c == 'L';
    return e;
}

// The array goes first, while Ex and entries_ can still be read, then the object itself. The
// pointer is dead afterwards, and Next is not followed, so whoever walks a chain must read Next
// beforehand.
void TExample::Done() {
    if (Ex) pc::heap::FreeMem(Ex, size_t(entries_) * sizeof(RealType));
    this->~TExample();
    pc::heap::FreeMem(this, sizeof(TExample));
}

// --- TPage ----------------------------------------------------------------------------

TPage* TPage::Make(Error& err) {
    void* mem = NewBlock<TPage>();
    if (!mem) {
        err = OutOfMemory(Place{0, 0});
        return nullptr;
    }
    return new (mem) TPage;
}

// Reads a header and then exactly as many examples as it announces. The caller gets a page not yet
// linked to any other, or nullptr with err filled in and everything read for the page freed.
TPage* TPage::Load(text::TextFile& f, int16_t EntrySize, Error& err) {
    TPage* p = Make(err);
    if (!p) {
        const Place at = f.Here();
        err.Line = at.Line;
        err.Column = at.Column;
        return nullptr;
    }
    // Done also frees the examples linked so far, which is why each one is linked before its class
    // count is checked.
    const auto failed = [p, &err](Error why) {
        err = std::move(why);
        p->Done();
        return nullptr;
    };

    SkipEmptyLines(f);
    // Place and end state are noted before the numbers are read, because reading moves on past
    // empty or blank lines.
    const Place header = f.Here();
    const bool ended = f.Eof();
    const int16_t red = f.ReadInteger();
    // The reader keeps one token, so the first number's place and text are copied before the
    // second read replaces them.
    const Place redAt = f.TokenPlace();
    const std::string redToken = f.Token();
    const int16_t blue = f.ReadInteger();
    const Place blueAt = f.TokenPlace();
    const std::string blueToken = f.Token();
    const bool pending = f.Pending() != 0;
    f.ReadLn();
    // Both numbers are read before either is judged. The branches below then pick the most telling
    // reason: text that is no number, no number at all, Red out of range, and what remains is put
    // down to Blue. A header of "5 21" passes Red and is refused at the 21.
    if (f.IOResult() != 0 || red < 1 || red > PageSize || blue < 1 || blue > PageSize) {
        if (pending)
            return failed(Refusal(IncorrectPbl, f.TokenPlace(),
                                  "the page header holds " + Quoted(f.Token()) +
                                      "; expected two whole numbers, the Red and the Blue examples on the page, 1 "
                                      "to 20 each"));
        if (redToken.empty())
            return failed(Refusal(
                IncorrectPbl, header,
                ended ? "the file ends after empty lines; expected a page header: the numbers of Red and Blue "
                        "examples, 1 to 20 each"
                      : "only blanks up to the end of the file; expected a page header (the numbers of Red and Blue "
                        "examples, 1 to 20 each) or nothing, and a line of blanks is not an empty line"));
        if (red < 1 || red > PageSize) return failed(HeaderNumber(redAt, redToken, red, "Red"));
        return failed(HeaderNumber(blueAt, blueToken, blue, "Blue"));
    }

    // The classes may come in any order. As the loop reads red + blue examples and neither class
    // may pass its own number, a page that gets through holds exactly the announced count of each.
    for (int k = 0; k < red + blue; ++k) {
        if (pc::heap::MaxAvail() < ExampleReserve) return failed(OutOfMemory(f.Here()));
        Error why;
        Place classLine;
        TExample* e = TExample::Load(f, EntrySize, why, &classLine);
        if (!e) return failed(std::move(why));
        // Count and link are updated together: Done frees NEx examples from FirstEx on, so an
        // example left out of either would not be freed.
        ++p->NEx;
        ++(e->ExType ? p->NBlue : p->NRed);
        if (p->LastEx) p->LastEx->Next = e;
        else p->FirstEx = e;
        p->LastEx = e;
        // With a header of "2 1" the order R, L, R is accepted, while R, R, R stops at the third
        // example, reported at its class line.
        if (p->NRed > red || p->NBlue > blue) {
            const bool t = e->ExType;
            return failed(Refusal(IncorrectPbl, classLine,
                                  std::string("one ") + (t ? "Blue" : "Red") + " example more than the page header's " +
                                      std::to_string(t ? blue : red) + "; expected " + std::to_string(red) +
                                      " Red and " + std::to_string(blue) + " Blue examples on this page"));
        }
    }
    return p;
}

// The walk is bounded by NEx and not by a null Next, because in a loaded book the last example of
// a page points to the first of the next page. Following the chain to its end would free other
// pages' examples.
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

void DisposePbl(Book& book) {
    // EntrySize, PageNum and PblPath stay as they are; GetProblBook still needs PblPath after this
    // call to go back to the previous book.
    for (TPage* p = book.FirstPage; p;) {
        TPage* next = p->Next;
        p->Done();
        p = next;
    }
    book.FirstPage = nullptr;
    book.ProblFile.Close();
    book.CurrPage = nullptr;
}

void NextPage(Book& book) {
    if (!book.CurrPage) return;
    // Pages are numbered from 1 and the last is followed by the first: with three pages the
    // numbers run 1, 2, 3, 1.
    if (book.CurrPage->Next) {
        book.CurrPage = book.CurrPage->Next;
        ++book.PageNum;
    } else {
        book.CurrPage = book.FirstPage;
        book.PageNum = 1;
    }
}

std::vector<Error> GetProblBook(Book& book, const std::string& PathName, int16_t Entries) {
    std::vector<Error> errors;
    const auto refused = [&](Error e) {
        e.Path = PathName;
        errors.push_back(std::move(e));
    };
    // Open first: a file that cannot be opened leaves the loaded book alone.
    text::TextFile file;
    if (!file.Open(PathName)) {
        refused(Refusal(CantOpenPbl, Place{1, 1}, "the file cannot be opened for reading; expected a problem book"));
        return errors;
    }
    // Saved now because reloading the previous book sets PageNum to 1.
    const uint8_t remembered = book.PageNum;
    DisposePbl(book);
    // The new file moves in after DisposePbl, which closes whatever ProblFile holds at that time.
    book.ProblFile = std::move(file);
    book.EntrySize = Entries;

    while (!book.ProblFile.Eof()) {
        Error why;
        TPage* page = TPage::Load(book.ProblFile, Entries, why);
        if (!page) {
            refused(std::move(why));
            DisposePbl(book);
            // The reload calls this function with the path the book already has, so a second
            // failure takes the other branch and the recursion stops after one step.
            if (PathName != book.PblPath && !book.PblPath.empty()) {
                // A copy, because the nested call may clear or assign book.PblPath while it still
                // uses its path argument.
                const std::string previous = book.PblPath;
                // The previous book is read again from its file with the new entry size, so it can
                // be refused too; its reasons then follow those of the requested book. If it
                // loads, the loop below steps forward to the page that was current.
                for (Error& e : GetProblBook(book, previous, Entries)) errors.push_back(std::move(e));
                while (book.CurrPage && book.PageNum != remembered && book.CurrPage->Next) NextPage(book);
                // The previous book may have become unreadable as well.
                if (!book.FirstPage) book.PblPath.clear();
            } else {
                book.PblPath.clear();
            }
            return errors;
        }
        if (!book.FirstPage) {
            book.FirstPage = page;
        } else {
            // While loading, CurrPage marks the last page linked so far.
            book.CurrPage->Next = page;
            // Joins the examples of all pages into one chain, so a walk from the first example
            // passes through the whole book. LastEx is set, as a loaded page has at least one
            // example of each class.
            book.CurrPage->LastEx->Next = page->FirstEx;
        }
        book.CurrPage = page;
        // Without this, empty lines at the end of the file would be taken for the start of another
        // page and refused.
        SkipEmptyLines(book.ProblFile);
    }
    // A book without a page (an empty file, or one whose reading failed at
    // once) has nothing to train on: it is said, not passed over in silence.
    if (!book.FirstPage)
        refused(Refusal(IncorrectPbl, Place{1, 1},
                        "the book holds no page; expected at least one page header and its examples"));
    book.PageNum = 1;
    book.CurrPage = book.FirstPage;
    book.PblPath = PathName;
    return errors;
}

// Brings the book back to its starting values. The pointers are cleared, so the destructor can run
// this again after an explicit call without freeing a block twice.
void Done(Book& book) {
    DisposePbl(book);
    if (book.HelpScreen) pc::heap::FreeMem(book.HelpScreen, HelpScreenBytes);
    book.HelpScreen = nullptr;
    book.PageNum = 0;
    book.PageOn = false;
    book.EntrySize = 0;
    book.PblPath.clear();
    book.MaxNumbOfHoles = 0;
    // Red's cursor starts at the lower left of the lawn and Blue's at the upper right, as y grows
    // downwards.
    book.Cx[0] = 10, book.Cx[1] = 210;
    book.Cy[0] = 210, book.Cy[1] = 10;
    book.BumpLevel = 0.001;
}

Book::~Book() { Done(*this); }

}  // namespace vesk
