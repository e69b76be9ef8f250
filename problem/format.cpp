#include "problem/format.h"

#include <cmath>
#include <cstdio>

namespace probl {

namespace {
std::string PadLeft(std::string s, int width) {
    if (int(s.size()) < width) s.insert(0, size_t(width - int(s.size())), ' ');
    return s;
}

// True when x has at most `digits` decimals exactly: x = M * 2^E with E >= -digits.
bool ExactWithin(double x, int digits) {
    if (x == 0) return true;
    int e = 0;
    const double m = std::frexp(std::fabs(x), &e);
    auto bits = uint64_t(std::ldexp(m, 53));  // 53 significant bits
    int low = e - 53;
    while ((bits & 1) == 0) {
        bits >>= 1;
        ++low;
    }
    return low >= -digits;
}

// The decimal text t (digits, an optional point) increased by one unit of its
// last digit.
void Increment(std::string& t) {
    for (size_t i = t.size(); i-- > 0;) {
        if (t[i] == '.') continue;
        if (t[i] < '9') {
            ++t[i];
            return;
        }
        t[i] = '0';
    }
    t.insert(0, 1, '1');
}
}  // namespace

std::string StrInt(int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return PadLeft(buf, width);
}

std::string StrReal(net::RealType x, int width, int decimals) {
    const double v = x.value();
    std::string t;
    // printf rounds an exact tie to even; the screens round it away from zero.
    if (ExactWithin(v, decimals + 1)) {
        int n = std::snprintf(nullptr, 0, "%.*f", decimals + 1, std::fabs(v));
        t.resize(size_t(n) + 1);
        std::snprintf(t.data(), t.size(), "%.*f", decimals + 1, std::fabs(v));
        t.resize(size_t(n));
        const char last = t.back();
        t.pop_back();
        if (decimals == 0) t.pop_back();  // the point
        if (last >= '5') Increment(t);
        if (v < 0) t.insert(0, 1, '-');
    } else {
        int n = std::snprintf(nullptr, 0, "%.*f", decimals, v);
        t.resize(size_t(n) + 1);
        std::snprintf(t.data(), t.size(), "%.*f", decimals, v);
        t.resize(size_t(n));
    }
    return PadLeft(t, width);
}

}  // namespace probl
