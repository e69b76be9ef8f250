// Mapsmith's build of the network core: RealType is the IEEE single, the
// conversions go by value, and only RNDM and LCM of the map operations exist.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;
// Stops the build if the core was configured with the other real type; the float comparisons and
// the four-byte weights below depend on this one.
static_assert(std::is_same_v<net::RealType, float>);

using Single = NetTest;

// Four chosen patterns and 21 generated ones make up the 25 weights of a size 5 map. Loading and
// saving must not disturb any bit, including the sign of -0 and the subnormal.
TEST_F(Single, SingleMapComesBackByteForByte) {
    MapBytes m = SingleHeader(5, 4, 0.1f, 0.0001f);
    m.Raw({0, 0, 0, 0});      // zero stays zero
    m.Raw({0, 0, 0, 0x7F});   // a large single, not a zero here
    m.Raw({0, 0, 0, 0x80});   // -0
    m.Raw({1, 0, 0, 0});      // subnormal
    uint32_t s = 99;
    for (int k = 4; k < 25; ++k) {
        s = s * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &s, 4);
        // A random pattern with all exponent bits set is an infinity or NaN; it is replaced so
        // that the map holds finite weights only.
        if (!std::isfinite(f)) f = 1;
        m.Single(f);
    }
    m.Long(123456);
    WriteBytes(dir_ / "a.map", m.b);
    net::BUILDNET(dir_ / "a.map");
    ASSERT_NE(net::state.X, nullptr);
    EXPECT_EQ(net::state.X[0], 0.0f);
    EXPECT_EQ(net::state.Characteristic, 0.1f);
    EXPECT_EQ(net::state.Step, 0.0001f);
    EXPECT_EQ(net::state.Count, 123456);
    // The saved file must still match the original bytes, so a Step changed in memory must not
    // reach the header.
    net::state.Step = 1;
    net::SAVENET(net::state.fNet);
    EXPECT_EQ(ReadBytes(dir_ / "a.map"), m.b);
    EXPECT_EQ(MessagesShown(), 0);
}

// Here 6-byte weights are converted by value, so precision beyond a single is lost on loading.
// Saving is exact, because the 24 significant bits of a single fit in the 40 of a 6-byte real.
TEST_F(Single, SixByteMapIsReadByValueAndWrittenExactly) {
    MapBytes m = SixHeader(2, 1, 0.5, 0.25);
    m.Six(1.0 + 0x1p-39);           // rounds to the single 1.0
    m.Six(-0.1);                    // rounds to the nearest single
    m.Raw({1, 0, 0, 0, 0, 0});      // 2^-128, a subnormal single
    m.Raw({0, 9, 9, 9, 9, 9});      // zero
    m.Long(7);
    WriteBytes(dir_ / "b.map", m.b);
    net::BUILDNET(dir_ / "b.map");
    ASSERT_NE(net::state.X, nullptr);
    EXPECT_EQ(net::state.X[0], 1.0f);
    EXPECT_EQ(net::state.X[1], float(-0.1));
    EXPECT_EQ(net::state.X[2], 0x1p-128f);
    EXPECT_EQ(net::state.X[3], 0.0f);
    net::SAVENET(net::state.fNet);
    // The expected file differs from the one loaded: the first two weights carry their rounded
    // values, and the zero comes back with all its bytes clear.
    MapBytes expected = SixHeader(2, 1, 0.5, 0.25);
    expected.Six(1.0).Six(double(float(-0.1))).Raw({1, 0, 0, 0, 0, 0}).Raw({0, 0, 0, 0, 0, 0}).Long(7);
    EXPECT_EQ(ReadBytes(dir_ / "b.map"), expected.b);
    // Written again, it stays the same.
    net::BUILDNET(dir_ / "b.map");
    ASSERT_NE(net::state.X, nullptr);
    net::SAVENET(net::state.fNet);
    EXPECT_EQ(ReadBytes(dir_ / "b.map"), expected.b);
}

// 2.5 goes down to 2 and 3.5 up to 4. 64.5 becomes 64 and is accepted, although 65 is refused as a
// size.
TEST_F(Single, SizeHalvesRoundToEven) {
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {4.5f, 4}, {2.25f, 2}, {63.5f, 64}, {64.5f, 64}};
    for (auto [size, expected] : cases) {
        SCOPED_TRACE(size);
        ResetNet();
        MapBytes m = SingleHeader(size, 2.5f, 1, 1);
        // The weight count follows the rounded size. If 2.5 were rounded up to 3, nine weights
        // would be needed, the four written would fall short and the load would fail.
        for (int k = 0; k < expected * expected; ++k) m.Single(0.5f);
        WriteBytes(dir_ / "h.map", m.b);
        net::BUILDNET(dir_ / "h.map");
        ASSERT_NE(net::state.X, nullptr);
        EXPECT_EQ(net::state.Size, expected);
        EXPECT_EQ(net::state.Time, 2);
    }
    // The same in a 6-byte header.
    ResetNet();
    MapBytes m = SixHeader(2.5, 1, 1, 1);
    for (int k = 0; k < 4; ++k) m.Six(0.5);
    WriteBytes(dir_ / "h6.map", m.b);
    net::BUILDNET(dir_ / "h6.map");
    ASSERT_NE(net::state.X, nullptr);
    EXPECT_EQ(net::state.Size, 2);
    EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(Single, RefusalsShowTheMessage) {
    // An empty byte list stands for a file that does not exist. 128 is 2^7, so its 6-byte exponent
    // is 129 + 7 = 136, the first byte of that header. The last case supplies one weight where
    // size 2 needs four.
    const std::pair<const char*, Bytes> cases[] = {
        {"missing", {}},
        {"first word 136", SixHeader(128, 1, 1, 1).b},
        {"size 65", SingleHeader(65, 1, 1, 1).b},
        {"characteristic 0", SingleHeader(2, 1, 0, 1).b},
        {"time 11", SingleHeader(2, 11, 1, 1).b},
        {"synapses short", SingleHeader(2, 1, 1, 1).Single(1).b},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ResetNet();
        FreshKeys();
        if (!bytes.empty()) WriteBytes(dir_ / "r.map", bytes);
        net::BUILDNET(dir_ / (bytes.empty() ? "none.map" : "r.map"));
        EXPECT_EQ(net::state.X, nullptr);
        EXPECT_TRUE(net::state.Locked);
        EXPECT_EQ(Messages(), std::vector<std::string>{" Incorrect map. "});
    }
}

TEST_F(Single, RandomFillFromSignedSeeds) {
    // No map is loaded here, so the dimensions are set by hand, and SynapsCount has to be the
    // square of Size.
    net::state.Size = 3;
    net::state.SynapsCount = 9;
    net::SynapsMap m = nullptr;
    net::NewMap(m);
    ASSERT_NE(m, nullptr);
    net::RNDM(m);
    EXPECT_EQ(net::state.Count, 1);
    // The first draw is (1 + 2^31) / 2^32: the weight 2^-32.
    EXPECT_EQ(m[0], 0x1p-32f);
    uint32_t s = 0;
    for (int k = 0; k < 9; ++k) {
        s = s * 134775813u + 1u;
        // The seed is read as signed, which centres the weights on zero. A 32-bit integer and its
        // division by 2^32 are exact in a double, so the only rounding is the one to float.
        EXPECT_EQ(m[k], float(double(int32_t(s)) / 4294967296.0)) << k;
        EXPECT_GE(m[k], -0.5f);
        EXPECT_LT(m[k], 0.5f);
    }
    // With Low -1 and High 1 the first weight becomes 2^-31 (bytes 00 00 00 30).
    net::LCM(m, 0, m, 2, m);
    EXPECT_EQ(net::state.Count, 2);
    uint8_t b[4];
    std::memcpy(b, &m[0], 4);
    EXPECT_EQ((Bytes{b, b + 4}), (Bytes{0, 0, 0, 0x30}));
    net::DisposeMap(m);
}

TEST_F(Single, LinearCombinationRoundsOnceWhenStored) {
    net::state.Size = 2;
    net::state.SynapsCount = 4;
    net::SynapsMap a = nullptr, b = nullptr, r = nullptr;
    net::NewMap(a);
    net::NewMap(b);
    net::NewMap(r);
    const float x = 1 + 0x1p-12f;  // x*x = 1 + 2^-11 + 2^-24 needs 25 bits
    for (int k = 0; k < 4; ++k) {
        a[k] = x;
        b[k] = 1;
    }
    // Computes x * a - b. In single precision x * x is a tie that rounds to 1 + 2^-11, so the
    // 2^-24 term survives only if the sum is formed wide.
    net::LCM(r, x, a, -1, b);
    // Rounded per operation it would be 2^-11; formed wide, 2^-11 + 2^-24.
    EXPECT_EQ(r[0], 0x1p-11f + 0x1p-24f);
    // A step of 0 leaves the map as it was.
    net::LCM(a, 1, a, 0, b);
    EXPECT_EQ(a[3], x);
    // Both LCM calls are counted, including the one whose step of 0 changed nothing.
    EXPECT_EQ(net::state.Count, 2);
    net::DisposeMap(a);
    net::DisposeMap(b);
    net::DisposeMap(r);
}

TEST_F(Single, MemoryCheckCountsFourBytesAReal) {
    net::state.Size = 10;
    net::state.SynapsCount = 100;
    const size_t used = pc::heap::Used();
    // The budget covers what is already in use, so only the 400 bytes for 100 weights are left,
    // and the allocation uses them up exactly.
    pc::heap::SetBudget(used + 400);
    net::SynapsMap m = nullptr;
    net::NewMap(m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pc::heap::MaxAvail(), 0u);
    net::DisposeMap(m);
    // Disposing has given the 400 bytes back, so this budget is a single byte short. The failure
    // must leave the pointer null and lock the net.
    pc::heap::SetBudget(used + 399);
    net::NewMap(m);
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(net::state.Locked);
    EXPECT_EQ(Messages(), std::vector<std::string>{"   Out of memory!   "});
}

TEST_F(Single, OutOfMemoryWhileReading) {
    MapBytes m = SingleHeader(64, 10, 1, 1);
    for (int k = 0; k < 4096; ++k) m.Single(0.25f);
    WriteBytes(dir_ / "big.map", m.b);
    // The file itself is valid and complete, but its 4096 weights need 16384 bytes and the budget
    // is 13584, so the load can only fail on memory.
    pc::heap::SetBudget(14 * 64 * 4 + 10000);
    net::BUILDNET(dir_ / "big.map");
    pc::heap::SetBudget(pc::heap::Unlimited);
    EXPECT_EQ(Messages(), std::vector<std::string>{"   Out of memory!   "});
    EXPECT_EQ(net::state.X, nullptr);
    EXPECT_TRUE(net::state.Locked);
    // A load that fails halfway must give back whatever it had already allocated.
    EXPECT_EQ(pc::heap::Blocks(), 0u);
}

}  // namespace
