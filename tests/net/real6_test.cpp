// The 6-byte real: its arithmetic range and its file forms.
#include "net/real6.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

using real6::Real;

namespace {

using Bytes6 = std::array<uint8_t, 6>;
using Bytes4 = std::array<uint8_t, 4>;

Bytes6 To6(Real r) {
    Bytes6 b;
    real6::ToBytes(r, b.data());
    return b;
}

Bytes4 FloatBytes(float f) {
    Bytes4 b;
    std::memcpy(b.data(), &f, 4);
    return b;
}

// Clears the flag at both ends of a scope, so a fault from earlier work on this thread cannot
// reach the test, nor one raised here the next test.
struct FaultGuard {
    FaultGuard() { real6::ClearFault(); }
    ~FaultGuard() { real6::ClearFault(); }
};

TEST(Real6Arithmetic, TinyResultsBecomeExactlyZero) {
    FaultGuard g;
    // The exponents add up to -128, that of the smallest positive real. One step less, 2^-129, has
    // no form of its own.
    Real a = 0x1p-100, b = 0x1p-28;
    EXPECT_EQ((a * b).value(), 0x1p-128);         // the smallest real stays
    EXPECT_EQ((a * Real(0x1p-29)).value(), 0.0);  // below it: zero
    EXPECT_EQ((Real(0x1p-128) / 2).value(), 0.0);
    // Both operands are reals, but their difference is 2^-129, so a subtraction can vanish too.
    EXPECT_EQ((Real(1.5 * 0x1p-128) - Real(0x1p-128)).value(), 0.0);
    EXPECT_EQ(Real(1e-40).value(), 0.0);
    // Zero is never negative.
    EXPECT_FALSE(std::signbit(Real(-1e-45).value()));
    // Plain doubles would give -0 here and in the next line, so the real has to drop the sign
    // itself.
    EXPECT_FALSE(std::signbit((-Real(0)).value()));
    EXPECT_FALSE(std::signbit((Real(-1) * Real(0)).value()));
    // Vanishing to zero is not a fault; only results beyond the upper range are.
    EXPECT_FALSE(real6::Faulted());
}

TEST(Real6Arithmetic, ResultsBeyondTheRangeSaturateAndFault) {
    struct Case {
        const char* what;
        Real (*op)();
        double expected;
    };
    // The operations are held as functions so that they run after the flag is cleared. Built as
    // values in the table, they would raise it before the loop began.
    const Case cases[] = {
        {"max * 2", [] { return Real(real6::MaxValue) * 2; }, real6::MaxValue},
        {"-max * 2", [] { return Real(-real6::MaxValue) * 2; }, -real6::MaxValue},
        {"max + max", [] { return Real(real6::MaxValue) + Real(real6::MaxValue); }, real6::MaxValue},
        {"1e30 * 1e30", [] { return Real(1e30) * Real(1e30); }, real6::MaxValue},
        {"1 / 0", [] { return Real(1) / Real(0); }, real6::MaxValue},
        {"-3 / 0", [] { return Real(-3) / Real(0); }, -real6::MaxValue},
        {"0 / 0", [] { return Real(0) / Real(0); }, real6::MaxValue},
        {"from 1e39", [] { return Real(1e39); }, real6::MaxValue},
        {"from NaN", [] { return Real(std::nan("")); }, real6::MaxValue},
        {"1 / tiny", [] { return Real(1) / Real(0x1p-128); }, real6::MaxValue},
    };
    for (const Case& c : cases) {
        // One guard for each case, so a flag raised by one cannot pass for the next.
        FaultGuard g;
        Real r = c.op();
        EXPECT_EQ(r.value(), c.expected) << c.what;
        EXPECT_TRUE(real6::Faulted()) << c.what;
    }
}

TEST(Real6Arithmetic, InRangeWorkKeepsTheFlagClearAndTheFlagIsSticky) {
    FaultGuard g;
    Real x = Real(real6::MaxValue) / 2;
    // Half the maximum doubled is exactly the maximum again, the last value that must not fault.
    x = x * 2 - 1;
    x += 0.25;
    x -= Real(3);
    x *= -1;
    x /= 7;
    EXPECT_FALSE(real6::Faulted());
    EXPECT_TRUE(Real(1) < Real(2) && Real(2) >= 2 && Real(-1) != 1 && 0.5 == Real(0.5));
    (void)(Real(2) / 0);
    EXPECT_TRUE(real6::Faulted());
    (void)(Real(2) + 2);  // a clean operation does not clear it
    EXPECT_TRUE(real6::Faulted());
    real6::ClearFault();
    EXPECT_FALSE(real6::Faulted());
}

TEST(Real6Arithmetic, TheFaultFlagBelongsToItsThread) {
    FaultGuard g;
    bool seenThere = false;
    std::thread t([&] {
        (void)(Real(1) / 0);
        seenThere = real6::Faulted();
    });
    // The join comes before seenThere is read, so a plain bool is enough.
    t.join();
    EXPECT_TRUE(seenThere);
    EXPECT_FALSE(real6::Faulted());
}

TEST(Real6Arithmetic, AbsAndIntegers) {
    EXPECT_EQ(real6::Abs(Real(-2.5)).value(), 2.5);
    EXPECT_EQ(real6::Abs(Real(3)).value(), 3.0);
    EXPECT_EQ((Real(7) / 2).value(), 3.5);
    EXPECT_EQ((1 - Real(0.25)).value(), 0.75);
    // 2^40 does not fit in 32 bits, so this shows that a wide integer arrives whole.
    EXPECT_EQ(Real(int64_t(1) << 40).value(), 0x1p40);
}

TEST(Real6Bytes, KnownValues) {
    struct Case {
        double v;
        Bytes6 b;
    };
    // The first byte is the exponent plus 129, zero excepted; the top bit of the last byte is the
    // sign. The leading 1 of the fraction is not stored: 1.5 has exponent 0, so 81, and its half
    // sets 40 in the last byte.
    const Case cases[] = {
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {2.0, {0x82, 0, 0, 0, 0, 0}},
        {0.5, {0x80, 0, 0, 0, 0, 0}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {16.0, {0x85, 0, 0, 0, 0, 0}},
        {0.0, {0, 0, 0, 0, 0, 0}},
        {1.5, {0x81, 0, 0, 0, 0, 0x40}},
        {1.0 + 0x1p-39, {0x81, 1, 0, 0, 0, 0}},
        {0x1p-128, {0x01, 0, 0, 0, 0, 0}},
        {real6::MaxValue, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {-real6::MaxValue, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(To6(c.v), c.b) << c.v;
        EXPECT_EQ(real6::FromBytes(c.b.data()).value(), c.v) << c.v;
    }
}

TEST(Real6Bytes, FractionRoundsToNearestTiesToEvenWithCarry) {
    struct Case {
        const char* what;
        double v;
        double expected;
    };
    const double u = 0x1p-39;  // one unit of the last fraction bit at 1.0
    // Offsets of 2^-52 are one unit of a double at 1.0, the smallest move off a tie. 1 + 3u/2 lies
    // midway between 1 + u, which is odd, and 1 + 2u, which is even, and so goes up.
    const Case cases[] = {
        {"below half", 1.0 + u / 2 - 0x1p-52, 1.0},
        {"tie to even (down)", 1.0 + u / 2, 1.0},
        {"tie to even (up)", 1.0 + 3 * u / 2, 1.0 + 2 * u},
        {"above half", 1.0 + u / 2 + 0x1p-52, 1.0 + u},
        {"negative tie", -(1.0 + 3 * u / 2), -(1.0 + 2 * u)},
        {"carry into the exponent", 2.0 - u / 2, 2.0},
        {"carry at a small exponent", (2.0 - u / 2) * 0x1p-100, 0x1p-99},
    };
    for (const Case& c : cases) EXPECT_EQ(real6::FromBytes(To6(c.v).data()).value(), c.expected) << c.what;
    // The carry clears the fraction and raises the exponent from 81 to 82.
    EXPECT_EQ(To6(2.0 - u / 2), (Bytes6{0x82, 0, 0, 0, 0, 0}));
}

TEST(Real6Bytes, ExponentZeroIsZeroWhateverTheRest) {
    // FF in the last byte would set the sign, yet the result must be a positive zero.
    Bytes6 b = {0, 0x12, 0x34, 0x56, 0x78, 0xFF};
    Real r = real6::FromBytes(b.data());
    EXPECT_EQ(r.value(), 0.0);
    EXPECT_FALSE(std::signbit(r.value()));
}

TEST(Real6Bytes, EveryNonZeroFormReadsAndWritesBackUnchanged) {
    uint32_t s = 12345;
    for (int n = 0; n < 20000; ++n) {
        Bytes6 b;
        for (auto& x : b) {
            s = s * 1103515245u + 12345u;
            // Taken from the middle bits, as the low bits of such a generator repeat after short
            // periods.
            x = uint8_t(s >> 16);
        }
        if (n < 256) b[0] = uint8_t(n);  // every exponent at least once
        // Forms with exponent 0 read as zero and lose their other bytes, so they cannot come back
        // unchanged.
        if (b[0] == 0) continue;
        ASSERT_EQ(To6(real6::FromBytes(b.data())), b) << n;
    }
}

TEST(SingleBits, KnownPatterns) {
    struct Case {
        const char* what;
        Bytes4 single;
        Bytes6 real;
    };
    // The single's exponent field plus 2 is the first byte of the real: 1.0 has 127, which gives
    // 129, or 81. A field of 254 wraps to 0. The 23 fraction bits land in the last three bytes,
    // under the sign.
    const Case cases[] = {
        {"1.0", {0x00, 0x00, 0x80, 0x3F}, {0x81, 0, 0, 0, 0, 0}},
        {"-2.0", {0x00, 0x00, 0x00, 0xC0}, {0x82, 0, 0, 0, 0, 0x80}},
        {"16.0", {0x00, 0x00, 0x80, 0x41}, {0x85, 0, 0, 0, 0, 0}},
        {"single zero reads as 2^-127", {0, 0, 0, 0}, {0x02, 0, 0, 0, 0, 0}},
        {"00 00 00 7F reads as zero", {0, 0, 0, 0x7F}, {0x00, 0, 0, 0, 0, 0}},
        {"fraction bits", {0x56, 0x34, 0x92, 0x3F}, {0x81, 0, 0, 0x56, 0x34, 0x12}},
    };
    for (const Case& c : cases) {
        Bytes6 r;
        real6::SingleToReal(c.single.data(), r.data());
        EXPECT_EQ(r, c.real) << c.what;
        Bytes4 s;
        real6::RealToSingle(r.data(), s.data());
        EXPECT_EQ(s, c.single) << c.what;
    }
    // A 6-byte zero goes out as 00 00 00 7F, whatever its other bytes.
    Bytes6 zero = {0, 0, 0, 0, 0, 0};
    Bytes4 s;
    real6::RealToSingle(zero.data(), s.data());
    EXPECT_EQ(s, (Bytes4{0, 0, 0, 0x7F}));
    EXPECT_EQ(real6::FromBytes(zero.data()).value(), 0.0);
    // The lower 16 fraction bits are dropped, not rounded.
    Bytes6 low = {0x81, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    real6::RealToSingle(low.data(), s.data());
    EXPECT_EQ(s, FloatBytes(1.0f));
}

TEST(SingleBits, TheTwoRulesUndoEachOther) {
    // A 64-bit counter, since a 32-bit one would wrap and never reach the limit. The step samples
    // some 65 thousand patterns, and being odd it changes the low byte each time.
    for (uint64_t v = 0; v < (uint64_t(1) << 32); v += 65521) {
        Bytes4 s = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes6 r;
        real6::SingleToReal(s.data(), r.data());
        // These two bytes are the ones the way back drops. They are zero here, so nothing is lost.
        EXPECT_EQ(r[1], 0);
        EXPECT_EQ(r[2], 0);
        Bytes4 back;
        real6::RealToSingle(r.data(), back.data());
        ASSERT_EQ(back, s) << std::hex << v;
        Bytes6 again;
        real6::SingleToReal(back.data(), again.data());
        ASSERT_EQ(again, r) << std::hex << v;
    }
}

TEST(SingleBits, NormalSinglesKeepTheirValue) {
    // Exponent fields 1..253 land on 6-byte exponents 3..255 with the same
    // value; 254 wraps to exponent 0 (zero) by the rule.
    const float values[] = {1.0f, -1.0f, 0.1f, 3.14159f, 1e-37f, -1e-37f, 1.17549435e-38f, 1e38f, 1.7e38f, 0.0001f};
    for (float f : values) {
        Bytes4 s = FloatBytes(f);
        Bytes6 r;
        real6::SingleToReal(s.data(), r.data());
        EXPECT_EQ(real6::FromBytes(r.data()).value(), double(f)) << f;
    }
    Bytes4 big = FloatBytes(3e38f);  // exponent field 254
    Bytes6 r;
    real6::SingleToReal(big.data(), r.data());
    EXPECT_EQ(r[0], 0);
}

}  // namespace
