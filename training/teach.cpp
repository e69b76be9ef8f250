// The training loop: a steepest-descent search after every (re)start, then
// memoryless-BFGS steps d = H g with H the BFGS update of the identity from
// the last step s and the last gradient change y. The maps X, G, GOld and
// XOld are exchanged by swapping pointers, never copied.
#include <utility>

#include "net/real6.h"
#include "pc/keys.h"
#include "problem/task.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "training/bfgs.h"

namespace bfgs {

namespace {

void Label(const char* text) { tograph::TWriteString(text, 0, 39, 3); }

void DrainKeys() {
    while (tograph::TKeyPressed()) tograph::TReadKeyWord();
}

bool Interrupted() { return probl::state.KeyPressed || probl::state.ChangeFlag; }

// XOld := -rho (s.g) y + rho ((1 + rho y.y)(s.g) - y.g) s with rho = 1/(y.s),
// from s (XOld), y (GOld) and g (G), each coefficient formed in the order
// written. False when it cannot be formed: y.s = 0, or a value beyond the
// range of the real; training then starts afresh with a gradient step.
bool Correction() {
    real6::ClearFault();
    const RealType ys = net::SCPM(state.GOld, state.XOld);
    if (ys == RealType(0)) return false;
    const RealType Rho = RealType(1) / ys;
    const RealType SG = net::SCPM(state.XOld, net::state.G);
    const RealType YG = net::SCPM(state.GOld, net::state.G);
    const RealType YY = net::SCPM(state.GOld, state.GOld);
    const RealType a = -Rho * SG;
    const RealType b = Rho * (((Rho * YY + RealType(1)) * SG) - YG);
    if (real6::Faulted()) {
        real6::ClearFault();
        return false;
    }
    net::LCM(state.XOld, a, state.GOld, b, state.XOld);
    return true;
}

enum class Outcome { Restart, Finish };

// One run from a fresh gradient step until an interruption or the end.
Outcome Run() {
    RealType FCur, FNew, NewStep;
    Label(" Gradient 1  ");
    FCur = probl::TotalG(net::state.G);
    if (Interrupted()) return Outcome::Restart;
    if (FCur == RealType(0)) return Outcome::Finish;
    std::swap(net::state.X, state.XOld);
    LineSearch(state.XOld, net::state.Step, FCur, SearchEps, NewStep, FNew);
    if (NewStep > RealType(0)) net::state.Step = NewStep;
    if (Interrupted()) return Outcome::Restart;
    if (FNew == RealType(0)) return Outcome::Finish;
    std::swap(net::state.G, state.GOld);

    for (;;) {
        net::SUBM(state.XOld, net::state.X, state.XOld);  // s
        Label(" Gradient    ");
        FCur = probl::TotalG(net::state.G);
        if (probl::state.ChangeFlag) return Outcome::Restart;  // a first key alone waits for the search
        if (FCur == RealType(0)) return Outcome::Finish;
        net::SUBM(state.GOld, state.GOld, net::state.G);  // y
        if (!Correction()) return Outcome::Restart;
        std::swap(net::state.G, state.GOld);
        net::ADDM(net::state.G, state.GOld, state.XOld);  // d = g + correction
        std::swap(net::state.X, state.XOld);
        Label(" BFGS        ");
        LineSearch(state.XOld, net::state.Step, FCur, SearchEps, NewStep, FNew);
        if (NewStep > RealType(0)) net::state.Step = NewStep;
        if (Interrupted()) return Outcome::Restart;
        if (FNew == RealType(0)) return Outcome::Finish;
    }
}

void FreeMaps() {
    net::DisposeMap(net::state.G);
    net::DisposeMap(state.GOld);
    net::DisposeMap(state.XOld);
    net::state.G = state.GOld = state.XOld = nullptr;
}

}  // namespace

void Teach() {
    state.ReachedZero = false;
    net::NewMap(net::state.G);
    net::NewMap(state.GOld);
    net::NewMap(state.XOld);
    if (net::state.Locked) {
        FreeMaps();
        return;
    }
    for (int i = 0; i < net::state.Size; ++i) net::state.ErrVector[i] = net::state.Example[i] = RealType(0);
    probl::state.ChangeFlag = probl::state.KeyPressed = false;
    probl::state.LastKey = 0;
    DrainKeys();

    for (;;) {
        if (Interrupted()) probl::ChangeTask();
        if ((probl::state.LastKey & 0xFF) == pc::keys::EscChar) break;
        probl::state.ChangeFlag = probl::state.KeyPressed = false;
        if (Run() == Outcome::Finish) {
            state.ReachedZero = true;
            break;
        }
    }
    Label("F i n i s h !");
    FreeMaps();
}

}  // namespace bfgs
