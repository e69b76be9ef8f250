// The example walk, presentation by presentation.
#include "problem/walk.h"

#include <algorithm>

#include "book/book.h"
#include "book/lawn.h"
#include "pc/numtext.h"
#include "problem/ptn.h"
#include "problem/walk_core.h"
#include "pc/machine.h"
#include "screen/tograph.h"

namespace probl {

using vesk::CurrEx;

namespace {
constexpr uint8_t StatusRow = 24;
constexpr uint16_t EscWord = 0x011B;
}  // namespace

void Init() {
    if (!StatusLineSave) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, StatusLineSave, true);
}

void TakeExample() {
    CurrExWeight = core::Weight(*CurrEx);
    const int n = Ptn ? Ptn->EntrySize : 0;
    for (int i = 0; i < n; ++i) net::state.Example[i] = CurrEx->Ex[i];
    CurrEx->H = 0;
    core::Target(CurrEx->ExType, vesk::Rx, vesk::Ry);
    NumberOfHoles = 0;
    HolePos = 0;
    for (int k = 0; k < (Ptn ? Ptn->HardNeurons : 0); ++k) HoleSet[k] = false;
}

void StartExample() {
    if (StatusLineSave) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, StatusLineSave, false);
    vesk::ExCount[0] = vesk::ExCount[1] = 0;
    vesk::HTotal[0] = vesk::HTotal[1] = 0;
    // An empty book (a reload that found no pages) has nothing to present.
    const vesk::TPage* page = vesk::PageOn ? vesk::CurrPage : vesk::FirstPage;
    CurrEx = page ? page->FirstEx : nullptr;
    if (CurrEx) TakeExample();
    vesk::ErrCount = 0;
}

void NextExample() {
    const bool complete =
        !Ptn || core::StepHoles({NumberOfHoles, HolePos, HoleSet}, *Ptn, vesk::MaxNumbOfHoles, net::state.Example, CurrEx->Ex);
    if (complete) {
        const bool t = CurrEx->ExType;
        ++vesk::ExCount[t];
        ShowCount(t);
        CurrEx = CurrEx->Next;
        if (CurrEx) TakeExample();
    }
}

void Est() {
    core::Estimate(net::state.Size, net::state.Al[net::state.Time], vesk::Rx, vesk::Ry, CurrExWeight, net::state.ErrVector, HH);
}

bool LastExample() {
    if (!tograph::TKeyPressed()) {
        // A close of the machine (window closed or lost, key script at its
        // end) is a first Esc: the walk and the search run to their end.
        if (!KeyPressed && pc::TakeClose()) {
            KeyPressed = true;
            LastKey = EscWord;
            tograph::TWriteString("Wait a bit, please!", StatusRow, 31, 14);
        }
    } else {
        while (tograph::TKeyPressed()) LastKey = tograph::TReadKeyWord();
        if (!KeyPressed) {
            KeyPressed = true;
            tograph::TWriteString("Wait a bit, please!", StatusRow, 31, 14);
        } else {
            ChangeFlag = true;
            tograph::TRestoreWindow(StatusRow, 0, StatusRow + 1, 80, StatusLineSave, false);
            CurrEx = nullptr;
            return true;
        }
    }
    const RealType* out = net::state.Al[net::state.Time];
    vesk::DisplayExample(out[net::state.Size - 2], out[net::state.Size - 1], HH);
    NextExample();
    bool over = false;
    if (NumberOfHoles == 0) {
        if (vesk::PageOn)
            over = vesk::ExCount[0] + vesk::ExCount[1] == vesk::CurrPage->NRed + vesk::CurrPage->NBlue;
        else
            over = CurrEx == nullptr;
    }
    if (over && !ChangeFlag) vesk::ShowHTotal();
    return over;
}

void ShowCount(bool Class) {
    const std::string n = pc::StrInt(vesk::ExCount[Class], 4);
    if (Class) tograph::TWriteString(n + " ", 0, 64, 9);
    else tograph::TWriteString(" " + n, 0, 58, 12);
    tograph::TWriteString(":", 0, 63, 3);
}

RealType detail::PlainTotalG(net::SynapsMap Grad) {
    RealType S = 0;
    net::CLRM(Grad);
    StartExample();
    if (!CurrEx) return S;
    // The backward pass adds into G: let it add into Grad.
    const net::SynapsMap keep = net::state.G;
    net::state.G = Grad;
    do {
        net::Forw(net::state.SV, net::state.Example);
        Est();
        S = CurrExWeight * HH + S;
        if (CurrExWeight > RealType(0)) net::Back(net::state.SV, net::state.ErrVector);
        ShowCount(CurrEx->ExType);
    } while (!LastExample());
    net::state.G = keep;
    return S;
}

RealType detail::PlainTotalH() {
    RealType S = 0;
    StartExample();
    if (!CurrEx) return S;
    do {
        net::Forw(net::state.SV, net::state.Example);
        Est();
        S = CurrExWeight * HH + S;
    } while (!LastExample());
    return S;
}

int WalkThreads() {
    // Below this much work per presentation the threads cost more than they
    // give; more threads than rows of the gradient find nothing to share.
    constexpr int MinWork = 4096;  // neurons squared times time steps
    if (int(net::state.Size) * net::state.Size * net::state.Time < MinWork) return 1;
    return std::clamp(pc::Threads(), 1, int(net::MaxSize));
}

RealType TotalG(net::SynapsMap Grad) { return TotalGOn(Grad, WalkThreads()); }

RealType TotalH() { return TotalHOn(WalkThreads()); }

}  // namespace probl
