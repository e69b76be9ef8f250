#include "python/scaling.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "text/text_file.h"

namespace pyteacher {

namespace {

constexpr double Largest = 1e30;  // booktool refuses a value scaled beyond this

// v as the book's text holds it, read back as the book's reader reads it:
// fixed with ten decimals, trailing zeros (and a bare point) left out.
double AsBookText(double v) {
    char text[400];
    int n = std::snprintf(text, sizeof text, "%.10f", v);
    while (n > 1 && text[n - 1] == '0') --n;
    if (text[n - 1] == '.') --n;
    real6::Real read = 0;
    text::StrToReal(std::string(text, size_t(n)), read);
    return read.value();
}

}  // namespace

py::array BookValues(Doubles X, Doubles minimum, Doubles maximum, bool bias) {
    if (X.ndim() != 2) throw py::value_error("X: expected a 2-dimensional array (rows x features)");
    const ssize_t n = X.shape(0), f = X.shape(1);
    if (minimum.ndim() != 1 || maximum.ndim() != 1 || minimum.shape(0) != f || maximum.shape(0) != f)
        throw py::value_error("minimum and maximum: one value for each of the " + std::to_string(f) + " features");
    const ssize_t k = f + (bias ? 1 : 0);
    py::array_t<double> out(std::vector<ssize_t>{n, k});
    const double *x = X.data(), *lo = minimum.data(), *hi = maximum.data();
    double* o = out.mutable_data();
    for (ssize_t r = 0; r < n; ++r) {
        for (ssize_t c = 0; c < f; ++c) {
            const double v = x[r * f + c];
            double s = 0;
            if (!std::isnan(v) && hi[c] > lo[c]) s = 2 * (v - lo[c]) / (hi[c] - lo[c]) - 1;
            if (!(std::fabs(s) <= Largest))
                throw py::value_error("X[" + std::to_string(r) + ", " + std::to_string(c) + "] = " + std::to_string(v) +
                                      " scales to " + std::to_string(s) +
                                      ", too far beyond the range of the training rows");
            o[r * k + c] = AsBookText(s);
        }
        if (bias) o[r * k + f] = 1;
    }
    return out;
}

}  // namespace pyteacher
