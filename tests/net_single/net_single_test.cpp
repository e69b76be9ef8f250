// Mapsmith's net of the network core: its real is the IEEE single, the
// conversions go by value, and only RNDM and LCM of the map operations
// exist for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;
static_assert(std::is_same_v<net::Net4::RealType, float>);
using Map = net::Net4::SynapsMap;

using Single = SingleNetTest;

// The byte comparison at the end sees more than == would: -0 equals 0 as a float but differs from
// it in its last byte.
TEST_F(Single, SingleMapComesBackByteForByte) {
    MapBytes m = SingleHeader(5, 4, 0.1f, 0.0001f);
    m.Raw({0, 0, 0, 0});     // zero stays zero
    // Little-endian 0x7F000000, which is 2^127. In the 6-byte encoding a first byte of 0 means
    // zero, so a reader that mixed up the two encodings would lose this weight.
    m.Raw({0, 0, 0, 0x7F});  // a large single, not a zero here
    m.Raw({0, 0, 0, 0x80});  // -0
    m.Raw({1, 0, 0, 0});     // subnormal
    uint32_t s = 99;
    for (int k = 4; k < 25; ++k) {
        s = s * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &s, 4);
        if (!std::isfinite(f)) f = 1;
        m.Single(f);
    }
    m.Long(123456);
    WriteBytes(dir_ / "a.map", m.b);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "a.map")), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(net.X[0], 0.0f);
    EXPECT_EQ(net.Characteristic, 0.1f);
    EXPECT_EQ(net.Step, 0.0001f);
    EXPECT_EQ(net.Count, 123456);
    // Changed in memory after loading, yet the saved file must still hold 0.0001: the header goes
    // back as it was read and is not rebuilt from Step.
    net.Step = 1;
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    EXPECT_EQ(ReadBytes(dir_ / "a.map"), m.b);
}

TEST_F(Single, SixByteMapIsReadByValueAndWrittenExactly) {
    MapBytes m = SixHeader(2, 1, 0.5, 0.25);
    m.Six(1.0 + 0x1p-39);       // rounds to the single 1.0
    m.Six(-0.1);                // rounds to the nearest single
    // The exponent byte is biased by 129, so 1 gives 2^(1-129) = 2^-128, below the smallest normal
    // single, 2^-126.
    m.Raw({1, 0, 0, 0, 0, 0});  // 2^-128, a subnormal single
    // An exponent byte of 0 makes the value zero whatever the other bytes hold; the 9s are gone
    // from the file written back, which has six zero bytes here.
    m.Raw({0, 9, 9, 9, 9, 9});  // zero
    m.Long(7);
    WriteBytes(dir_ / "b.map", m.b);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "b.map")), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(net.X[0], 1.0f);
    EXPECT_EQ(net.X[1], float(-0.1));
    EXPECT_EQ(net.X[2], 0x1p-128f);
    EXPECT_EQ(net.X[3], 0.0f);
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    // The file keeps its 6-byte encoding, but the weights have passed through singles. The 6-byte
    // real holds these rounded values exactly, so a second round changes nothing.
    MapBytes expected = SixHeader(2, 1, 0.5, 0.25);
    expected.Six(1.0).Six(double(float(-0.1))).Raw({1, 0, 0, 0, 0, 0}).Raw({0, 0, 0, 0, 0, 0}).Long(7);
    EXPECT_EQ(ReadBytes(dir_ / "b.map"), expected.b);
    // Written again, it stays the same.
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "b.map")), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    EXPECT_EQ(ReadBytes(dir_ / "b.map"), expected.b);
}

TEST_F(Single, SizeHalvesRoundToEven) {
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. The limit of 64 applies after
    // rounding, so 64.5 is accepted as 64.
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {4.5f, 4}, {2.25f, 2}, {63.5f, 64}, {64.5f, 64}};
    for (auto [size, expected] : cases) {
        SCOPED_TRACE(size);
        Renew();
        MapBytes m = SingleHeader(size, 2.5f, 1, 1);
        // The file holds weights for the rounded size and stops there: had 2.5 become 3, its 4
        // weights would fall short of 9.
        for (int k = 0; k < expected * expected; ++k) m.Single(0.5f);
        WriteBytes(dir_ / "h.map", m.b);
        EXPECT_EQ(FailureOf(net::BUILDNET(net, dir_ / "h.map")), "");
        ASSERT_NE(net.X, nullptr);
        EXPECT_EQ(net.Size, expected);
        EXPECT_EQ(net.Time, 2);
    }
    // The same in a 6-byte header.
    Renew();
    MapBytes m = SixHeader(2.5, 1, 1, 1);
    for (int k = 0; k < 4; ++k) m.Six(0.5);
    WriteBytes(dir_ / "h6.map", m.b);
    EXPECT_EQ(FailureOf(net::BUILDNET(net, dir_ / "h6.map")), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(net.Size, 2);
}

TEST_F(Single, RefusalsGiveTheMessage) {
    // A 6-byte Size of 128 is 2^7, so its exponent byte is 129 + 7 = 136 and the error is about
    // the encoding. A single Size of 65 is recognised as a header and fails the range check
    // instead.
    const struct {
        const char* what;
        Bytes bytes;
        const char* why;  // the error's What
    } cases[] = {
        {"missing", {}, "the file cannot be opened for reading"},
        {"first word 136", SixHeader(128, 1, 1, 1).b, "the file begins with neither encoding of a map"},
        {"size 65", SingleHeader(65, 1, 1, 1).b, "the header's Size is 65; expected 2 to 64"},
        {"characteristic 0", SingleHeader(2, 1, 0, 1).b, "the header's Characteristic is not above 0"},
        {"time 11", SingleHeader(2, 11, 1, 1).b, "the header's Time is 11; expected 1 to 10"},
        {"synapses short", SingleHeader(2, 1, 1, 1).Single(1).b, "the file ends before the last of its 4 weights"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        if (!c.bytes.empty()) WriteBytes(dir_ / "r.map", c.bytes);
        // Empty bytes mean no file: the path then names one that was not written, so an r.map from
        // another case can't be opened by mistake.
        const std::string path = dir_ / (c.bytes.empty() ? "none.map" : "r.map");
        const net::Error e = net::BUILDNET(net, path);
        EXPECT_EQ(net.X, nullptr);
        EXPECT_TRUE(net.Locked);
        EXPECT_EQ(e.Message, " Incorrect map. ");
        EXPECT_EQ(e.What, c.why);
        EXPECT_EQ(e.Path, path);
    }
}

TEST_F(Single, RandomFillFromSignedSeeds) {
    net.Size = 3;
    net.SynapsCount = 9;
    Map m = nullptr;
    ASSERT_EQ(FailureOf(net::NewMap(net, m)), "");
    ASSERT_NE(m, nullptr);
    net::RNDM(net, m);
    EXPECT_EQ(net.Count, 1);
    // The first draw is (1 + 2^31) / 2^32: the weight 2^-32.
    EXPECT_EQ(m[0], 0x1p-32f);
    uint32_t s = 0;
    for (int k = 0; k < 9; ++k) {
        // Taking the seed as signed and dividing by 2^32 centres the draw on 0 with no
        // subtraction: a seed of 1 gives 2^-32, 0x80000000 gives -0.5.
        s = s * 134775813u + 1u;
        EXPECT_EQ(m[k], float(double(int32_t(s)) / 4294967296.0)) << k;
        EXPECT_GE(m[k], -0.5f);
        EXPECT_LT(m[k], 0.5f);
    }
    // With Low -1 and High 1 the first weight becomes 2^-31 (bytes 00 00 00 30).
    net::LCM(net, m, 0.0f, m, 2.0f, m);
    EXPECT_EQ(net.Count, 2);
    // 0x30000000 has the exponent field 96, and 96 - 127 = -31.
    uint8_t b[4];
    std::memcpy(b, &m[0], 4);
    EXPECT_EQ((Bytes{b, b + 4}), (Bytes{0, 0, 0, 0x30}));
    net::DisposeMap(net, m);
}

TEST_F(Single, LinearCombinationRoundsOnceWhenStored) {
    net.Size = 2;
    net.SynapsCount = 4;
    Map a = nullptr, b = nullptr, r = nullptr;
    for (Map* m : {&a, &b, &r}) ASSERT_EQ(FailureOf(net::NewMap(net, *m)), "");
    const float x = 1 + 0x1p-12f;  // x*x = 1 + 2^-11 + 2^-24 needs 25 bits
    for (int k = 0; k < 4; ++k) {
        a[k] = x;
        b[k] = 1;
    }
    // In single precision x*x lies halfway between 1 + 2^-11 and the next single and would round
    // to the even one, 1 + 2^-11; subtracting 1 after that leaves no trace of the 2^-24.
    net::LCM(net, r, x, a, -1.0f, b);
    // Rounded per operation it would be 2^-11; formed wide, 2^-11 + 2^-24.
    EXPECT_EQ(r[0], 0x1p-11f + 0x1p-24f);
    // A step of 0 leaves the map as it was.
    net::LCM(net, a, 1.0f, a, 0.0f, b);
    EXPECT_EQ(a[3], x);
    // The combination with a step of 0 counts as well.
    EXPECT_EQ(net.Count, 2);
    net::DisposeMap(net, a);
    net::DisposeMap(net, b);
    net::DisposeMap(net, r);
}

TEST_F(Single, MemoryCheckCountsFourBytesAReal) {
    net.Size = 10;
    net.SynapsCount = 100;
    const size_t used = pc::heap::Used();
    // Exactly the 400 bytes of 100 reals, so the map fits and nothing is left; one byte less and
    // the same request is refused.
    pc::heap::SetBudget(used + 400);
    Map m = nullptr;
    ASSERT_EQ(FailureOf(net::NewMap(net, m)), "");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pc::heap::MaxAvail(), 0u);
    net::DisposeMap(net, m);
    pc::heap::SetBudget(used + 399);
    const net::Error e = net::NewMap(net, m);
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(net.Locked);
    EXPECT_EQ(e.Message, "   Out of memory!   ");
    EXPECT_EQ(e.What, "no memory for a block of 100 reals");
}

TEST_F(Single, OutOfMemoryWhileReading) {
    MapBytes m = SingleHeader(64, 10, 1, 1);
    for (int k = 0; k < 4096; ++k) m.Single(0.25f);
    WriteBytes(dir_ / "big.map", m.b);
    // The 14 vectors of 64 reals take 3584 bytes and leave 10000, too little for the 16384 bytes
    // of 4096 weights, so the refusal falls on the weights' block.
    pc::heap::SetBudget(14 * 64 * 4 + 10000);
    const net::Error e = net::BUILDNET(net, dir_ / "big.map");
    pc::heap::SetBudget(pc::heap::Unlimited);
    EXPECT_EQ(e.Message, "   Out of memory!   ");
    EXPECT_EQ(e.What, "no memory for a block of 4096 reals");
    EXPECT_EQ(e.Path, dir_ / "big.map");
    EXPECT_EQ(net.X, nullptr);
    EXPECT_TRUE(net.Locked);
    // Blocks taken before the refusal must have been given back.
    EXPECT_EQ(pc::heap::Blocks(), 0u);
}

}  // namespace
