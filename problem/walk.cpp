// The example walk, presentation by presentation.
#include "problem/walk.h"

#include <algorithm>
#include <type_traits>

#include "book/book.h"
#include "book/lawn.h"
#include "pc/heap.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/numtext.h"
#include "problem/ptn.h"
#include "problem/train_log.h"
#include "problem/walk_core.h"
#include "screen/tograph.h"

namespace probl {

namespace {
constexpr uint8_t StatusRow = 24;
constexpr size_t StatusLineBytes = 80 * 2;  // the saved row: two bytes a cell
}  // namespace

void Init() {
    if (!state.StatusLineSave) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, state.StatusLineSave, true);
}

void Done() {
    if (state.Ptn) state.Ptn->Done();
    if (state.StatusLineSave) pc::heap::FreeMem(state.StatusLineSave, StatusLineBytes);
    state = State{};
}

void TakeExample() {
    vesk::Book& book = vesk::book;
    vesk::TExample& ex = *book.CurrEx;
    state.CurrExWeight = core::Weight(ex);
    const int n = state.Ptn ? state.Ptn->EntrySize : 0;
    // Copied as a block (the values are trivially copyable), not value by
    // value.
    static_assert(std::is_trivially_copyable_v<RealType>);
    if (n > 0) std::copy(ex.Ex, ex.Ex + n, net::state.Example);
    ex.H = 0;
    core::Target(book.Cx[ex.ExType], book.Cy[ex.ExType], book.Rx, book.Ry);
    state.NumberOfHoles = 0;
    state.HolePos = 0;
    for (int k = 0; k < (state.Ptn ? state.Ptn->HardNeurons : 0); ++k) state.HoleSet[k] = false;
}

void StartExample() {
    if (state.StatusLineSave) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, state.StatusLineSave, false);
    vesk::book.ExCount[0] = vesk::book.ExCount[1] = 0;
    vesk::book.HTotal[0] = vesk::book.HTotal[1] = 0;
    // An empty book (a reload that found no pages) has nothing to present.
    const vesk::TPage* page = vesk::book.PageOn ? vesk::book.CurrPage : vesk::book.FirstPage;
    vesk::book.CurrEx = page ? page->FirstEx : nullptr;
    if (vesk::book.CurrEx) TakeExample();
    vesk::book.ErrCount = 0;
}

void NextExample() {
    const bool complete = !state.Ptn || core::StepHoles({state.NumberOfHoles, state.HolePos, state.HoleSet}, *state.Ptn,
                                                        vesk::book.MaxNumbOfHoles, net::state.Example,
                                                        vesk::book.CurrEx->Ex);
    if (complete) {
        const bool t = vesk::book.CurrEx->ExType;
        ++vesk::book.ExCount[t];
        ShowCount(t);
        vesk::book.CurrEx = vesk::book.CurrEx->Next;
        if (vesk::book.CurrEx) TakeExample();
    }
}

void Est() {
    const net::State& n = net::state;
    core::Estimate(n.Size, n.Al[n.Time], vesk::book.Rx, vesk::book.Ry, state.CurrExWeight, n.ErrVector, state.HH);
}

bool LastExample() {
    if (!tograph::TKeyPressed()) {
        // A close of the machine (window closed or lost, key script at its
        // end) is a first Esc: the walk and the search run to their end.
        if (!state.KeyPressed && pc::TakeClose()) {
            state.KeyPressed = true;
            state.LastKey = pc::keys::Esc;
            tograph::TWriteString("Wait a bit, please!", StatusRow, 31, 14);
        }
    } else {
        while (tograph::TKeyPressed()) state.LastKey = tograph::TReadKeyWord();
        if (!state.KeyPressed) {
            state.KeyPressed = true;
            tograph::TWriteString("Wait a bit, please!", StatusRow, 31, 14);
        } else {
            state.ChangeFlag = true;
            tograph::TRestoreWindow(StatusRow, 0, StatusRow + 1, 80, state.StatusLineSave, false);
            vesk::book.CurrEx = nullptr;
            return true;
        }
    }
    const RealType* out = net::state.Al[net::state.Time];
    vesk::DisplayExample(out[net::state.Size - 2], out[net::state.Size - 1], state.HH);
    NextExample();
    bool over = false;
    if (state.NumberOfHoles == 0) {
        if (vesk::book.PageOn)
            over = vesk::book.ExCount[0] + vesk::book.ExCount[1] ==
                   vesk::book.CurrPage->NRed + vesk::book.CurrPage->NBlue;
        else
            over = vesk::book.CurrEx == nullptr;
    }
    if (over && !state.ChangeFlag) vesk::ShowHTotal();
    return over;
}

void ShowCount(bool Class) {
    // The counter and a blank on its side away from the colon, put together
    // in place: it is written on every presentation.
    char text[24];
    const size_t n = pc::StrInt(vesk::book.ExCount[Class], 4, text + 1);
    if (Class) {
        text[n + 1] = ' ';
        tograph::TWriteString({text + 1, n + 1}, 0, 64, 9);
    } else {
        text[0] = ' ';
        tograph::TWriteString({text, n + 1}, 0, 58, 12);
    }
    tograph::TWriteString(":", 0, 63, 3);
}

// The walk as the plain loops run it, one presentation after another: the
// forward pass and the error of each, and with a gradient map also the
// backward pass into it and the class counters.
namespace {
RealType PlainWalk(net::SynapsMap Grad) {
    RealType S = 0;
    if (Grad) net::CLRM(Grad);
    StartExample();
    if (!vesk::book.CurrEx) return S;
    do {
        net::Forw(net::state.SV, net::state.Example);
        Est();
        S = state.CurrExWeight * state.HH + S;
        if (Grad) {
            if (state.CurrExWeight > RealType(0)) net::Back(net::state.SV, net::state.ErrVector, Grad);
            ShowCount(vesk::book.CurrEx->ExType);
        }
    } while (!LastExample());
    return S;
}
}  // namespace

RealType detail::PlainTotalG(net::SynapsMap Grad) { return PlainWalk(Grad); }

RealType detail::PlainTotalH() { return PlainWalk(nullptr); }

int WalkThreads() {
    // Below this much work per presentation the threads cost more than they
    // give; more threads than rows of the gradient find nothing to share.
    constexpr int MinWork = 4096;  // neurons squared times time steps
    if (int(net::state.Size) * net::state.Size * net::state.Time < MinWork) return 1;
    return std::clamp(pc::Threads(), 1, int(net::MaxSize));
}

RealType TotalG(net::SynapsMap Grad) {
    const RealType S = TotalGOn(Grad, WalkThreads());
    trainlog::Walk(true, S);
    return S;
}

RealType TotalH() {
    const RealType S = TotalHOn(WalkThreads());
    trainlog::Walk(false, S);
    return S;
}

}  // namespace probl
