// The folds of a training book for cross-validation: each class's examples
// drawn into K folds in a random order from the seed (the same seed gives
// the same folds on any machine), so that every fold holds its share of
// each class and the folds differ in size by one example at most.
#pragma once
#include <cstdint>
#include <vector>

#include "book/book.h"

namespace booktool {

// The fold, 1 .. k, of each of the examples of these classes (false = Red).
std::vector<int> FoldsOf(const std::vector<bool>& blue, int k, uint64_t seed);

// The examples of a book, in the order of its file.
std::vector<vesk::ExampleValues> ExamplesOf(const vesk::Book& book);

// The book of the examples outside fold (train) and the book of those in it
// (valid), each in the order of the book; the error when memory is short.
net::Error FoldBooks(const vesk::Book& book, int k, uint64_t seed, int fold, vesk::Book& train, vesk::Book& valid);

}  // namespace booktool
