// The run-time's number conversions: the common syntax and the rounding of
// Str; the ranges each caller asks for are tested with the caller.
#include "pc/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

namespace {

TEST(ValInteger, SyntaxAndRange) {
    struct Case {
        const char* text;
        int64_t lo, hi;
        bool ok;
        int64_t value;
    } cases[] = {
        {"  42", 0, 100, true, 42},
        {"-$1F", -100, 100, true, -31},
        {"+7", 0, 9, true, 7},
        {"$ff", 0, 255, true, 255},
        {"256", 0, 255, false, 0},
        {"-1", 0, 255, false, 0},
        {"12 ", 0, 99, false, 0},
        {"1 2", 0, 99, false, 0},
        {"", 0, 9, false, 0},
        {"$", 0, 9, false, 0},
        {"-", 0, 9, false, 0},
        {"1.0", 0, 9, false, 0},
        {"99999999999999999999", INT64_MIN, INT64_MAX, false, 0},
    };
    for (const Case& c : cases) {
        int64_t v = 777;
        EXPECT_EQ(pc::ValInteger(c.text, c.lo, c.hi, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 777) << c.text;
    }
}

TEST(ValReal, SyntaxAndTheEdgesOfTheDoubles) {
    double d = 0;
    EXPECT_TRUE(pc::ValReal(" -1.25e2", d));
    EXPECT_EQ(d, -125.0);
    EXPECT_TRUE(pc::ValReal(".5", d));
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(pc::ValReal("1e400", d));
    EXPECT_TRUE(std::isinf(d));
    EXPECT_TRUE(pc::ValReal("1e-400", d));
    EXPECT_EQ(d, 0.0);
    for (const char* bad : {"", ".", "1e", "1e+", "0x10", "inf", "nan", "1,5", "1 ", "--1"})
        EXPECT_FALSE(pc::ValReal(bad, d)) << bad;
}

TEST(ValSingle, RoundsOnceToTheNearestSingle) {
    // Just above the tie between 1 and the next single: through a double it
    // would land on the tie and round down.
    float f = 0;
    ASSERT_TRUE(pc::ValSingle("1.0000000596046447753906250000000000001", f));
    EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
    ASSERT_TRUE(pc::ValSingle("1e39", f));
    EXPECT_TRUE(std::isinf(f));
}

TEST(StrFixed, RoundsTiesAwayFromZeroAndPadsLeft) {
    struct Case {
        double v;
        int width, decimals;
        const char* text;
    } cases[] = {
        {0.5, 0, 4, "0.5000"},  {0.125, 0, 2, "0.13"},   {-0.125, 0, 2, "-0.13"},       {2.5, 0, 0, "3"},
        {0.1, 6, 3, " 0.100"},  {-0.01, 6, 3, "-0.010"}, {1234.5678, 6, 3, "1234.568"}, {0.375, 11, 7, "  0.3750000"},
        {9.995, 0, 2, "9.99"},   // 9.995 is below the tie as a double
        {99.95, 0, 1, "100.0"},  // not a tie as a double either: printf rounds it
    };
    for (const Case& c : cases) EXPECT_EQ(pc::StrFixed(c.v, c.width, c.decimals), c.text) << c.v;
    EXPECT_EQ(pc::StrInt(64, 4), "  64");
    EXPECT_EQ(pc::StrInt(-12345, 3), "-12345");
}

// Into a buffer and as a string the text printf gives, and nothing written
// past it in the buffer.
TEST(StrInt, IntoABufferWritesTheTextOfTheString) {
    const int64_t values[] = {0, 7, -7, 10, 64, 99, 100, 1234, -12345, 99999, 1000000, INT64_MAX, INT64_MIN};
    for (int64_t v : values)
        for (int width = 0; width <= 22; ++width) {
            char want[32];
            std::snprintf(want, sizeof want, "%*lld", width, static_cast<long long>(v));
            char buf[24];
            std::fill(std::begin(buf), std::end(buf), '#');
            const size_t n = pc::StrInt(v, width, buf);
            EXPECT_EQ(std::string(buf, n), want) << v << " in " << width;
            EXPECT_EQ(pc::StrInt(v, width), want) << v << " in " << width;
            EXPECT_EQ(std::string(buf + n, sizeof buf - n), std::string(sizeof buf - n, '#')) << v << " in " << width;
        }
    char buf[24];
    ASSERT_EQ(pc::StrInt(64, 4, buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "  64");
}

}  // namespace
