// The real number of Teacher: the 6-byte real, held in memory as a double.
//
// In memory a Real keeps a double (52 fraction bits, more than the 39 of the
// file form) and every arithmetic result passes through Fit:
//   - a magnitude below 2^-128 becomes exactly 0 (there is no smaller
//     6-byte real, and the training relies on an error sum becoming 0);
//   - a magnitude beyond the largest 6-byte real, (2 - 2^-39) x 2^126, and a
//     division by zero are faults: the result is the saturated value
//     (+-MaxValue, +MaxValue where no sign exists) and a sticky per-thread
//     flag is raised (Faulted / ClearFault), so nothing turns into an
//     infinity or a NaN behind the caller's back.
// Zero is always +0: no Real holds -0.
//
// File forms: ToBytes / FromBytes give the 6-byte form, SingleToReal /
// RealToSingle convert between the single's bytes and the 6-byte bytes on
// the bits.
#pragma once
#include <compare>
#include <concepts>
#include <cstdint>

namespace real6 {

// Smallest and largest magnitude of a 6-byte real.
constexpr double MinValue = 0x1p-128;
constexpr double MaxValue = 0x1.fffffffffep126;  // (2 - 2^-39) x 2^126

// The sticky fault flag of the calling thread.
inline thread_local bool FaultFlag = false;
inline bool Faulted() { return FaultFlag; }
inline void ClearFault() { FaultFlag = false; }

// Raises the fault flag and gives the saturated value for r (an out-of-range
// value or a NaN).
double Overflow(double r);

// r as the arithmetic leaves it: tiny magnitudes flushed to 0, out-of-range
// values (and NaN) saturated with a fault.
constexpr double Fit(double r) {
    double a = r < 0 ? -r : r;
    if (a < MinValue) return 0.0;
    if (!(a <= MaxValue)) [[unlikely]]
        return Overflow(r);
    return r;
}

class Real {
public:
    constexpr Real() = default;
    constexpr Real(double d) : v_(Fit(d)) {}
    template <std::integral I>
    constexpr Real(I i) : v_(Fit(double(i))) {}

    constexpr double value() const { return v_; }

    friend constexpr Real operator+(Real a, Real b) { return Real(a.v_ + b.v_); }
    friend constexpr Real operator-(Real a, Real b) { return Real(a.v_ - b.v_); }
    friend constexpr Real operator*(Real a, Real b) { return Real(a.v_ * b.v_); }
    friend constexpr Real operator/(Real a, Real b) {
        if (b.v_ == 0.0) [[unlikely]]
            return Real(DivideByZero(a.v_));
        return Real(a.v_ / b.v_);
    }
    constexpr Real operator-() const { return Real(-v_); }
    constexpr Real operator+() const { return *this; }

    constexpr Real& operator+=(Real b) { return *this = *this + b; }
    constexpr Real& operator-=(Real b) { return *this = *this - b; }
    constexpr Real& operator*=(Real b) { return *this = *this * b; }
    constexpr Real& operator/=(Real b) { return *this = *this / b; }

    friend constexpr bool operator==(Real a, Real b) { return a.v_ == b.v_; }
    friend constexpr auto operator<=>(Real a, Real b) { return a.v_ <=> b.v_; }

private:
    static double DivideByZero(double a);
    double v_ = 0.0;
};

constexpr Real Abs(Real r) { return Real(r.value() < 0 ? -r.value() : r.value()); }

// The 6-byte form of r: the fraction rounded to the nearest 39 bits, ties
// to even, a carry raising the exponent; 0 gives six zero bytes.
void ToBytes(Real r, uint8_t b[6]);
// The value of a 6-byte form; exponent byte 0 is zero whatever the rest.
Real FromBytes(const uint8_t b[6]);

// A single's bytes as 6-byte bytes, on the bits: exponent + 2 (mod 256),
// the 23 fraction bits on top of the 39, the lower 16 bits 0.
void SingleToReal(const uint8_t s[4], uint8_t r[6]);
// 6-byte bytes as a single's bytes, on the bits: exponent - 2 (mod 256),
// the top 23 fraction bits, the lower 16 dropped.
void RealToSingle(const uint8_t r[6], uint8_t s[4]);

}  // namespace real6
