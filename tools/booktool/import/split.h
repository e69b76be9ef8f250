// The test share of an import: held back from each class alike, drawn
// with a generator of its own from the seed, so that the same seed always
// holds back the same rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace booktool {

// How many of n examples of a class the fraction holds back: the nearest
// whole number.
size_t TestCount(size_t n, double fraction);

// For examples of these classes (false = Red): true for those held back,
// TestCount of each class, chosen at random from the seed.
std::vector<bool> HoldBack(const std::vector<bool>& blue, double fraction, uint64_t seed);

}  // namespace booktool
