#include "tools/booktool/score/score_walk.h"

#include <cmath>

#include "book/book.h"
#include "book/lawn.h"
#include "book/vesk.h"
#include "net/net.h"
#include "pc/adapter.h"
#include "pc/numtext.h"
#include "problem/ptn.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "text/text_file.h"
#include "tools/booktool/teacher_files.h"

namespace booktool {

namespace {

using net::RealType;

constexpr int TotalsRow = 23, TotalsFrom = 13, TotalsTo = 78;
constexpr uint16_t Unlabelled = 15;  // white: the cross of an example without a class

std::string Average(RealType sum, int n) {
    return n == 0 ? std::string() : pc::StrFixed((sum / RealType(n)).value(), 1, 7);
}

// The text of Teacher's totals row as it stands on the screen.
std::string TotalsRowText() {
    const uint8_t* cells = pc::adapter().ShownCells();
    if (!cells) return {};
    std::string s;
    for (int c = TotalsFrom; c < TotalsTo; ++c) s.push_back(char(cells[(TotalsRow * pc::TextCols + c) * 2]));
    return ToUtf8(s);
}

Answer AnswerOf(int cls) {
    const RealType* out = net::state.Al[net::state.Time];
    const RealType x = out[net::state.Size - 2], y = out[net::state.Size - 1];
    return Answer{cls, x.value(), y.value(), !(x < y)};
}

void Totals(WalkResult& r) {
    for (const Answer& a : r.answers)
        if (a.cls >= 0) ++r.table[a.cls][a.blue];
    r.errors = vesk::book.ErrCount;
    r.count[0] = vesk::book.ExCount[0];
    r.count[1] = vesk::book.ExCount[1];
    r.total = Average(vesk::book.HTotal[0] + vesk::book.HTotal[1], r.count[0] + r.count[1]);
    r.red = Average(vesk::book.HTotal[0], r.count[0]);
    r.blue = Average(vesk::book.HTotal[1], r.count[1]);
    if (r.count[0] + r.count[1] > 0) r.row23 = TotalsRowText();
}

uint16_t MarkPixel(double v, int offset) { return uint16_t(int(std::round((RealType(100) * RealType(v)).value())) + offset); }

}  // namespace

void StartWalk(bool graphics) {
    // The units' start-ups, as Teacher's; their state is as at program
    // start: whole-book mode, the class targets at their corners, no holes.
    vesk::Init();
    for (int i = 0; i < net::state.Size; ++i) net::state.Example[i] = net::state.ErrVector[i] = RealType(0);
    if (graphics) {
        tograph::TSetGraphMode(tograph::GraphMode);
        vesk::VeskInit();
    }
    probl::Init();
}

WalkResult WalkBook() {
    WalkResult r;
    probl::StartExample();
    if (!vesk::book.CurrEx) return r;
    do {
        net::Forw(net::state.SV, net::state.Example);
        probl::Est();
        r.answers.push_back(AnswerOf(vesk::book.CurrEx->ExType));
    } while (!probl::LastExample());
    Totals(r);
    return r;
}

WalkResult WalkLoose(const std::vector<LooseExample>& examples) {
    WalkResult r;
    vesk::book.ExCount[0] = vesk::book.ExCount[1] = 0;
    vesk::book.HTotal[0] = vesk::book.HTotal[1] = 0;
    vesk::book.ErrCount = 0;
    vesk::book.EntrySize = probl::state.Ptn->EntrySize;
    std::vector<vesk::TExample*> made;
    for (const LooseExample& l : examples) {
        vesk::TExample* e = vesk::TExample::Make();
        if (!e) break;
        made.push_back(e);
        for (int i = 0; i < vesk::book.EntrySize && i < int(l.values.size()); ++i)
            text::StrToReal(l.values[size_t(i)], e->Ex[i]);
        e->ExType = l.cls == 1;
        vesk::book.CurrEx = e;
        probl::TakeExample();
        net::Forw(net::state.SV, net::state.Example);
        probl::Est();
        r.answers.push_back(AnswerOf(l.cls));
        if (l.cls >= 0) {
            // What the walk does for a presentation and for a completed example.
            vesk::DisplayExample(RealType(r.answers.back().x), RealType(r.answers.back().y), probl::state.HH);
            ++vesk::book.ExCount[e->ExType];
        }
    }
    vesk::book.CurrEx = nullptr;
    if (made.size() == examples.size()) {
        if (vesk::book.ExCount[0] + vesk::book.ExCount[1] > 0) vesk::ShowHTotal();
        // The marks, as the end of a walk over a book draws them; without a
        // class in white.
        for (size_t i = 0; i < made.size(); ++i) {
            const Answer& a = r.answers[i];
            const uint16_t colour = a.cls < 0 ? Unlabelled : vesk::ExColor[a.cls];
            vesk::DrawCross(MarkPixel(a.x, 120), MarkPixel(a.y, 130), colour);
        }
    }
    for (vesk::TExample* e : made) e->Done();
    if (made.size() != examples.size()) {
        r = WalkResult{};
        r.outOfMemory = true;
        return r;
    }
    Totals(r);
    return r;
}

void EndWalk() {
    if (tograph::screen.CurrVM == tograph::GraphMode) tograph::TSetCRTMode(tograph::CrtMode);
    tograph::TDoneFont();
}

}  // namespace booktool
