/*
 * Packs the double inside a Real into six bytes and back, exchanges those bytes with a single's,
 * and supplies the fault results for Fit and division. ToBytes and FromBytes work through the
 * double's bit pattern. The single conversions only move bits between byte arrays, so they neither
 * round nor raise a fault.
 */
#include "net/real6.h"

#include <bit>
#include <cstring>

namespace real6 {

double Overflow(double r) {
    FaultFlag = true;
    // A NaN fails the comparison and so becomes +MaxValue.
    return r < 0 ? -MaxValue : MaxValue;
}

double Real::DivideByZero(double a) {
    FaultFlag = true;
    return a < 0 ? -MaxValue : MaxValue;
}

namespace {
constexpr uint64_t Fraction39 = (uint64_t(1) << 39) - 1;
}

void ToBytes(Real r, uint8_t b[6]) {
    double v = r.value();
    std::memset(b, 0, 6);
    if (v == 0.0) return;
    uint64_t bits = std::bit_cast<uint64_t>(v);
    bool neg = bits >> 63;
    int exp = int((bits >> 52) & 0x7FF) - 1023;  // a Real is never subnormal
    uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    uint64_t f = frac >> 13;
    uint64_t rest = frac & 0x1FFF;
    // The 13 dropped bits round to nearest: more than 0x1000 goes up, exactly 0x1000 only when f
    // is odd.
    if (rest > 0x1000 || (rest == 0x1000 && (f & 1))) ++f;
    if (f > Fraction39) {  // the rounding carried into the exponent
        f = 0;
        ++exp;
    }
    int e = exp + 129;
    if (e < 1) return;  // below the range: zero
    if (e > 255) {      // beyond the range: the largest real
        FaultFlag = true;
        e = 255;
        f = Fraction39;
    }
    b[0] = uint8_t(e);
    // Low byte first; 39 fraction bits leave bit 7 of b[5] free for the sign.
    for (int i = 0; i < 5; ++i) b[1 + i] = uint8_t(f >> (8 * i));
    if (neg) b[5] |= 0x80;
}

Real FromBytes(const uint8_t b[6]) {
    if (b[0] == 0) return Real();
    uint64_t f = 0;
    for (int i = 0; i < 5; ++i) f |= uint64_t(b[1 + i]) << (8 * i);
    f &= Fraction39;
    // Rebiases the exponent: byte 129 becomes 1023, the double's exponent for 1.0.
    uint64_t bits = (uint64_t(b[0] - 129 + 1023) << 52) | (f << 13);
    if (b[5] & 0x80) bits |= uint64_t(1) << 63;
    return Real(std::bit_cast<double>(bits));
}

void SingleToReal(const uint8_t s[4], uint8_t r[6]) {
    // The exponent straddles two bytes: 1.0f, bytes 00 00 80 3F, gives 127, stored as 129.
    unsigned e = ((s[3] & 0x7Fu) << 1) | (s[2] >> 7);
    r[0] = uint8_t(e + 2);
    r[1] = 0;
    r[2] = 0;
    r[3] = s[0];
    r[4] = s[1];
    r[5] = uint8_t((s[2] & 0x7F) | (s[3] & 0x80));
}

void RealToSingle(const uint8_t r[6], uint8_t s[4]) {
    uint8_t e = uint8_t(r[0] - 2);
    s[0] = r[3];
    s[1] = r[4];
    s[2] = uint8_t((r[5] & 0x7F) | ((e & 1) << 7));
    s[3] = uint8_t((r[5] & 0x80) | (e >> 1));
}

}  // namespace real6
