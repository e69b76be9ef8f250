// Teacher's training screen for booktool score's picture, on the screen
// layer of the emulated PC (its headless adapter): started as Teacher
// starts it, drawn by the walk over a book as Teacher draws it, or with the
// answers of a CSV file's rows; back in text mode when it goes. Only the
// picture is drawn here: the score comes from the walk alone.
#pragma once
#include <string>

#include "book/book.h"
#include "problem/walk_observer.h"
#include "problem/walk_screen.h"
#include "tools/booktool/score/score_walk.h"

namespace booktool {

class ScoreScreen {
public:
    // The screen layer in text mode, the saved status row, the help screen
    // composed, graphics mode and the lawn of book.
    explicit ScoreScreen(vesk::Book& book);
    ~ScoreScreen();
    ScoreScreen(const ScoreScreen&) = delete;
    ScoreScreen& operator=(const ScoreScreen&) = delete;

    // What a walk over the book draws: the walk's observer.
    probl::WalkObserver& Walk() { return walk_; }

    // The answers of r's rows as they are drawn when the rows are presented
    // one by one in their order: each row with a class moves its mark from
    // the centre of the plot to its answer and shows the step counter
    // (count before the first row, time more a row); then the totals, and
    // every row's mark again, white for a row without a class. False when
    // memory is short.
    bool DrawRows(const WalkResult& r, int32_t count, int16_t time);

    // What the screen shows as a PNG; false with err.
    bool Snap(const std::string& path, std::string& err) const;

private:
    vesk::Book& book_;
    probl::WalkScreen walk_;
};

}  // namespace booktool
