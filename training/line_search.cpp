// Step-size control: bracket a minimum along G by growing or shrinking the
// step by 3, then refine it with at most four parabola fits. Every trial is
// one walk without gradient; the best point is recomputed from X0 and its
// step at the end instead of being kept as a copy.
#include "training/bfgs.h"

namespace bfgs {

namespace {

void Label(Training& tr, const char* text, uint8_t attr) {
    if (tr.stages) tr.stages->Stage(text, attr);
}

const RealType Factor = 3;
const RealType InfiniteStep = 1e8;
const RealType ZeroStep = 1e-12;
const RealType FlatParabola = 1e-10;
constexpr int MaxFitsAfterFirst = 3;  // the stage ends once the counter exceeds this

// The search state; (ta, Fa) < (tb, Fb) < (tc, Fc) is the bracket.
struct Search {
    Training& tr;
    SynapsMap X0;
    RealType& t;
    RealType& F;
    RealType tbest, Fbest;
    RealType ta = 0, Fa = 0, tb = 0, Fb = 0, tc = 0, Fc = 0;

    // One trial at step s; true when the search must end now (a further key
    // broke the walk off, or the error reached exactly 0).
    bool Trial(RealType s) {
        t = s;
        F = TryStep(tr, X0, t);
        if (tr.interrupt.BreaksOff() || F == RealType(0)) return true;
        if (F < Fbest) {
            tbest = t;
            Fbest = F;
        }
        return false;
    }

    // Growing the step from a first trial that lowered the error; false
    // when the search must end.
    bool Increase() {
        Label(tr, "Increase Step ", 3);
        for (;;) {
            if (tb > InfiniteStep) {
                Label(tr, "InfinitStep  ", 14);
                tr.interrupt.GiveUp();
                return false;
            }
            ta = tb, Fa = Fb;
            tb = tc, Fb = Fc;
            if (Trial(tb * Factor)) return false;
            tc = t, Fc = F;
            if (Fb < Fc) return true;  // an equal error keeps growing the step
        }
    }

    // Shrinking the step from a first trial that did not lower the error.
    bool Decrease(RealType t0) {
        Label(tr, "Decrease Step ", 3);
        ta = tb, Fa = Fb;
        tb = tc, Fb = Fc;
        for (;;) {
            if (tb < ZeroStep) {
                Label(tr, "  Zero Step  ", 14);
                tr.interrupt.GiveUp();
                t = t0;
                return false;
            }
            tc = tb, Fc = Fb;
            if (Trial(tb / Factor)) return false;
            tb = t, Fb = F;
            if (Fa > Fb) return true;
        }
    }

    void Parabola(RealType Eps) {
        Label(tr, "  Parabola   ", 3);
        int i = 0;
        for (;;) {
            const RealType tprev = tbest, Fprev = Fbest;
            // Twice the denominator of the vertex, formed in t itself so that
            // a flat parabola reports it as the step.
            t = RealType(2) * ((((tb - tc) * Fa + (tc - ta) * Fb)) + (ta - tb) * Fc);
            const RealType D = t;
            if (Abs(D) < FlatParabola) return;
            const RealType N = ((tb * tb - tc * tc) * Fa + (tc * tc - ta * ta) * Fb) + (ta * ta - tb * tb) * Fc;
            if (Trial(N / D)) return;
            if (tb > t) {
                if (Fb > F) tc = tb, Fc = Fb, tb = t, Fb = F;
                else ta = t, Fa = F;
            } else {
                if (Fb > F) ta = tb, Fa = Fb, tb = t, Fb = F;
                else tc = t, Fc = F;
            }
            ++i;
            // A vertex at 0 while no trial has improved on the base point
            // leaves nothing to refine: counted as converged.
            const RealType tsum = Abs(t) + Abs(tprev);
            if (tsum == RealType(0)) return;
            const RealType q = Abs(t - tprev) / tsum;
            const RealType R = q * q + Abs(F - Fprev) / (Abs(F) + Abs(Fprev));
            if (R < Eps) return;
            if (i > MaxFitsAfterFirst) return;
        }
    }
};

}  // namespace

RealType TryStep(Training& tr, SynapsMap X0, RealType t) {
    net::Net6& net = tr.walk.net;
    net::LCM(net, net.X, RealType(1), X0, t, tr.G);
    net::TRNCM(net, net.X);
    net::AddCount(net, 1);
    return tr.walk.TotalH();
}

void LineSearch(Training& tr, SynapsMap X0, RealType t0, RealType F0, RealType Eps, RealType& t, RealType& F) {
    Search s{tr, X0, t, F, 0, F0};
    s.tb = 0, s.Fb = F0;
    bool parabola = false;
    if (!s.Trial(t0)) {
        s.tc = t, s.Fc = F;
        parabola = s.Fc < s.Fb ? s.Increase() : s.Decrease(t0);
    }
    if (parabola) s.Parabola(Eps);

    if (!tr.interrupt.BreaksOff() && F <= s.Fbest) return;  // X holds the last trial, the best
    F = s.Fbest;
    net::Net6& net = tr.walk.net;
    net::LCM(net, net.X, RealType(1), X0, s.tbest, tr.G);
    net::TRNCM(net, net.X);
}

}  // namespace bfgs
