// The statistics of a walk.
#include "book/book.h"

namespace vesk {

void TallyExample(Tally& tally, TExample& Sample, RealType X, RealType Y, RealType E) {
    const bool t = Sample.ExType;
    if ((X < Y) == t) ++tally.ErrCount;
    Sample.H = Sample.H + E;
    tally.HTotal[t] = tally.HTotal[t] + E;
}

}  // namespace vesk
