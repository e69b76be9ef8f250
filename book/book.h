// Unit Vesk, the problem book: the examples (TExample) and pages (TPage) in
// memory, read from the book file, and the book itself (vesk::Book, a value
// owned by its caller): its pages, the page in force, the class cursors and
// the edits' settings. The statistics of a walk (Tally) are the walk's.
// Class index: false = Red, true = Blue.
//
// Examples and pages live on the emulated heap (pc::heap) and are freed
// with the size they were allocated with. The examples of all pages form
// one chain through Next, in file order. A failure comes back as a
// net::Error: the message Teacher shows, and where in the file and why.
#pragma once
#include <cstdint>
#include <string>

#include <vector>

#include "net/error.h"
#include "net/real_type.h"
#include "text/text_file.h"

namespace vesk {

using net::Error;
using net::RealType;

constexpr int PageSize = 20;  // the most examples of one class on a page

class TExample {
public:
    // An example of EntrySize entries, all 0: H 0, mark at (120, 130),
    // weight "1", Red. nullptr when the entries do not fit (err says so).
    static TExample* Make(int16_t EntrySize, Error& err);
    // As Make, then one example read from f. nullptr after a failure (err).
    // classAt (or nullptr) gets where its class line begins.
    static TExample* Load(text::TextFile& f, int16_t EntrySize, Error& err, text::TextFile::Place* classAt = nullptr);
    // Frees the entries and the object.
    void Done();

    RealType* Ex = nullptr;  // entries 1..EntrySize at Ex[0..EntrySize-1]
    RealType H = 0;          // error summed over the presentations of the latest walk
    uint16_t Xp = 120;       // mark in the plot
    uint16_t Yp = 130;
    bool ExType = false;  // false = Red, true = Blue
    char Weight = '1';    // "0" .. "9"
    TExample* Next = nullptr;

private:
    TExample() = default;
    ~TExample() = default;
    int16_t entries_ = 0;  // the number of entries Ex was allocated with
};

class TPage {
public:
    // A page without examples. nullptr when it does not fit (err says so).
    static TPage* Make(Error& err);
    // One page header and its examples of EntrySize entries read from f.
    // nullptr after a failure (err).
    static TPage* Load(text::TextFile& f, int16_t EntrySize, Error& err);
    // Adds e behind the page's last example (and counts it by its class).
    void Append(TExample* e);
    // Destroys the page's NEx examples from FirstEx on, then the page.
    void Done();

    int16_t NEx = 0;
    int16_t NRed = 0;
    int16_t NBlue = 0;
    TExample* FirstEx = nullptr;
    TExample* LastEx = nullptr;
    TPage* Next = nullptr;

private:
    TPage() = default;
    ~TPage() = default;
};

// The statistics of a walk: what the totals row shows.
struct Tally {
    int16_t ExCount[2] = {0, 0};  // examples of each class completed
    RealType HTotal[2] = {0, 0};  // error summed over the presentations of each class
    int16_t ErrCount = 0;         // presentations that fell on the wrong side
};

// What a presentation (output (X, Y), error E) of Sample adds to the
// statistics: a wrong side to ErrCount (Red when X < Y), E to the example's
// and its class's error.
void TallyExample(Tally& tally, TExample& Sample, RealType X, RealType Y, RealType E);

// The book, with the unit's values at program start: the pages, the page in
// force, the class cursors and targets, the edits' settings and the help
// screen. Its blocks are given back when it goes.
struct Book {
    Book() = default;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    ~Book();

    TPage* FirstPage = nullptr;  // none while no book is loaded
    TPage* CurrPage = nullptr;   // none while the book is empty
    uint8_t PageNum = 0;         // the current page, from 1; 0 before any book
    bool PageOn = false;         // true: work on the current page only
    int16_t EntrySize = 0;       // entries of every example of the loaded book
    std::string PblPath;         // path of the loaded book (kept whole); empty when none
    text::TextFile ProblFile;    // the book file, open until the book is disposed of

    int16_t MaxNumbOfHoles = 0;  // the most entries blanked out at once
    int16_t Cx[2] = {10, 210};   // cursors in the plot, 10 .. 210
    int16_t Cy[2] = {210, 10};
    RealType BumpLevel = 0.001;  // the last bump level accepted (the edits' noise)

    // The help screen, composed at start-up (80 x 25 cells, on the heap).
    void* HelpScreen = nullptr;
};

// Reads the book in PathName into book, replacing the loaded one, with
// EntrySize entries in every example (the pattern's entry size). A file
// that cannot be opened leaves the loaded book as it was; a book that fails
// to read brings the previous one back (when it had another path). The
// failures come back in the order they happened (the book's, then the
// previous book's); none when the book was read.
std::vector<Error> GetProblBook(Book& book, const std::string& PathName, int16_t EntrySize);
// An example given in memory: its entries, its class and its weight.
struct ExampleValues {
    std::vector<RealType> Ex;  // entries 1..EntrySize (fewer: the rest are 0)
    bool ExType = false;       // false = Red, true = Blue
    char Weight = '1';         // "0" .. "9"
};
// The pages of examples kept in their order: a page ends where the next
// example would be one more than PageSize of its class on it (so a page may
// hold one class only, which no file can give).
std::vector<std::vector<size_t>> PagesInOrder(const std::vector<ExampleValues>& examples);
// The pages for examples of these classes (blue[i]) as booktool import lays
// a book's file out: as few pages as hold at most pageSize (1 .. PageSize)
// examples of a class each, every class spread evenly over them and on
// every page, each page the indices of its examples in their order. Empty,
// with why in err, when a class has no example or too few to stand on every
// page.
std::vector<std::vector<size_t>> LayOutPages(const std::vector<bool>& blue, std::string& err,
                                             size_t pageSize = PageSize);
// Replaces the loaded book by the examples on those pages (at most PageSize
// of a class on a page), held as the reader holds a book read from a file:
// chained through all pages in page order, the current page the first. The
// book has no file. A page of the wrong shape or a shortage of memory
// leaves the book without pages and comes back.
Error MakeBook(Book& book, int16_t EntrySize, const std::vector<ExampleValues>& examples,
               const std::vector<std::vector<size_t>>& pages);
// MakeBook with the examples' pages in their order (PagesInOrder).
Error MakeProblBook(Book& book, const std::vector<ExampleValues>& examples, int16_t EntrySize);
// Destroys every page, closes ProblFile; PblPath and PageNum stay.
void DisposePbl(Book& book);
// The following page, or from the last page the first.
void NextPage(Book& book);
// The unit's end: frees the book and the help screen and puts the book back
// to its values at program start.
void Done(Book& book);

// The messages of this part.
inline constexpr char IncorrectPbl[] = "Incorrect pbl-file.";
inline constexpr char PblOutOfMemory[] = "Out of Memory!";
inline constexpr char CantOpenPbl[] = "Can't open pbl-file.";

}  // namespace vesk
