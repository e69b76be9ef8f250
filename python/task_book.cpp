// Tasks and books: read as Teacher reads them, or made from values.
#include <stdexcept>

#include "pc/cp866.h"
#include "python/edge.h"
#include "python/objects.h"

namespace pyteacher {

namespace {

// A class name as the pattern file holds it: code page 866, one line.
std::string NameLine(const std::string& utf8, const char* which) {
    std::string cp866, bad;
    // A false return covers two cases that bad tells apart: empty for input that is not UTF-8,
    // otherwise the character code page 866 lacks.
    if (!pc::cp866::FromUtf8(utf8, cp866, &bad))
        throw py::value_error(std::string(which) + " " + utf8 + ": " +
                              (bad.empty() ? "not UTF-8" : bad + " has no code in code page 866"));
    // Task::Make puts each name on a line of its own, so a line break inside one would shift every
    // line after it. 0x1A is the DOS end-of-file mark.
    if (cp866.find_first_of("\r\n\x1a") != std::string::npos)
        throw py::value_error(std::string(which) + ": a class name is one line");
    return cp866;
}

// The way back from NameLine, for names that ptn holds in code page 866.
std::string Utf8(const std::string& cp866) {
    return pc::cp866::ToUtf8(reinterpret_cast<const uint8_t*>(cp866.data()), cp866.size());
}

}  // namespace

std::unique_ptr<Task> Task::Load(const std::string& path) {
    auto t = std::make_unique<Task>();
    net::Error e;
    // The Task exists before the read, so its destructor calls Done on whatever is loaded; after a
    // refused file ptn is null and Done is skipped.
    t->ptn = probl::TPtn::Load(path, e);
    if (!t->ptn) Raise(e, "the pattern file was not read");
    return t;
}

std::unique_ptr<Task> Task::Make(int entries, const std::vector<bool>& holeable, const std::string& red,
                                 const std::string& blue) {
    if (entries < 1 || entries > probl::MaxEntries)
        throw py::value_error("entries " + std::to_string(entries) + ": a task has 1 to 64 entries");
    // An empty holeable means that no entry may be blanked out; otherwise there must be one mark
    // for each entry.
    if (!holeable.empty() && holeable.size() != size_t(entries))
        throw py::value_error("holeable: " + std::to_string(holeable.size()) + " marks for " + std::to_string(entries) +
                              " entries");
    // Two entries with marks {false, true} and names A and B give the lines "A", "B", an empty
    // one, "f 1 entry 1" and "* 1 entry 2".
    std::string text = NameLine(red, "red") + "\n" + NameLine(blue, "blue") + "\n\n";
    for (int i = 0; i < entries; ++i)
        text += std::string(!holeable.empty() && holeable[size_t(i)] ? "*" : "f") + " 1 entry " +
                std::to_string(i + 1) + "\n";
    // dir must stay in scope until Load has read the file, so it is a named local and not a
    // temporary.
    const ScratchDir dir;
    const std::string path = dir.File("task.ptn");
    WriteFile(path, text);
    return Load(path);
}

std::vector<bool> Task::Holeable() const {
    std::vector<bool> mask(size_t(ptn->EntrySize), false);
    // HoleList counts entries from 1 and the mask from 0: with EntrySize 3 and a single hole-able
    // entry 2, the mask is {false, true, false}.
    for (int k = 0; k < ptn->HardNeurons; ++k) mask[size_t(ptn->HoleList[k] - 1)] = true;
    return mask;
}

std::string Task::RedName() const { return Utf8(ptn->RedName); }
std::string Task::BlueName() const { return Utf8(ptn->BlueName); }

std::unique_ptr<Book> Book::Load(const std::string& path, const Task& task) {
    auto b = std::make_unique<Book>();
    const std::vector<net::Error> errors = vesk::GetProblBook(b->book, path, task.ptn->EntrySize);
    // A read can also end with no error and no page; an empty Error then goes to Raise with the
    // fallback text. Of several errors the first is raised.
    if (!errors.empty() || !b->book.CurrPage)
        Raise(errors.empty() ? net::Error{} : errors.front(), "the book holds no page");
    return b;
}

std::unique_ptr<Book> Book::FromValues(py::array_t<double, py::array::c_style | py::array::forcecast> entries,
                                       py::array_t<bool, py::array::c_style | py::array::forcecast> blue,
                                       py::array_t<int, py::array::c_style | py::array::forcecast> weights,
                                       size_t pageSize) {
    if (entries.ndim() != 2)
        throw py::value_error("X: expected a 2-dimensional array (examples x entries), not " +
                              std::to_string(entries.ndim()) + " dimensions");
    const size_t n = size_t(entries.shape(0)), k = size_t(entries.shape(1));
    if (k < 1 || k > size_t(probl::MaxEntries))
        throw py::value_error("X: " + std::to_string(k) + " entries an example; a book holds 1 to 64");
    // The loop below reads blue and weights through raw pointers without a bounds check, so both
    // lengths must equal n first.
    if (blue.ndim() != 1 || size_t(blue.shape(0)) != n || weights.ndim() != 1 || size_t(weights.shape(0)) != n)
        throw py::value_error("y and weights: one value for each of the " + std::to_string(n) + " examples");
    const double* data = entries.data();
    std::vector<vesk::ExampleValues> examples(n);
    std::vector<bool> classes(n);
    for (size_t i = 0; i < n; ++i) {
        const int w = weights.data()[i];
        if (w < 0 || w > 9)
            throw py::value_error("weights: " + std::to_string(w) + "; an example's weight is a digit, 0 .. 9");
        vesk::ExampleValues& e = examples[i];
        e.Ex.reserve(k);
        // c_style makes the rows contiguous, so with k = 3, entry 1 of example 2 is data[7].
        // RealOf throws for a value the 6-byte real can't hold.
        for (size_t j = 0; j < k; ++j) e.Ex.push_back(RealOf(data[i * k + j], "X"));
        e.ExType = blue.data()[i];
        // The weight is kept as a character, 7 as '7'; Arrays subtracts '0' again.
        e.Weight = char('0' + w);
        classes[i] = blue.data()[i];
    }
    std::string why;
    const std::vector<std::vector<size_t>> pages = vesk::LayOutPages(classes, why, pageSize);
    // No pages means the layout was refused, with the reason in why.
    if (pages.empty()) throw py::value_error("the examples make no book: " + why);
    auto b = std::make_unique<Book>();
    if (const net::Error e = vesk::MakeBook(b->book, int16_t(k), examples, pages)) Raise(e, "the book was not made");
    return b;
}

py::tuple Book::Arrays() const {
    size_t n = 0;
    // The pages are counted first because the arrays need their size before they are filled.
    for (const vesk::TPage* p = book.FirstPage; p; p = p->Next) n += size_t(p->NEx);
    const ssize_t k = book.EntrySize, count = ssize_t(n);
    py::array_t<double> entries(std::vector<ssize_t>{count, k});
    py::array_t<bool> blue(count);
    py::array_t<int> weights(count);
    size_t i = 0;
    // The examples are followed through Next from the first page's first one, across page borders;
    // i < n ends the walk at the counted rows. A book without pages gives arrays of no rows.
    for (const vesk::TExample* e = book.FirstPage ? book.FirstPage->FirstEx : nullptr; e && i < n; e = e->Next, ++i) {
        for (ssize_t j = 0; j < k; ++j) entries.mutable_at(ssize_t(i), j) = e->Ex[j].value();
        blue.mutable_at(ssize_t(i)) = e->ExType;
        weights.mutable_at(ssize_t(i)) = e->Weight - '0';
    }
    return py::make_tuple(entries, blue, weights);
}

std::vector<std::pair<int, int>> Book::Pages() const {
    std::vector<std::pair<int, int>> pages;
    for (const vesk::TPage* p = book.FirstPage; p; p = p->Next) pages.emplace_back(p->NRed, p->NBlue);
    return pages;
}

}  // namespace pyteacher
