/*
 * Presents the examples of a book to the net one by one and returns the weighted sum of their
 * errors, gathering the gradient on request. TotalG and TotalH choose the mode and call Run, which
 * takes net.Example through Forw, Est and, for a gradient, Back. LastExample then polls the keys,
 * tallies the result and has NextExample prepare the following presentation, so it must come after
 * Est. A null CurrEx means that nothing is left to present or that the walk was broken off.
 */
#include "tests/problem/reference_walk.h"

#include "book/lawn.h"
#include "pc/heap.h"
#include "problem/walk_screen.h"
#include "screen/tograph.h"

namespace refwalk {

namespace {
constexpr uint8_t StatusRow = 24;
// FreeMem gets this size, so it has to match the block TSaveWindow reserves for one row.
constexpr size_t StatusLineBytes = 80 * 2;
}  // namespace

Walk::Walk(net::Net6& net, vesk::Book& book, const probl::TPtn* ptn, bool draws)
    : net(net), book(book), ptn(ptn), draws_(draws) {
    if (draws_) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, statusLineSave_, true);
}

Walk::~Walk() {
    if (statusLineSave_) pc::heap::FreeMem(statusLineSave_, StatusLineBytes);
}

RealType Walk::TotalG(net::SynapsMap Grad) {
    gradient_ = true;
    net::CLRM(net, Grad);
    return Run(Grad);
}

RealType Walk::TotalH() {
    gradient_ = false;
    return Run(nullptr);
}

RealType Walk::Run(net::SynapsMap Grad) {
    RealType S = 0;
    StartExample();
    if (!CurrEx) return S;  // a book without pages has nothing to present
    bool over = false;
    while (!over) {
        net::Forw(net, net.SV, net.Example);
        Est();
        S = CurrExWeight * HH + S;
        if (gradient_) {
            // For weight 0 Est leaves an error vector of zeros, so the backward pass is skipped.
            if (CurrExWeight > RealType(0)) net::Back(net, net.SV, net.ErrVector, Grad);
            if (draws_) probl::ShowCount(tally, CurrEx->ExType);
        }
        over = LastExample();
    }
    return S;
}

void Walk::TakeExample() {
    // Weight is a digit character: '3' is 51 and gives 3.
    CurrExWeight = RealType(int(CurrEx->Weight) - 48);
    const int entries = ptn ? ptn->EntrySize : 0;
    for (int i = 0; i < entries; ++i) net.Example[i] = CurrEx->Ex[i];
    CurrEx->H = 0;
    const bool t = CurrEx->ExType;
    // A Cx of 160 gives a target of 0.5, one of 110 gives 0.
    rx_ = RealType(book.Cx[t] - 110) * RealType(0.01);
    ry_ = RealType(book.Cy[t] - 110) * RealType(0.01);
    NumberOfHoles = 0;
    holePos_ = 0;
    for (int k = 0; k < HardNeurons(); ++k) holeSet_[k] = false;
}

void Walk::StartExample() {
    if (statusLineSave_) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, statusLineSave_, false);
    tally.ExCount[0] = tally.ExCount[1] = 0;
    tally.HTotal[0] = tally.HTotal[1] = 0;
    const vesk::TPage* page = book.PageOn ? book.CurrPage : book.FirstPage;
    CurrEx = page ? page->FirstEx : nullptr;
    NumberOfHoles = 0;
    if (CurrEx) TakeExample();
    tally.ErrCount = 0;
}

// Hole k (from 1) is the entry at HoleList[k].
void Walk::PlaceHole(int k) {
    net.Example[ptn->HoleList[k - 1] - 1] = 0;
    holeSet_[k - 1] = true;
}

void Walk::RemoveHole(int k) {
    const int entry = ptn->HoleList[k - 1] - 1;
    net.Example[entry] = CurrEx->Ex[entry];
    holeSet_[k - 1] = false;
}

// Steps through the sets of at most MaxNumbOfHoles holes, beginning with none. With 3 hard entries
// and a maximum of 2 they are {}, {1}, {1,2}, {1,3}, {2}, {2,3}, {3}; the step after {3} empties
// the set, and only then does the next example follow.
void Walk::NextExample() {
    const int16_t hard = HardNeurons();
    if (NumberOfHoles < book.MaxNumbOfHoles && holePos_ < hard) {
        PlaceHole(++holePos_);
        ++NumberOfHoles;
    } else if (NumberOfHoles != 0) {
        RemoveHole(holePos_);
        --NumberOfHoles;
        if (holePos_ < hard) {
            PlaceHole(++holePos_);
            ++NumberOfHoles;
        } else if (NumberOfHoles > 0) {
            while (!holeSet_[holePos_ - 1]) --holePos_;
            // The last hard entry was just restored, so the nearest hole before it moves one place
            // on and NumberOfHoles stays the same.
            RemoveHole(holePos_);
            PlaceHole(++holePos_);
        }
    }
    if (NumberOfHoles == 0) {
        const bool t = CurrEx->ExType;
        ++tally.ExCount[t];
        if (draws_) probl::ShowCount(tally, t);
        CurrEx = CurrEx->Next;
        if (CurrEx) TakeExample();
    }
}

bool Walk::LastExample() {
    if (keys) {
        if (keys->KeyPressed()) {
            uint16_t key = 0;
            while (keys->KeyPressed()) key = keys->ReadKey();
            // A key while none is pending is the first; a further one breaks
            // the walk off.
            const bool first = !interrupt->KeyCame();
            interrupt->Key(key);
            if (!first) {
                if (draws_) tograph::TRestoreWindow(StatusRow, 0, StatusRow + 1, 80, statusLineSave_, false);
                CurrEx = nullptr;
                return true;
            }
            if (draws_) tograph::TWriteString("Wait a bit, please!", StatusRow, 31, 14);
        } else if (!interrupt->KeyCame() && keys->TakeClose()) {
            // The machine asks the program to end: a first Esc.
            interrupt->Close();
            if (draws_) tograph::TWriteString("Wait a bit, please!", StatusRow, 31, 14);
        }
    }
    const RealType x = net.Al[net.Time][net.Size - 2], y = net.Al[net.Time][net.Size - 1];
    // This must precede NextExample, which may move CurrEx on or make it null.
    vesk::TallyExample(tally, *CurrEx, x, y, HH);
    if (draws_) vesk::DrawExample(book, tally, *CurrEx, net.Count, x, y);
    NextExample();
    bool over = false;
    if (NumberOfHoles == 0) {
        // The chain of examples runs on past the page, so page mode ends by count.
        if (book.PageOn) over = tally.ExCount[0] + tally.ExCount[1] == book.CurrPage->NRed + book.CurrPage->NBlue;
        else over = CurrEx == nullptr;
    }
    // (A walk broken off has answered above, without totals.)
    if (over && draws_) vesk::ShowHTotal(book, tally);
    return over;
}

void Walk::Est() {
    const int n = net.Size;
    const RealType x = net.Al[net.Time][n - 2], y = net.Al[net.Time][n - 1];
    const RealType W = CurrExWeight;
    for (int i = 0; i < n; ++i) net.ErrVector[i] = 0;
    const RealType dx = rx_ - x, dy = ry_ - y;
    const RealType D = dx * dx + dy * dy;
    // The errors are a quarter of the negative derivatives of HH, times W: dx = 1, dy = 2 and W =
    // 1 give D = 5, errors 5 and 10, and HH = 25.
    net.ErrVector[n - 2] = dx * (D * W);
    net.ErrVector[n - 1] = dy * (D * W);
    HH = D * D;
}

}  // namespace refwalk
