#include "tools/booktool/sweep/sweep_folds.h"

#include <algorithm>
#include <random>
#include <utility>

namespace booktool {

std::vector<int> FoldsOf(const std::vector<bool>& blue, int k, uint64_t seed) {
    std::mt19937_64 g(seed);
    std::vector<int> fold(blue.size(), 0);
    size_t dealt = 0;  // the next class goes on where the last one ended, so that the folds' sizes stay even
    for (int c = 0; c < 2; ++c) {
        // A random order of the class: its examples sorted by a random key
        // each (ties, which the generator all but never gives, by position).
        std::vector<std::pair<uint64_t, size_t>> order;
        for (size_t i = 0; i < blue.size(); ++i)
            if (blue[i] == bool(c)) order.emplace_back(g(), i);
        std::sort(order.begin(), order.end());
        for (const auto& [key, i] : order) fold[i] = int(dealt++ % size_t(k)) + 1;
    }
    return fold;
}

std::vector<vesk::ExampleValues> ExamplesOf(const vesk::Book& book) {
    std::vector<vesk::ExampleValues> v;
    const vesk::TExample* e = book.FirstPage ? book.FirstPage->FirstEx : nullptr;
    for (; e; e = e->Next) v.push_back(vesk::ExampleValues{{e->Ex, e->Ex + book.EntrySize}, e->ExType, e->Weight});
    return v;
}

net::Error FoldBooks(const vesk::Book& book, int k, uint64_t seed, int fold, vesk::Book& train, vesk::Book& valid) {
    const std::vector<vesk::ExampleValues> all = ExamplesOf(book);
    std::vector<bool> blue;
    for (const vesk::ExampleValues& e : all) blue.push_back(e.ExType);
    const std::vector<int> folds = FoldsOf(blue, k, seed);
    std::vector<vesk::ExampleValues> in, out;
    for (size_t i = 0; i < all.size(); ++i) (folds[i] == fold ? in : out).push_back(all[i]);
    net::Error e = vesk::MakeProblBook(train, out, book.EntrySize);
    if (!e) e = vesk::MakeProblBook(valid, in, book.EntrySize);
    return e;
}

}  // namespace booktool
