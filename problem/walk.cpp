// The example walk, presentation by presentation.
#include "problem/walk.h"

#include "book/book.h"
#include "book/lawn.h"
#include "problem/format.h"
#include "problem/ptn.h"
#include "screen/tograph.h"

namespace probl {

using vesk::CurrEx;

namespace {
constexpr uint8_t StatusRow = 24;

int16_t HardNeurons() { return Ptn ? Ptn->HardNeurons : 0; }

void PlaceHole(int k) {
    net::Example[Ptn->HoleList[k - 1] - 1] = 0;
    HoleSet[k - 1] = true;
}

void RemoveHole(int k) {
    const int pos = Ptn->HoleList[k - 1];
    net::Example[pos - 1] = CurrEx->Ex[pos - 1];
    HoleSet[k - 1] = false;
}
}  // namespace

void Init() {
    if (!StatusLineSave) tograph::TSaveWindow(StatusRow, 0, StatusRow + 1, 80, StatusLineSave, true);
}

void TakeExample() {
    CurrExWeight = RealType(int(CurrEx->Weight) - 48);
    const int n = Ptn ? Ptn->EntrySize : 0;
    for (int i = 0; i < n; ++i) net::Example[i] = CurrEx->Ex[i];
    CurrEx->H = 0;
    const int t = CurrEx->ExType;
    vesk::Rx = RealType(vesk::Cx[t] - 110) * RealType(0.01);
    vesk::Ry = RealType(vesk::Cy[t] - 110) * RealType(0.01);
    NumberOfHoles = 0;
    HolePos = 0;
    for (int k = 0; k < HardNeurons(); ++k) HoleSet[k] = false;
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
    const int hard = HardNeurons();
    if (NumberOfHoles < vesk::MaxNumbOfHoles && HolePos < hard) {
        PlaceHole(++HolePos);
        ++NumberOfHoles;
    } else if (NumberOfHoles != 0) {
        RemoveHole(HolePos);
        --NumberOfHoles;
        if (HolePos < hard) {
            PlaceHole(++HolePos);
            ++NumberOfHoles;
        } else if (NumberOfHoles > 0) {
            while (!HoleSet[HolePos - 1]) --HolePos;
            RemoveHole(HolePos);
            PlaceHole(++HolePos);
        }
    }
    if (NumberOfHoles == 0) {
        const bool t = CurrEx->ExType;
        ++vesk::ExCount[t];
        ShowCount(t);
        CurrEx = CurrEx->Next;
        if (CurrEx) TakeExample();
    }
}

void Est() {
    const int n = net::Size;
    const RealType* out = net::Al[net::Time];
    const RealType x = out[n - 2], y = out[n - 1];
    for (int i = 0; i < n; ++i) net::ErrVector[i] = 0;
    const RealType dx = vesk::Rx - x, dy = vesk::Ry - y;
    const RealType D = dx * dx + dy * dy;
    net::ErrVector[n - 2] = dx * (D * CurrExWeight);
    net::ErrVector[n - 1] = dy * (D * CurrExWeight);
    HH = D * D;
}

bool LastExample() {
    if (tograph::TKeyPressed()) {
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
    const RealType* out = net::Al[net::Time];
    vesk::DisplayExample(out[net::Size - 2], out[net::Size - 1], HH);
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
    const std::string n = StrInt(vesk::ExCount[Class], 4);
    if (Class) tograph::TWriteString(n + " ", 0, 64, 9);
    else tograph::TWriteString(" " + n, 0, 58, 12);
    tograph::TWriteString(":", 0, 63, 3);
}

RealType TotalG(net::SynapsMap Grad) {
    RealType S = 0;
    net::CLRM(Grad);
    StartExample();
    if (!CurrEx) return S;
    // The backward pass adds into G: let it add into Grad.
    const net::SynapsMap keep = net::G;
    net::G = Grad;
    do {
        net::Forw(net::SV, net::Example);
        Est();
        S = CurrExWeight * HH + S;
        if (CurrExWeight > RealType(0)) net::Back(net::SV, net::ErrVector);
        ShowCount(CurrEx->ExType);
    } while (!LastExample());
    net::G = keep;
    return S;
}

RealType TotalH() {
    RealType S = 0;
    StartExample();
    if (!CurrEx) return S;
    do {
        net::Forw(net::SV, net::Example);
        Est();
        S = CurrExWeight * HH + S;
    } while (!LastExample());
    return S;
}

}  // namespace probl
