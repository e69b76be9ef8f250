#include "tools/booktool/import/task_text.h"

#include <algorithm>

#include "tools/booktool/codepage.h"
#include "tools/booktool/scaled_values.h"

namespace booktool {

namespace {
constexpr size_t NameLength = 10;   // characters of a class name the reader keeps
constexpr size_t LineLength = 80;   // characters of a pattern line the reader keeps
constexpr size_t PageSize = 20;     // examples of a class on a page at most
}  // namespace

std::string PatternText(const std::string& red, const std::string& blue, const std::vector<PatternField>& fields,
                        bool bias) {
    std::string t = ToCp866(red).substr(0, NameLength) + "\n" + ToCp866(blue).substr(0, NameLength) + "\n\n";
    const auto line = [&t](const std::string& mark, const std::string& label) {
        // marker word, blank, count 1, blank, label: the whole line within the reader's 80 characters
        const std::string head = mark + " 1 ";
        t += head + ToCp866(label).substr(0, LineLength - head.size()) + "\n";
    };
    for (const PatternField& f : fields) line(f.holeable ? "*" : "f", f.label);
    if (bias) line("b", BiasLabel);
    return t;
}

std::vector<std::vector<size_t>> LayOutPages(const std::vector<bool>& blue, std::string& err) {
    std::vector<size_t> of[2];
    for (size_t i = 0; i < blue.size(); ++i) of[blue[i]].push_back(i);
    const size_t nr = of[0].size(), nb = of[1].size();
    if (nr == 0 || nb == 0) {
        err = std::string("no ") + (nr == 0 ? "Red" : "Blue") + " example; every page of a book holds both classes";
        return {};
    }
    const size_t pages = std::max((nr + PageSize - 1) / PageSize, (nb + PageSize - 1) / PageSize);
    if (nr < pages || nb < pages) {
        const bool few = nr < pages;  // the class too small to stand on every page
        err = std::to_string(few ? nr : nb) + (few ? " Red" : " Blue") + " examples cannot stand on each of the " +
              std::to_string(pages) + " pages that " + std::to_string(few ? nb : nr) + (few ? " Blue" : " Red") +
              " examples need (at most 20 of a class on a page, both classes on every page)";
        return {};
    }
    std::vector<std::vector<size_t>> out(pages);
    size_t next[2] = {0, 0};
    for (size_t p = 0; p < pages; ++p) {
        for (int c = 0; c < 2; ++c) {
            const size_t n = of[c].size(), take = n / pages + (p < n % pages ? 1 : 0);
            for (size_t k = 0; k < take; ++k) out[p].push_back(of[c][next[c]++]);
        }
        std::sort(out[p].begin(), out[p].end());
    }
    return out;
}

std::string BookText(const std::vector<BookExample>& examples, const std::vector<std::vector<size_t>>& pages) {
    std::string t;
    for (const auto& page : pages) {
        size_t n[2] = {0, 0};
        for (size_t i : page) ++n[examples[i].blue];
        if (!t.empty()) t += "\n";
        t += std::to_string(n[0]) + " " + std::to_string(n[1]) + "\n";
        for (size_t i : page) {
            const BookExample& e = examples[i];
            for (size_t k = 0; k < e.values.size(); ++k) {
                if (k) t += ' ';
                t += ValueText(e.values[k]);
            }
            t += e.blue ? "\nL\n" : "\nR\n";
        }
    }
    return t;
}

}  // namespace booktool
