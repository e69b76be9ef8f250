/*
 * Each loop gathers faults in a local mask and ORs it into the caller's bad once at the end, so
 * earlier faults survive.
 */
#include "net/checked.h"

namespace net::checked {

NET_LOOP void SquashV(int n, double c, double* out, const double* in, uint64_t& bad) {
    uint64_t b = 0;
    for (int i = 0; i < n; ++i) {
        double v = in[i];
        // With v = -3 and c = 1, den is 4 and out[i] is -0.75.
        double den = FitQ(std::fabs(v) + c, b);
        out[i] = DivQ(v, den, b);
    }
    bad |= b;
}

NET_LOOP void SlopeV(int n, double c, double* out, const double* e, const double* y, uint64_t& bad) {
    uint64_t b = 0;
    for (int i = 0; i < n; ++i) {
        double m = FitQ(std::fabs(y[i]) - 1.0, b);
        double f = FitQ(m * m, b);
        double t = FitQ(e[i] * f, b);
        out[i] = DivQ(t, c, b);
    }
    bad |= b;
}

NET_LOOP void AddScaled(int n, const double* __restrict x, double v, double* __restrict out, uint64_t& bad) {
    uint64_t b = 0;
    // The product is fitted before the sum, so one below the range adds exactly 0.
    for (int i = 0; i < n; ++i) out[i] = FitQ(FitQ(x[i] * v, b) + out[i], b);
    bad |= b;
}

}  // namespace net::checked
