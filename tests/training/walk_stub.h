// A walk of the tests' own: the training library reaches the example walk
// and the key dispatcher only through probl::TotalG, TotalH and ChangeTask,
// which these tests define here. Each walk evaluates an error function of
// the test on X and records what the training showed and searched along.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "net/net.h"

namespace walkstub {

using Vec = std::vector<double>;

struct Walk {
    bool gradient = false;  // TotalG (true) or TotalH
    Vec x;                  // X at the walk
    Vec g;                  // G at the walk: the search direction for TotalH, the result for TotalG
    double f = 0;           // the error the walk yielded
    std::string label;      // row 0, columns 39..51, as shown during the walk
    uint8_t labelAttr = 0;  // attribute of column 39
};

// The error at x; for TotalG also -1/4 of its gradient into g (cleared
// before). Set by each test.
inline std::function<double(const Vec& x, Vec& g)> Error;
// Called after each walk has been evaluated (index from 0); may set the key
// flags as the real walk does, may change the yielded error (a walk broken
// off yields a partial sum) and, for TotalG, the gradient it leaves.
inline std::function<void(size_t index, Walk& w)> OnWalk;
// The key dispatcher's stand-in; ChangeTask calls it and counts.
inline std::function<void()> OnChangeTask;
inline int ChangeTaskCalls = 0;
inline std::vector<Walk> Walks;

// Clears every hook and record.
void Reset();
// The walks with gradient / without, in order.
std::vector<Walk> GradientWalks();

// Values of a map of the loaded net.
Vec Values(const net::RealType* m);

}  // namespace walkstub
