// Unit BFGS: the training driver. Teach minimises the total weighted error
// of the problem book over the synapse weights X: a steepest-descent line
// search after every (re)start, then memoryless-BFGS steps. LineSearch finds
// the step length along the direction held in G; TryStep evaluates one
// trial point.
#pragma once

#include "net/net.h"

namespace bfgs {

using net::RealType;
using net::SynapsMap;

// Convergence bound the training passes to the parabola stage.
inline constexpr double SearchEps = 0.02;

// The state of the unit: the two further maps of Teach besides the net's X
// and G, allocated by Teach and freed by it before it returns. XOld: the
// base point of a search, then the step s, then the correction term of the
// direction. GOld: the previous gradient, then y, then the current gradient.
struct State {
    SynapsMap XOld = nullptr;
    SynapsMap GOld = nullptr;
    // The last Teach ended because the error sum became exactly 0 (not by
    // Esc, nor short of memory).
    bool ReachedZero = false;
};

// The program's unit BFGS.
inline State state;

// X := X0 + t*G clipped to [-1, 1]; Count + 1; yields TotalH at X.
RealType TryStep(SynapsMap X0, RealType t);

// Searches along G from X0 (error F0), first trying the step t0. Leaves the
// accepted point in X and reports its step in t and its error in F. Gives up
// with "InfinitStep  " or "  Zero Step  " and sets ChangeFlag then.
void LineSearch(SynapsMap X0, RealType t0, RealType F0, RealType Eps, RealType& t, RealType& F);

// Trains until Esc or an error sum of exactly 0 (then ReachedZero); serves
// the keys pressed meanwhile through probl::ChangeTask.
void Teach();

}  // namespace bfgs
