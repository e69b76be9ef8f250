#include "tools/booktool/import/split.h"

#include <cmath>
#include <random>
#include <utility>

namespace booktool {

namespace {

// A whole number 0 <= k < n from the generator, without bias; the standard
// distributions may differ between libraries, this does not.
uint64_t Below(std::mt19937_64& g, uint64_t n) {
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t v;
    do v = g();
    while (v >= limit);
    return v % n;
}

}  // namespace

size_t TestCount(size_t n, double fraction) { return size_t(std::llround(fraction * double(n))); }

std::vector<bool> HoldBack(const std::vector<bool>& blue, double fraction, uint64_t seed) {
    std::mt19937_64 g(seed);
    std::vector<bool> out(blue.size(), false);
    for (int c = 0; c < 2; ++c) {
        std::vector<size_t> of;
        for (size_t i = 0; i < blue.size(); ++i)
            if (blue[i] == bool(c)) of.push_back(i);
        // The first k of a random order (Fisher-Yates) are held back.
        const size_t k = TestCount(of.size(), fraction);
        for (size_t i = 0; i < k; ++i) {
            const size_t j = i + size_t(Below(g, of.size() - i));
            std::swap(of[i], of[j]);
            out[of[i]] = true;
        }
    }
    return out;
}

}  // namespace booktool
