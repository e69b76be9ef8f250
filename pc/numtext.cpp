#include "pc/numtext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/fill_bytes.h"

namespace pc {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c, bool hex) {
    if (IsDigit(c)) return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

size_t SkipBlanks(const std::string& t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return i;
}

// The offset where the number of a real text begins (after its blanks), or
// npos when the text is not a real in decimal notation.
size_t RealSyntax(const std::string& t) {
    const size_t start = SkipBlanks(t);
    size_t k = start;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    size_t digits = 0;
    while (k < t.size() && IsDigit(t[k])) ++k, ++digits;
    if (k < t.size() && t[k] == '.') {
        ++k;
        while (k < t.size() && IsDigit(t[k])) ++k, ++digits;
    }
    if (digits == 0) return std::string::npos;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        size_t e = 0;
        while (k < t.size() && IsDigit(t[k])) ++k, ++e;
        if (e == 0) return std::string::npos;
    }
    return k == t.size() ? start : std::string::npos;
}

std::string PadLeft(std::string s, int width) {
    if (int(s.size()) < width) s.insert(0, size_t(width - int(s.size())), ' ');
    return s;
}

// True when x has at most `digits` decimals exactly (x = M x 2^E, E >= -digits).
bool ExactWithin(double x, int digits) {
    if (x == 0) return true;
    int e = 0;
    const double m = std::frexp(std::fabs(x), &e);
    auto bits = uint64_t(std::ldexp(m, 53));
    int low = e - 53;
    while ((bits & 1) == 0) {
        bits >>= 1;
        ++low;
    }
    return low >= -digits;
}

// The decimal text t (digits and perhaps a point) increased by one unit of
// its last digit.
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

std::string Printf(double v, int decimals) {
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    std::string t(size_t(n) + 1, '\0');
    std::snprintf(t.data(), t.size(), "%.*f", decimals, v);
    t.resize(size_t(n));
    return t;
}

}  // namespace

bool ValInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& value) {
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const bool hex = i < text.size() && text[i] == '$';
    if (hex) ++i;
    if (i >= text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], hex);
        if (d < 0) return false;
        magnitude = magnitude * (hex ? 16 : 10) + d;
        if (magnitude > (int64_t(1) << 40)) return false;  // beyond every range asked for
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

bool ValReal(const std::string& text, double& value) {
    const size_t start = RealSyntax(text);
    if (start == std::string::npos) return false;
    // The syntax is checked, so strtod (the C locale: the programs never
    // change it) reads exactly the decimal number.
    value = std::strtod(text.c_str() + start, nullptr);
    return true;
}

bool ValSingle(const std::string& text, float& value) {
    const size_t start = RealSyntax(text);
    if (start == std::string::npos) return false;
    value = std::strtof(text.c_str() + start, nullptr);
    return true;
}

std::string StrInt(int64_t v, int width) {
    // Room for the width and any value's sign and digits, cut to what the
    // buffer form writes.
    std::string s(size_t(std::max(width, 0)) + 20, ' ');
    s.resize(StrInt(v, width, s.data()));
    return s;
}

size_t StrInt(int64_t v, int width, char* buf) {
    // The length first, then the digits from the right straight into
    // place, two at a time: no copy and no call for the few characters.
    static constexpr auto Pairs = [] {
        std::array<char, 200> p{};
        for (int i = 0; i < 100; ++i) {
            p[size_t(2 * i)] = char('0' + i / 10);
            p[size_t(2 * i + 1)] = char('0' + i % 10);
        }
        return p;
    }();
    const bool negative = v < 0;
    uint64_t u = negative ? 0 - uint64_t(v) : uint64_t(v);
    int digits = 1;
    for (uint64_t p = 10; digits < 20 && u >= p; p *= 10) ++digits;
    const int size = std::max(width, digits + int(negative));
    char* p = buf + size;
    for (; u >= 100; u /= 100) {
        p -= 2;
        std::memcpy(p, &Pairs[size_t(u % 100) * 2], 2);
    }
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, &Pairs[size_t(u) * 2], 2);
    } else {
        *--p = char('0' + u);
    }
    if (negative) *--p = '-';
    // The padding, mostly a blank or two.
    FillBytes(buf, size_t(p - buf), ' ');
    return size_t(size);
}

std::string StrFixed(double v, int width, int decimals) {
    std::string t;
    // printf rounds an exact tie to even; the run-time rounds it away from zero.
    if (ExactWithin(v, decimals + 1)) {
        t = Printf(std::fabs(v), decimals + 1);
        const char last = t.back();
        t.pop_back();
        if (decimals == 0) t.pop_back();  // the point
        if (last >= '5') Increment(t);
        if (v < 0) t.insert(0, 1, '-');
    } else {
        t = Printf(v, decimals);
    }
    return PadLeft(t, width);
}

}  // namespace pc
