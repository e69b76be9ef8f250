/*
 * Stateless helpers that turn dialog input into values and values into display text; both readers
 * leave Value untouched when they return false.
 */
#include "generator/gener_texts.h"

#include <cmath>
#include <limits>

#include "pc/numtext.h"

namespace mapsmith {

std::string ShortenPath(const std::string& Path, size_t Limit) {
    // Limits below 4 return the path uncut, because the unsigned Limit - 3 would wrap around below
    // 3.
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
    int64_t v = 0;
    if (!pc::ValInteger(Text, INT16_MIN, INT16_MAX, v)) return false;
    Value = int16_t(v);
    return true;
}

bool ReadSingle(const std::string& Text, float& Value) {
    float f = 0;
    // Too large for a single is no number; too small reads as 0.
    if (!pc::ValSingle(Text, f) || !std::isfinite(f)) return false;
    // Subnormals become zero but keep their sign, so -1e-40 gives -0.
    Value = std::fabs(f) < std::numeric_limits<float>::min() ? std::copysign(0.0f, f) : f;
    return true;
}

std::string Fixed(double v, int Width, int Decimals) { return pc::StrFixed(v, Width, Decimals); }

std::string Whole(long n, int Width) { return pc::StrInt(n, Width); }

CentredText Centred(const std::string& T) {
    CentredText c{T, 0};
    if (c.Text.size() % 2 == 1) c.Text += ' ';
    // "abc" is padded to 4 characters and gets 20 + 36 / 2 = 38.
    long col = 20 + (40 - long(c.Text.size())) / 2;
    // Texts over 80 characters give a negative column, which must not wrap in uint8_t.
    c.Col = uint8_t(col < 0 ? 0 : col);
    return c;
}

}  // namespace mapsmith
