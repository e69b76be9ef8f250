// A book made in memory from examples given as values, laid out in pages as
// a book's file holds them.
#include <algorithm>
#include <new>

#include "book/book.h"
#include "pc/heap.h"

namespace vesk {

// ExType must be set before the call, since it decides which class is counted. The page's limit is
// not tested here, and the link from the previous page's last example is the caller's work.
void TPage::Append(TExample* e) {
    ++NEx;
    ++(e->ExType ? NBlue : NRed);
    if (LastEx) LastEx->Next = e;
    else FirstEx = e;
    LastEx = e;
}

std::vector<std::vector<size_t>> LayOutPages(const std::vector<bool>& blue, std::string& err, size_t pageSize) {
    std::vector<size_t> of[2];
    // A false flag indexes the Red list and a true one the Blue list, each keeping the order of
    // the input.
    for (size_t i = 0; i < blue.size(); ++i) of[blue[i]].push_back(i);
    const size_t nr = of[0].size(), nb = of[1].size();
    if (nr == 0 || nb == 0) {
        err = std::string("no ") + (nr == 0 ? "Red" : "Blue") + " example; every page of a book holds both classes";
        return {};
    }
    // Tested before the divisions below, which a page size of 0 would break.
    if (pageSize < 1 || pageSize > size_t(PageSize)) {
        err = "a page holds 1 to 20 examples of a class, not " + std::to_string(pageSize);
        return {};
    }
    // Each quotient is rounded up and the larger class decides. With 45 Red, 10 Blue and 20 to a
    // page, Red needs 3 pages and Blue 1, so there are 3.
    const size_t pages = std::max((nr + pageSize - 1) / pageSize, (nb + pageSize - 1) / pageSize);
    // Each page needs at least one example of both classes: 50 Red examples take 3 pages, so 2
    // Blue ones are refused.
    if (nr < pages || nb < pages) {
        const bool few = nr < pages;  // the class too small to stand on every page
        err = std::to_string(few ? nr : nb) + (few ? " Red" : " Blue") + " examples cannot stand on each of the " +
              std::to_string(pages) + " pages that " + std::to_string(few ? nb : nr) + (few ? " Blue" : " Red") +
              " examples need (at most " + std::to_string(pageSize) +
              " of a class on a page, both classes on every page)";
        return {};
    }
    std::vector<std::vector<size_t>> out(pages);
    size_t next[2] = {0, 0};
    for (size_t p = 0; p < pages; ++p) {
        for (int c = 0; c < 2; ++c) {
            // Spreads each class evenly, the first pages taking the remainder: 10 Blue examples on
            // 3 pages give 4, 3 and 3. No share exceeds pageSize, because pages was rounded up
            // from the larger need.
            const size_t n = of[c].size(), take = n / pages + (p < n % pages ? 1 : 0);
            for (size_t k = 0; k < take; ++k) out[p].push_back(of[c][next[c]++]);
        }
        // The indices were added class by class; sorting brings back the input order within the
        // page.
        std::sort(out[p].begin(), out[p].end());
    }
    return out;
}

std::vector<std::vector<size_t>> PagesInOrder(const std::vector<ExampleValues>& examples) {
    std::vector<std::vector<size_t>> pages;
    int16_t count[2] = {0, 0};
    for (size_t i = 0; i < examples.size(); ++i) {
        const bool t = examples[i].ExType;
        // A page ends when the next example's class is already full on it. After 20 Red examples a
        // 21st opens a new page, and Blue ones that follow go there too, as earlier pages are not
        // revisited. Unlike LayOutPages, this can give pages of a single class.
        if (pages.empty() || count[t] == PageSize) {
            pages.emplace_back();
            count[0] = count[1] = 0;
        }
        pages.back().push_back(i);
        ++count[t];
    }
    return pages;
}

Error MakeBook(Book& book, int16_t EntrySize, const std::vector<ExampleValues>& examples,
               const std::vector<std::vector<size_t>>& pages) {
    // The old book is gone before the new one is checked, so a failure leaves an empty book and
    // not the previous one.
    DisposePbl(book);
    book.PblPath.clear();
    book.EntrySize = EntrySize;
    const auto failed = [&book](Error e) {
        DisposePbl(book);
        return e;
    };
    TPage* lastPage = nullptr;
    TExample* lastExample = nullptr;
    for (const std::vector<size_t>& indices : pages) {
        Error err;
        TPage* page = TPage::Make(err);
        if (!page) return failed(std::move(err));
        // The page is linked into the book as soon as it exists, so that DisposePbl finds and
        // frees it if a later step fails.
        if (lastPage) lastPage->Next = page;
        else book.FirstPage = page;
        lastPage = page;
        for (size_t i : indices) {
            if (i >= examples.size())
                return failed(net::Failure(IncorrectPbl, "a page names example " + std::to_string(i + 1) + " of " +
                                                             std::to_string(examples.size())));
            TExample* e = TExample::Make(EntrySize, err);
            if (!e) return failed(std::move(err));
            const ExampleValues& v = examples[i];
            // Missing values stay at the 0 that Make gave them and surplus ones are ignored: with
            // an entry size of 4, an example of 3 values ends in a 0.
            for (size_t k = 0; k < v.Ex.size() && k < size_t(EntrySize); ++k) e->Ex[k] = v.Ex[k];
            e->ExType = v.ExType;
            e->Weight = v.Weight;
            // lastExample lives across pages, so this makes the same book-wide chain as a loaded
            // file. Within a page, Append sets the same link once more.
            if (lastExample) lastExample->Next = e;
            lastExample = e;
            page->Append(e);
            // Checked after Append, so the surplus example already belongs to the page and is
            // freed with it.
            if ((e->ExType ? page->NBlue : page->NRed) > PageSize)
                return failed(net::Failure(IncorrectPbl, "a page holds more than 20 examples of a class"));
        }
    }
    book.PageNum = 1;
    book.CurrPage = book.FirstPage;
    return {};
}

Error MakeProblBook(Book& book, const std::vector<ExampleValues>& examples, int16_t EntrySize) {
    return MakeBook(book, EntrySize, examples, PagesInOrder(examples));
}

}  // namespace vesk
