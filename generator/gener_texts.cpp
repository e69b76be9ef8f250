#include "generator/gener_texts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mapsmith {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

size_t SkipBlanks(const std::string& t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return i;
}

// For a number text beyond even the range of a double: true when its
// magnitude is large (its first non-zero digit stands at a power of ten of
// zero or more), false when it is tiny.
bool BeyondIsLarge(const std::string& t) {
    long lead = 0;  // power of ten of the first non-zero digit, plus one
    bool seen = false, point = false;
    size_t k = 0;
    for (; k < t.size() && t[k] != 'e' && t[k] != 'E'; ++k) {
        char c = t[k];
        if (c == '.') {
            point = true;
        } else if (IsDigit(c)) {
            if (!seen && c != '0') {
                seen = true;
                if (!point) ++lead;
            } else if (!seen && point) {
                --lead;
            } else if (seen && !point) {
                ++lead;
            }
        }
    }
    if (!seen) return false;
    long e = 0;
    if (k < t.size()) {
        errno = 0;
        e = std::strtol(t.c_str() + k + 1, nullptr, 10);  // saturates at LONG_MAX / LONG_MIN
    }
    if (e > 100000) return true;
    if (e < -100000) return false;
    return lead + e > 0;
}

}  // namespace

std::string ShortenPath(const std::string& Path, size_t Limit) {
    if (Path.size() <= Limit || Limit < 4) return Path;
    const size_t keep = Limit - 3;
    std::string t = Path.substr(Path.size() - keep);
    size_t slash = t.find('/');
    if (slash == std::string::npos || slash + 1 == t.size()) return "..." + t;
    return "..." + t.substr(slash);
}

std::string WithMapExtension(const std::string& Name) {
    return Name.find('.') == std::string::npos ? Name + ".map" : Name;
}

bool ReadWhole(const std::string& Text, int16_t& Value) {
    size_t i = SkipBlanks(Text);
    bool neg = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) neg = Text[i++] == '-';
    bool hex = i < Text.size() && Text[i] == '$';
    if (hex) ++i;
    if (i >= Text.size()) return false;
    const long limit = neg ? 32768 : 32767;
    long mag = 0;
    for (; i < Text.size(); ++i) {
        int d = hex ? HexDigit(Text[i]) : (IsDigit(Text[i]) ? Text[i] - '0' : -1);
        if (d < 0) return false;
        mag = mag * (hex ? 16 : 10) + d;
        if (mag > limit) return false;
    }
    Value = int16_t(neg ? -mag : mag);
    return true;
}

bool ReadSingle(const std::string& Text, float& Value) {
    std::string t = Text.substr(SkipBlanks(Text));
    size_t k = 0;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    size_t digits = 0;
    while (k < t.size() && IsDigit(t[k])) ++k, ++digits;
    if (k < t.size() && t[k] == '.') {
        ++k;
        while (k < t.size() && IsDigit(t[k])) ++k, ++digits;
    }
    if (digits == 0) return false;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        size_t expDigits = 0;
        while (k < t.size() && IsDigit(t[k])) ++k, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (k != t.size()) return false;

    // from_chars takes no "+" in front.
    const bool negative = t[0] == '-';
    const char* b = t.data() + (t[0] == '+' ? 1 : 0);
    const char* e = t.data() + t.size();
    float f = 0;
    auto r = std::from_chars(b, e, f);
    if (r.ec == std::errc() && r.ptr == e) {
        Value = f;
        return true;
    }
    if (r.ec != std::errc::result_out_of_range) return false;
    // Beyond the singles: too large is no number, too small is zero.
    double d = 0;
    auto rd = std::from_chars(b, e, d);
    bool large = rd.ec == std::errc() ? std::fabs(d) >= 1.0 : BeyondIsLarge(t);
    if (large) return false;
    Value = negative ? -0.0f : 0.0f;
    return true;
}

std::string Fixed(double v, int Width, int Decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", Width, Decimals, v);
    return buf;
}

std::string Whole(long n, int Width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*ld", Width, n);
    return buf;
}

CentredText Centred(const std::string& T) {
    CentredText c{T, 0};
    if (c.Text.size() % 2 == 1) c.Text += ' ';
    long col = 20 + (40 - long(c.Text.size())) / 2;
    c.Col = uint8_t(col < 0 ? 0 : col);
    return c;
}

}  // namespace mapsmith
