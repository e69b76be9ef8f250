// Teacher's training screen as it follows a walk: the class counters on
// row 0, "Wait a bit, please!" on the status row when a first key comes (the
// row as it was when a second one breaks the walk off), every answer's mark
// and estimate, the step counter and the totals at the end. And the
// keyboard of the screen layer, as the walk polls it.
#pragma once
#include "book/book.h"
#include "problem/keyboard.h"
#include "problem/walk_observer.h"

namespace probl {

class WalkScreen : public WalkObserver {
public:
    explicit WalkScreen(vesk::Book& book) : book_(book) {}
    ~WalkScreen() override { Done(); }
    WalkScreen(const WalkScreen&) = delete;
    WalkScreen& operator=(const WalkScreen&) = delete;

    // The start-up: reserves the saved status row.
    void Init();
    // Frees it.
    void Done();

    void Started(const Walk&) override;
    void Passed(const Walk& w, bool cls, bool gradient) override;
    void KeyNoticed(const Walk&) override;
    void BrokenOff(const Walk&) override;
    void Presented(const Walk& w, const Presentation& p) override;
    void Completed(const Walk& w, bool cls) override;
    void Ended(const Walk& w, const WalkEnd& end) override;

private:
    vesk::Book& book_;
    // Row 24 (80 cells) as it stood when the walk started.
    void* StatusLineSave = nullptr;
};

// The counter of completed examples of class Class on row 0.
void ShowCount(const vesk::Tally& tally, bool Class);

// The screen layer's key input (tograph::TKeyPressed, TReadKeyWord) and the
// machine's close.
class ScreenKeyboard : public Keyboard {
public:
    bool KeyPressed() override;
    uint16_t ReadKey() override;
    bool TakeClose() override;
};

}  // namespace probl
