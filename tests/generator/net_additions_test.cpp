// The generator's additions to the core: the header of a new map and the
// constant shift.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "generator/answers.h"
#include "generator/net_additions.h"
#include "net/net.h"
#include "tests/generator/gener_fixture.h"

namespace {

using genertest::Bytes;

Bytes HeaderBytes(double v) {
    Bytes b(4);
    net::HeaderSingle(v, b.data());
    return b;
}

class MakeNetPrefixTest : public genertest::GenerTest {};

TEST_F(MakeNetPrefixTest, DefaultsGiveTheKnownHeaderBytes) {
    net.Prefix.MapTag = 129;
    net.Prefix.SecondWord = 7;
    net.Size = 5;
    net.Time = 3;
    net::MakeNetPrefix(net, 64, 10, 0.1f, 0.0001f);
    EXPECT_EQ(net.Prefix.MapTag, 0);
    EXPECT_EQ(net.Prefix.SecondWord, 0);
    EXPECT_EQ(net.HeaderSize, 16);
    EXPECT_EQ(net.RealSize, 4);
    const Bytes expected = {0x00, 0x00, 0x80, 0x42,   // 64
                            0x00, 0x00, 0x20, 0x41,   // 10
                            0xCD, 0xCC, 0xCC, 0x3D,   // 0.1
                            0x17, 0xB7, 0xD1, 0x38};  // 0.0001
    EXPECT_EQ(Bytes(net.Prefix.MapHeader, net.Prefix.MapHeader + 16), expected);
    // The network's own values are DecodeHeader's business.
    EXPECT_EQ(net.Size, 5);
    EXPECT_EQ(net.Time, 3);
}

TEST_F(MakeNetPrefixTest, DecodeHeaderReadsTheValuesBack) {
    net::MakeNetPrefix(net, 2, 1, 0.0001f, 0.0001f);
    const net::Error e = net::DecodeHeader(net);
    ASSERT_FALSE(e) << e.Text();
    EXPECT_EQ(net.Size, 2);
    EXPECT_EQ(net.Time, 1);
    EXPECT_EQ(net.SynapsCount, 4);
    EXPECT_EQ(net.Characteristic, 0.0001f);
    EXPECT_EQ(net.Step, 0.0001f);
}

TEST(HeaderSingle, KeepsWholeNumbersAndNormalSingles) {
    for (int n = 1; n <= 64; ++n) EXPECT_EQ(HeaderBytes(n), genertest::SingleBytes(float(n))) << n;
    // Every exponent of the normal singles the 6-byte real holds, with
    // fractions that use the lowest bit, both signs.
    for (uint32_t e = 1; e <= 253; ++e)
        for (uint32_t frac : {0u, 1u, 0x400001u, 0x7FFFFFu})
            for (uint32_t sign : {0u, 0x80000000u}) {
                uint32_t bits = sign | e << 23 | frac;
                float f;
                std::memcpy(&f, &bits, 4);
                EXPECT_EQ(HeaderBytes(f), genertest::SingleBytes(f)) << std::hex << bits;
            }
}

TEST(HeaderSingle, FollowsTheBitRuleOutsideTheSharedRange) {
    // The 6-byte zero comes out as 00 00 00 7F.
    EXPECT_EQ(HeaderBytes(0.0), (Bytes{0x00, 0x00, 0x00, 0x7F}));
    // Below the 6-byte real's range: zero as well.
    EXPECT_EQ(HeaderBytes(1e-40), (Bytes{0x00, 0x00, 0x00, 0x7F}));
    // 2^-127 is a 6-byte real with exponent byte 2: single exponent field 0.
    EXPECT_NE(HeaderBytes(std::ldexp(1.0, -127)), genertest::SingleBytes(std::ldexp(1.0f, -127)));
}

TEST(HeaderHolds, OnlyValuesTheHeaderStoresUnchanged) {
    for (float v :
         {0.1f, 0.0001f, 1.0f, 64.0f, 1e30f, std::ldexp(1.0f, -126), std::nextafter(std::ldexp(1.0f, 127), 0.0f)})
        EXPECT_TRUE(mapsmith::HeaderHolds(v)) << v;
    // Subnormal singles, 2^127 and beyond, infinity: the header would get
    // another value.
    for (float v : {1e-39f, std::ldexp(1.0f, -127), std::ldexp(1.0f, 127), 3e38f, INFINITY})
        EXPECT_FALSE(mapsmith::HeaderHolds(v)) << v;
}

class SHMTest : public genertest::GenerTest {
protected:
    void SetUp() override {
        GenerTest::SetUp();
        net.Size = 2;
        net.SynapsCount = 4;
    }
};

TEST_F(SHMTest, AddsToEverySynapseRoundingOnce) {
    // Sums that are not singles: each is rounded to the nearest single,
    // ties to the even neighbour.
    const float ulp1 = std::ldexp(1.0f, -23);
    float m[5] = {1.0f, 1.0f + ulp1, -0.25f, 3.0f, 42.0f};  // m[4] lies beyond the map
    net.Count = 7;
    net::SHM(net, m, std::ldexp(1.0f, -24));  // half a unit of 1.0
    EXPECT_EQ(m[0], 1.0f);                    // tie: stays at the even 1.0
    EXPECT_EQ(m[1], 1.0f + 2 * ulp1);         // tie: up to the even neighbour
    EXPECT_EQ(m[2], -0.25f + std::ldexp(1.0f, -24));
    EXPECT_EQ(m[3], 3.0f);  // far below half a unit of 3
    EXPECT_EQ(m[4], 42.0f);
    EXPECT_EQ(net.Count, 8);
}

TEST_F(SHMTest, ShiftsByTheCentre) {
    float m[4] = {-0.5f, 0.0f, 0.25f, -0.375f};
    net::SHM(net, m, 0.5f);
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_EQ(m[1], 0.5f);
    EXPECT_EQ(m[2], 0.75f);
    EXPECT_EQ(m[3], 0.125f);
}

}  // namespace
