// One walk of Teacher's over the examples to score: every example
// presented once, holes off, the class targets at their start positions,
// with Teacher's forward pass, error and wrong-side rule; what Teacher's
// totals row shows for it, and each example's answer.
#pragma once
#include <string>
#include <vector>

namespace booktool {

// An example to present that is not in a book: its entries (as the book
// reader would hold them: each value read from its text) and its class.
struct LooseExample {
    std::vector<std::string> values;  // the entries as book text
    int cls = -1;                     // 0 Red, 1 Blue, -1 none: answered only
};

struct Answer {
    int cls = -1;  // 0 Red, 1 Blue, -1 none
    double x = 0, y = 0;
    bool blue = false;  // the answer: Red when x < y, else Blue
};

struct WalkResult {
    std::vector<Answer> answers;  // in the order presented
    int errors = 0;               // Teacher's wrong answers (ErrCount)
    int count[2] = {0, 0};        // examples of each class
    int table[2][2] = {};         // table[class][answer]
    std::string total, red, blue;  // the average errors, 7 decimals ("" over no example)
    std::string row23;            // Teacher's totals row, columns 13 .. 77 ("" when no example has a class)
    bool outOfMemory = false;     // an example could not be made: nothing was walked
};

// Prepares the walk: the start-up of the book unit and of the walk, Example
// cleared, and with graphics the training screen drawn (the font must be
// there).
void StartWalk(bool graphics);
// The book of unit Vesk, walked by Teacher's walk.
WalkResult WalkBook();
// Examples outside a book: each presented by the walk's own steps.
WalkResult WalkLoose(const std::vector<LooseExample>& examples);
// Back to text mode, the font given back; the blocks the units reserved go
// back with ReleaseAll.
void EndWalk();

}  // namespace booktool
