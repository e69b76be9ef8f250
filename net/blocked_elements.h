// The squash and slope steps of the blocked passes, one vector at a time:
// the same bits and fault as checked::SquashV and checked::SlopeV, and the
// range of the result for the next range proof.
#pragma once
#include <cstdint>

#include "net/blocked_range.h"
#include "net/forms.h"

namespace net::block {

// out := in / (|in| + c) (out != in); bad is raised as SquashV raises it.
Range Squash(int n, double c, double* out, const double* in, uint64_t& bad);
// out := (e * ((|y| - 1) * (|y| - 1))) / c (out != e, out != y); bad is
// raised as SlopeV raises it.
Range Slope(int n, double c, double* out, const double* e, const double* y, uint64_t& bad);

// The same for count vectors at once: out[m] from in[m] (e[m], y[m]), with
// ranges[m] and bad[m], in the given form.
void Squash(int n, double c, int count, double* const* out, const double* const* in, Range* ranges, uint64_t* bad,
            Form form = WidestForm());
void Slope(int n, double c, int count, double* const* out, const double* const* e, const double* const* y,
           Range* ranges, uint64_t* bad, Form form = WidestForm());

}  // namespace net::block
