// Unit BFGS: the training driver. Teach minimises the total weighted error
// of the problem book over the synapse weights X: a steepest-descent line
// search after every (re)start, then memoryless-BFGS steps. LineSearch finds
// the step length along the direction held in G; TryStep evaluates one
// trial point.
//
// A Training is a value of its caller: it trains the net of its walk, with
// the maps it allocates for the time of Teach, and the interrupt that the
// walk and the search raise and the loop reads.
#pragma once
#include <cstdint>

#include "net/net.h"
#include "problem/interrupt.h"
#include "problem/walk.h"

namespace bfgs {

struct Training;
using net::RealType;
using net::SynapsMap;

// Convergence bound the training passes to the parabola stage.
inline constexpr double SearchEps = 0.02;

// What the training shows of its progress: the stage of the search on
// row 0 ("Gradient 1", "Parabola", "F i n i s h !").
class Stages {
public:
    virtual void Stage(const char* text, uint8_t attr) = 0;

protected:
    ~Stages() = default;
};

// What runs the command of a key that interrupted the training (Teacher:
// probl::ChangeTask). Without one, a key (or a close) ends the training as
// Esc does.
class Commands {
public:
    virtual void ChangeTask(probl::Interrupt& interrupt) = 0;

protected:
    ~Commands() = default;
};

// Told at every point where a key that has come would end the training as
// Esc ends it (after the walk and the line search in progress): there the
// net is the net a training stopped by that key saves. A caller can take
// snapshots of one training for several lengths.
class Pauses {
public:
    virtual void AtPause(const Training& tr) = 0;

protected:
    ~Pauses() = default;
};

struct Training {
    explicit Training(probl::Walk& walk) : walk(walk) { walk.interrupt = &interrupt; }
    Training(const Training&) = delete;
    Training& operator=(const Training&) = delete;
    ~Training();

    probl::Walk& walk;  // the walk over the book, and through it the net
    // The maps of Teach besides the net's X, allocated by Teach and freed
    // by it before it returns. G: the gradient, then the direction. XOld:
    // the base point of a search, then the step s, then the correction term
    // of the direction. GOld: the previous gradient, then y, then the
    // current gradient.
    SynapsMap G = nullptr;
    SynapsMap XOld = nullptr;
    SynapsMap GOld = nullptr;
    probl::Interrupt interrupt;
    Stages* stages = nullptr;      // none: nothing shown
    Commands* commands = nullptr;  // none: a key ends the training
    Pauses* pauses = nullptr;      // none: nobody is told
    // The last Teach ended because the error sum became exactly 0 (not by
    // Esc, nor short of memory).
    bool ReachedZero = false;
};

// X := X0 + t*G clipped to [-1, 1]; Count + 1; yields TotalH at X.
RealType TryStep(Training& tr, SynapsMap X0, RealType t);

// Searches along G from X0 (error F0), first trying the step t0. Leaves the
// accepted point in X and reports its step in t and its error in F. Gives up
// with "InfinitStep  " or "  Zero Step  " and raises GaveUp then.
void LineSearch(Training& tr, SynapsMap X0, RealType t0, RealType F0, RealType Eps, RealType& t, RealType& F);

// Trains until Esc or an error sum of exactly 0 (then ReachedZero); serves
// the keys pressed meanwhile through the training's commands. A shortage
// of memory for its maps comes back (nothing trained).
net::Error Teach(Training& tr);

}  // namespace bfgs
