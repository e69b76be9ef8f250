// One walk of Teacher's over the examples to score, by the library's walk:
// every example presented once, holes off, the class targets at their
// start positions. What Teacher's totals row shows comes from the walk's
// statistics, each answer from the presentation the walk reports.
#pragma once
#include <string>
#include <vector>

#include "book/book.h"
#include "net/net.h"
#include "problem/ptn.h"
#include "problem/walk_observer.h"

namespace booktool {

// A row of a CSV file to score: its entries as the book would hold them
// (each value as book text) and its class.
struct RowExample {
    std::vector<std::string> values;  // the entries as book text
    int cls = -1;                     // 0 Red, 1 Blue, -1 none: answered only
};

struct Answer {
    int cls = -1;  // 0 Red, 1 Blue, -1 none
    double x = 0, y = 0;
    bool blue = false;  // the answer: Red when x < y, else Blue
};

struct WalkResult {
    std::vector<Answer> answers;   // in the order of the book, or of the rows
    vesk::Tally tally;             // of the examples with a class: Teacher's wrong answers and errors
    int table[2][2] = {};          // table[class][answer]
    std::string total, red, blue;  // the average errors, 7 decimals ("" over no example)
    std::string totals;            // Teacher's totals row from column 13 ("" when no example has a class)
    bool outOfMemory = false;      // the rows' books could not be made: nothing was walked
};

// The table, the averages and the totals row of r from its answers and
// its tally.
void FillTotals(WalkResult& r);

// The book walked once; others (Teacher's screen) watch the walk as well.
WalkResult WalkBook(net::Net6& net, const probl::TPtn& task, vesk::Book& book,
                    const std::vector<probl::WalkObserver*>& others = {});

// The rows walked: those with a class as one book, the others as one of
// their own, answered but not counted; the answers in the rows' order.
WalkResult WalkRows(net::Net6& net, const probl::TPtn& task, const std::vector<RowExample>& rows);

}  // namespace booktool
