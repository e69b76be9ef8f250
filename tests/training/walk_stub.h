// A walk of the tests' own: the training library reaches the example walk
// only through probl::Walk::TotalG and TotalH, which these tests define here
// (walk_stub.cpp) in place of the library's, so that its walk is not linked.
// Each walk evaluates an error function of the test on X, may raise the
// training's interrupt as the real walk does, and records what the training
// showed and searched along. The stages the training shows and the key
// dispatcher are stand-ins too.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/net.h"
#include "problem/interrupt.h"
#include "problem/keyboard.h"
#include "training/bfgs.h"

namespace walkstub {

using Vec = std::vector<double>;

struct Walk {
    bool gradient = false;  // TotalG (true) or TotalH
    Vec x;                  // X at the walk
    Vec g;                  // G at the walk: the search direction for TotalH, the result for TotalG
    double f = 0;           // the error the walk yielded
    std::string label;      // the stage shown during the walk
    uint8_t labelAttr = 0;  // its attribute
};

// The error at x; for TotalG also -1/4 of its gradient into g (cleared
// before). Set by each test.
inline std::function<double(const Vec& x, Vec& g)> Error;
// Called after each walk has been evaluated (index from 0); may raise the
// interrupt as the real walk does (a key, a further key that breaks the
// walk off), may change the yielded error (a walk broken off yields a
// partial sum) and, for TotalG, the gradient it leaves.
inline std::function<void(size_t index, Walk& w, probl::Interrupt& interrupt)> OnWalk;
// The key dispatcher's stand-in (Commands) calls it and counts.
inline std::function<void(probl::Interrupt& interrupt)> OnChangeTask;
inline int ChangeTaskCalls = 0;
inline std::vector<Walk> Walks;
// The training's G, which a walk without gradient records as the search
// direction.
inline const net::SynapsMap* Direction = nullptr;

// The stages of the training, the latest one kept (Teacher shows it on
// row 0).
class Stages final : public bfgs::Stages {
public:
    void Stage(const char* text, uint8_t attr) override {
        label = text;
        labelAttr = attr;
    }
    std::string label;
    uint8_t labelAttr = 0;
};
inline Stages Shown;

// The key dispatcher: OnChangeTask, counted.
class Commands final : public bfgs::Commands {
public:
    void ChangeTask(probl::Interrupt& interrupt) override;
};

// Keys waiting for the walk's keyboard, read in order; no close.
class QueuedKeys final : public probl::Keyboard {
public:
    bool KeyPressed() override { return !keys.empty(); }
    uint16_t ReadKey() override;
    bool TakeClose() override { return false; }
    std::deque<uint16_t> keys;
};

// A first key (unless one is pending) and a further one, key: the walk is
// broken off.
void FurtherKey(probl::Interrupt& interrupt, uint16_t key);

// Clears every hook and record.
void Reset();
// The walks with gradient / without, in order.
std::vector<Walk> GradientWalks();

// Values of a map of net.
Vec Values(const net::Net6& net, const net::RealType* m);

}  // namespace walkstub
