// The training loop: a steepest-descent search after every (re)start, then
// memoryless-BFGS steps d = H g with H the BFGS update of the identity from
// the last step s and the last gradient change y. The maps X, G, GOld and
// XOld are exchanged by swapping pointers, never copied.
#include <utility>

#include "net/real6.h"
#include "pc/keys.h"
#include "training/bfgs.h"

namespace bfgs {

namespace {

void Label(Training& tr, const char* text) {
    if (tr.stages) tr.stages->Stage(text, 3);
}

void DrainKeys(Training& tr) {
    if (probl::Keyboard* keys = tr.walk.keys)
        while (keys->KeyPressed()) keys->ReadKey();
}

// XOld := -rho (s.g) y + rho ((1 + rho y.y)(s.g) - y.g) s with rho = 1/(y.s),
// from s (XOld), y (GOld) and g (G), each coefficient formed in the order
// written. False when it cannot be formed: y.s = 0, or a value beyond the
// range of the real; training then starts afresh with a gradient step.
bool Correction(Training& tr) {
    net::Net6& net = tr.walk.net;
    real6::ClearFault();
    const RealType ys = net::SCPM(net, tr.GOld, tr.XOld);
    if (ys == RealType(0)) return false;
    const RealType Rho = RealType(1) / ys;
    const RealType SG = net::SCPM(net, tr.XOld, tr.G);
    const RealType YG = net::SCPM(net, tr.GOld, tr.G);
    const RealType YY = net::SCPM(net, tr.GOld, tr.GOld);
    const RealType a = -Rho * SG;
    const RealType b = Rho * (((Rho * YY + RealType(1)) * SG) - YG);
    if (real6::Faulted()) {
        real6::ClearFault();
        return false;
    }
    net::LCM(net, tr.XOld, a, tr.GOld, b, tr.XOld);
    return true;
}

enum class Outcome { Restart, Finish };

// Whether a key (or a close, or a search that gave up) has come: the
// training then starts afresh through the key's command. Where a key would
// end the training, those who take snapshots are told first.
bool Interrupted(Training& tr) {
    if (tr.pauses) tr.pauses->AtPause(tr);
    return tr.interrupt.Pending();
}

// One run from a fresh gradient step until an interruption or the end.
Outcome Run(Training& tr) {
    net::Net6& net = tr.walk.net;
    const probl::Interrupt& interrupt = tr.interrupt;
    RealType FCur, FNew, NewStep;
    Label(tr, " Gradient 1  ");
    FCur = tr.walk.TotalG(tr.G);
    if (Interrupted(tr)) return Outcome::Restart;
    if (FCur == RealType(0)) return Outcome::Finish;
    std::swap(net.X, tr.XOld);
    LineSearch(tr, tr.XOld, net.Step, FCur, SearchEps, NewStep, FNew);
    if (NewStep > RealType(0)) net.Step = NewStep;
    if (Interrupted(tr)) return Outcome::Restart;
    if (FNew == RealType(0)) return Outcome::Finish;
    std::swap(tr.G, tr.GOld);

    for (;;) {
        net::SUBM(net, tr.XOld, net.X, tr.XOld);  // s
        Label(tr, " Gradient    ");
        FCur = tr.walk.TotalG(tr.G);
        if (interrupt.BreaksOff()) return Outcome::Restart;  // a first key alone waits for the search
        if (FCur == RealType(0)) return Outcome::Finish;
        net::SUBM(net, tr.GOld, tr.GOld, tr.G);  // y
        if (!Correction(tr)) return Outcome::Restart;
        std::swap(tr.G, tr.GOld);
        net::ADDM(net, tr.G, tr.GOld, tr.XOld);  // d = g + correction
        std::swap(net.X, tr.XOld);
        Label(tr, " BFGS        ");
        LineSearch(tr, tr.XOld, net.Step, FCur, SearchEps, NewStep, FNew);
        if (NewStep > RealType(0)) net.Step = NewStep;
        if (Interrupted(tr)) return Outcome::Restart;
        if (FNew == RealType(0)) return Outcome::Finish;
    }
}

void FreeMaps(Training& tr) {
    const net::Net6& net = tr.walk.net;
    net::DisposeMap(net, tr.G);
    net::DisposeMap(net, tr.GOld);
    net::DisposeMap(net, tr.XOld);
    tr.G = tr.GOld = tr.XOld = nullptr;
}

}  // namespace

Training::~Training() {
    FreeMaps(*this);
    if (walk.interrupt == &interrupt) walk.interrupt = nullptr;
}

net::Error Teach(Training& tr) {
    net::Net6& net = tr.walk.net;
    tr.ReachedZero = false;
    net::Error error;
    for (SynapsMap* m : {&tr.G, &tr.GOld, &tr.XOld}) {
        net::Error e = net::NewMap(net, *m);
        if (e && !error) error = std::move(e);
    }
    if (net.Locked) {
        FreeMaps(tr);
        return error;
    }
    for (int i = 0; i < net.Size; ++i) net.ErrVector[i] = net.Example[i] = RealType(0);
    tr.interrupt.Clear();
    DrainKeys(tr);

    for (;;) {
        if (tr.interrupt.Pending()) {
            if (tr.commands) tr.commands->ChangeTask(tr.interrupt);
            else if (tr.interrupt.Key() != 0)
                tr.interrupt.SetKey(pc::keys::Esc);  // nothing runs a command: a key ends the training
        }
        if (tr.interrupt.Quits()) break;
        tr.interrupt.Resume();
        if (Run(tr) == Outcome::Finish) {
            tr.ReachedZero = true;
            break;
        }
    }
    Label(tr, "F i n i s h !");
    FreeMaps(tr);
    return {};
}

}  // namespace bfgs
