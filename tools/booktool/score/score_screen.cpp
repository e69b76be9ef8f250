/*
 * Keeps the training screen up for as long as a ScoreScreen lives. In between, either the observer
 * from Walk() draws during a walk or DrawRows replays a finished result, and Snap saves what is
 * shown. The book is held by reference and must outlive the object.
 */
#include "tools/booktool/score/score_screen.h"

#include <algorithm>
#include <cstdint>

#include "book/lawn.h"
#include "book/vesk.h"
#include "net/passes.h"
#include "pc/snapshot.h"
#include "screen/tograph.h"

namespace booktool {

namespace {
constexpr uint16_t Unlabelled = 15;  // white: the mark of a row without a class
}  // namespace

ScoreScreen::ScoreScreen(vesk::Book& book) : book_(book), walk_(book) {
    tograph::Init();
    walk_.Init();
    vesk::Init(book_);
    tograph::TSetGraphMode(tograph::GraphMode);
    vesk::VeskInit(book_);
}

ScoreScreen::~ScoreScreen() {
    walk_.Done();
    if (tograph::screen.CurrVM == tograph::GraphMode) tograph::TSetCRTMode(tograph::CrtMode);
    tograph::TDoneFont();
}

bool ScoreScreen::DrawRows(const WalkResult& r, int32_t count, int16_t time) {
    using net::RealType;
    bool counted = false;
    for (const Answer& a : r.answers) {
        // Summed in 64 bits and held at INT32_MAX, so a long run cannot overflow the counter. Rows
        // without a class advance it too.
        count = int32_t(std::min<int64_t>(INT32_MAX, int64_t(count) + net::kernel::ForwCount(time)));
        if (a.cls < 0) continue;
        net::Error err;
        vesk::TExample* e = vesk::TExample::Make(0, err);
        if (!e) return false;
        e->ExType = a.cls == 1;
        vesk::DrawExample(book_, r.tally, *e, count, RealType(a.x), RealType(a.y));
        e->Done();
        counted = true;
    }
    if (counted) vesk::ShowHTotal(book_, r.tally);
    // A second pass over all answers, since the loop above skips the rows without a class.
    for (const Answer& a : r.answers)
        vesk::DrawCross(vesk::MarkPixel(RealType(a.x), vesk::MarkX0), vesk::MarkPixel(RealType(a.y), vesk::MarkY0),
                        a.cls < 0 ? Unlabelled : vesk::ExColor[a.cls]);
    return true;
}

bool ScoreScreen::Snap(const std::string& path, std::string& err) const { return pc::WriteSnapshot(path, err); }

}  // namespace booktool
