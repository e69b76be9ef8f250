// The pieces of one presentation that the plain walk and the parallel walk
// share, so that both compute exactly the same: the step to the next hole
// pattern, the class target and the error of a presentation. Each takes what
// it works on as arguments; the passes are net::kernel's.
#pragma once
#include <cstdint>

#include "book/book.h"
#include "net/net.h"
#include "problem/ptn.h"

namespace probl::core {

using net::RealType;

// The hole pattern of the example being presented.
struct Holes {
    int16_t& Number;  // entries blanked out now
    int16_t& Pos;     // index (1-based) into Ptn->HoleList of the latest hole; 0: none
    bool* Set;        // Set[k-1]: the entry at HoleList[k-1] is blanked out
};

// The next hole pattern of the example whose entries are ex, in the input
// vector in: the sets of at most maxHoles of the hard hole-able entries, in
// lexicographic order after the empty set. True when the example is
// complete (no hole is left).
inline bool StepHoles(Holes h, const TPtn& ptn, int16_t maxHoles, RealType* in, const RealType* ex) {
    const int hard = ptn.HardNeurons;
    const auto place = [&](int k) {
        in[ptn.HoleList[k - 1] - 1] = 0;
        h.Set[k - 1] = true;
    };
    const auto remove = [&](int k) {
        const int pos = ptn.HoleList[k - 1];
        in[pos - 1] = ex[pos - 1];
        h.Set[k - 1] = false;
    };
    if (h.Number < maxHoles && h.Pos < hard) {
        place(++h.Pos);
        ++h.Number;
    } else if (h.Number != 0) {
        remove(h.Pos);
        --h.Number;
        if (h.Pos < hard) {
            place(++h.Pos);
            ++h.Number;
        } else if (h.Number > 0) {
            while (!h.Set[h.Pos - 1]) --h.Pos;
            remove(h.Pos);
            place(++h.Pos);
        }
    }
    return h.Number == 0;
}

// The target point of a class whose cursor stands at (cx, cy): 10 .. 210
// gives -1 .. +1.
inline void Target(int16_t cx, int16_t cy, RealType& rx, RealType& ry) {
    rx = RealType(cx - 110) * RealType(0.01);
    ry = RealType(cy - 110) * RealType(0.01);
}

// The weight of an example: its digit's value.
inline RealType Weight(const vesk::TExample& e) { return RealType(int(e.Weight) - 48); }

// The error of a presentation from the outputs out (n values): err gets
// the output error signal, hh the fourth power of the distance to the target.
inline void Estimate(int n, const RealType* out, RealType rx, RealType ry, RealType w, RealType* err, RealType& hh) {
    const RealType x = out[n - 2], y = out[n - 1];
    for (int i = 0; i < n; ++i) err[i] = 0;
    const RealType dx = rx - x, dy = ry - y;
    const RealType D = dx * dx + dy * dy;
    err[n - 2] = dx * (D * w);
    err[n - 1] = dy * (D * w);
    hh = D * D;
}

}  // namespace probl::core
