// The creation of a map: its bytes, the weights' formula and range, the
// core's state kept around it, memory shortage, and the read-back check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "generator/creation.h"
#include "net/real6.h"
#include "pc/heap.h"
#include "tests/generator/gener_fixture.h"

namespace {

using namespace genertest;
using mapsmith::NetParams;
namespace keys = pc::keys;

// The weights of a new map computed from the generator's definition: draw
// k is (s + 2^31) / 2^32 for the k-th seed s read as signed, and every
// intermediate is a single.
std::vector<float> ExpectedWeights(const NetParams& p) {
    // Starting from 0 makes the first seed 1: draw 0 is (1 + 2^31) / 2^32 = 0.5 + 2^-32. The
    // product wraps modulo 2^32, as the recurrence needs.
    uint32_t seed = 0;
    const float range = p.High - p.Low;
    // The sum is taken in double and rounded once; adding two singles could round differently and
    // break the exact comparisons made with these weights.
    const float centre = float((double(p.High) + double(p.Low)) / 2);
    std::vector<float> w;
    for (int k = 0; k < p.Size * p.Size; ++k) {
        seed = seed * 134775813u + 1u;
        double draw = (double(int32_t(seed)) + 2147483648.0) / 4294967296.0;
        // Each of the three steps rounds to single before the next. Merging them into one double
        // expression could change the last bit of a weight, and the test compares with EXPECT_EQ,
        // not within a tolerance.
        float v = float(draw - 0.5);
        v = float(double(v) * double(range));
        v = float(double(v) + double(centre));
        w.push_back(v);
    }
    return w;
}

// Adds to GenerTest one way of creating a map inside the test's own directory.
class CreateMapTest : public GenerTest {
protected:
    // The full path goes into net::state.fNet, while CreateMap gets the bare name, the form in
    // which the memory message quotes it. The call leaves fNet changed, so a test that saves
    // something else afterwards must set it again.
    bool Create(const NetParams& p, const std::string& name, uint64_t& written) {
        net::Assign(net::state.fNet, Path(name));
        return mapsmith::CreateMap(p, name, written);
    }
};

TEST_F(CreateMapTest, WritesHeaderWeightsAndZeroCount) {
    NetParams p{3, 2, 0.5f, -0.25f, 0.75f};
    // A Count other than 0 tells two things apart: the file must end in a zero count of its own,
    // and the 5 must still be there afterwards.
    net::state.Count = 5;
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "m.map", written));
    Bytes b = ReadBytes(Path("m.map"));
    // A 16-byte header, 3 * 3 weights of 4 bytes and a 4-byte count: 56 bytes.
    ASSERT_EQ(b.size(), 16u + 4 * 9 + 4);
    EXPECT_EQ(SingleAt(b, 0), 3.0f);
    EXPECT_EQ(SingleAt(b, 4), 2.0f);
    EXPECT_EQ(SingleAt(b, 8), 0.5f);
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 16), (Bytes{0x17, 0xB7, 0xD1, 0x38}));
    std::vector<float> w = ExpectedWeights(p);
    for (size_t k = 0; k < w.size(); ++k) EXPECT_EQ(SingleAt(b, 16 + 4 * k), w[k]) << "weight " << k + 1;
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(MessagesShown(), 0);
    // The core is as it was found: no network, the old Count.
    EXPECT_EQ(net::state.X, nullptr);
    EXPECT_EQ(net::state.Count, 5);
    EXPECT_EQ(net::state.HeaderSize, 0);
    EXPECT_EQ(net::state.RealSize, 0);
}

TEST_F(CreateMapTest, FirstWeightOfTheFullRangeIsTwoToMinus31) {
    uint64_t written = 0;
    // Seed 1 gives the draw 0.5 + 2^-32; less 0.5 that is 2^-32, times the range 2 it is 2^-31,
    // and the centre 0 adds nothing. As a single this is 0x30000000, stored low byte first right
    // after the header.
    ASSERT_TRUE(Create({2, 1, 0.1f, -1.0f, 1.0f}, "full.map", written));
    Bytes b = ReadBytes(Path("full.map"));
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(Bytes(b.begin() + 16, b.begin() + 20), (Bytes{0x00, 0x00, 0x00, 0x30}));
}

TEST_F(CreateMapTest, WeightsLieInTheRange) {
    // Besides a narrow and the full range, two ranges that are not centred on 0. The third is only
    // two single steps wide, as 0.5000001f is stored as 0.5 + 2^-23, so a rounding slip would soon
    // leave it.
    const NetParams ranges[] = {
        {64, 10, 0.1f, -0.01f, 0.01f}, {64, 1, 1.0f, -1.0f, 1.0f}, {64, 1, 1.0f, 0.5f, 0.5000001f}, {64, 1, 1.0f, -1.0f, -0.99f}};
    int n = 0;
    for (const auto& p : ranges) {
        // Set back before each map, so that no range depends on the maps created before it.
        net::state.RandSeed = 0;
        uint64_t written = 0;
        const std::string name = std::string("r").append(std::to_string(n++)).append(".map");
        ASSERT_TRUE(Create(p, name, written));
        Bytes b = ReadBytes(Path(name));
        ASSERT_EQ(b.size(), 16404u);
        for (size_t k = 0; k < 4096; ++k) {
            float v = SingleAt(b, 16 + 4 * k);
            // High itself is allowed: a draw just below 1, less 0.5, can round up to 0.5 as a
            // single, and 0.5 * range + centre is High.
            ASSERT_TRUE(v >= p.Low && v <= p.High) << name << " weight " << k + 1 << " = " << v;
        }
    }
}

TEST_F(CreateMapTest, PutsALoadedNetworkBack) {
    // A 6-byte map loaded before the creation.
    Bytes old;
    auto six = [&old](double v) {
        uint8_t r[6];
        real6::ToBytes(real6::Real(v), r);
        old.insert(old.end(), r, r + 6);
    };
    // Size 2, Time 3, Characteristic 0.5 and Step 0.25 make the 24-byte header; the other four
    // values are the 2 * 2 weights. With the count 99 below, the file has 8 * 6 + 4 = 52 bytes.
    for (double v : {2.0, 3.0, 0.5, 0.25, 0.125, -0.375, 0.5, -1.0}) six(v);
    old.insert(old.end(), {99, 0, 0, 0});
    WriteBytes(Path("old.map"), old);
    net::BUILDNET(Path("old.map"));
    ASSERT_NE(net::state.X, nullptr);
    // The pointer is kept, not a copy of the weights: the same block must come back, so reloading
    // the file into a new one would not pass.
    net::SynapsMap loaded = net::state.X;
    const net::MapPrefix prefix = net::state.Prefix;

    uint64_t written = 0;
    ASSERT_TRUE(Create({4, 5, 0.1f, -0.01f, 0.01f}, "new.map", written));
    // The new map has 4-byte weights, 4 * 4 * 4 = 64 bytes, although the network loaded at the
    // time uses 6-byte ones.
    EXPECT_EQ(ReadBytes(Path("new.map")).size(), 16u + 64 + 4);

    EXPECT_EQ(net::state.X, loaded);
    EXPECT_EQ(std::memcmp(&net::state.Prefix, &prefix, sizeof prefix), 0);
    EXPECT_EQ(net::state.Prefix.MapTag, 129);
    EXPECT_EQ(net::state.HeaderSize, 24);
    EXPECT_EQ(net::state.RealSize, 6);
    EXPECT_EQ(net::state.Size, 2);
    EXPECT_EQ(net::state.Time, 3);
    EXPECT_EQ(net::state.SynapsCount, 4);
    EXPECT_EQ(net::state.Characteristic, 0.5f);
    EXPECT_EQ(net::state.Step, 0.25f);
    EXPECT_EQ(net::state.Count, 99);
    // X counts from 0 here, so this is the second weight of the file.
    EXPECT_EQ(net::state.X[1], -0.375f);
    // Saved again, the old network gives back its own file.
    net::Assign(net::state.fNet, Path("old.map"));
    net::SAVENET(net::state.fNet);
    EXPECT_EQ(ReadBytes(Path("old.map")), old);
    EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(CreateMapTest, ShortMemoryShowsBothMessagesAndWritesNothing) {
    // One Enter for each of the two message boxes.
    Keys({keys::Enter, keys::Enter});
    // The budget is set above what is already in use, leaving 2000 bytes, while the weights alone
    // take 64 * 64 * 4 = 16384.
    pc::heap::SetBudget(pc::heap::Used() + 2000);  // the message boxes fit, a map of 64 does not
    net::state.Count = 3;
    uint64_t written = 0;
    EXPECT_FALSE(Create({64, 10, 0.1f, -0.01f, 0.01f}, "big.map", written));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"   Out of memory!   ", "Not enough memory to create \"big.map\"."}));
    EXPECT_FALSE(net::state.Locked);
    EXPECT_FALSE(Exists(Path("big.map")));
    EXPECT_EQ(net::state.X, nullptr);
    EXPECT_EQ(net::state.Count, 3);
}

TEST_F(CreateMapTest, AFailedSaveIsReportedByItsOwnMessageOnly) {
    Keys({keys::Enter});
    uint64_t written = 0;
    // The directory does not exist, so the save fails when it tries to make its file there.
    EXPECT_FALSE(Create({2, 1, 0.1f, -0.01f, 0.01f}, "no/such/dir/m.map", written));
    // The whole list is compared, so a second message from CreateMap on top of the save's would
    // fail the test.
    EXPECT_EQ(Messages(), std::vector<std::string>{" Can't save the map: can't create a file beside it. "});
    EXPECT_FALSE(net::state.Locked);
    EXPECT_EQ(net::state.X, nullptr);
    EXPECT_FALSE(Exists(Path("no")));
}

// Each test first creates a good map and passes ReadBack the parameters and the written value of
// that creation, then varies only the file.
class ReadBackTest : public CreateMapTest {};

TEST_F(ReadBackTest, AcceptsTheMapWrittenAndReleasesIt) {
    const NetParams p{5, 4, 0.3f, -0.5f, 0.25f};
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "a.map", written));
    EXPECT_TRUE(mapsmith::ReadBack(Path("a.map"), p, written));
    EXPECT_EQ(MessagesShown(), 0);
    EXPECT_FALSE(net::state.Locked);
    EXPECT_EQ(net::state.X, nullptr);  // the check keeps no network
}

TEST_F(ReadBackTest, RefusesAnotherValidMap) {
    // What a failed save leaves: the old map, valid but not the new one.
    const NetParams p{2, 1, 0.1f, -0.01f, 0.01f};
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "a.map", written));
    Bytes other = ReadBytes(Path("a.map"));
    // Byte 16 is the low byte of the first weight, just after the header. Length, header and count
    // stay as they were, so a check of those alone would accept this file.
    other[16] ^= 1;  // one weight differs
    WriteBytes(Path("a.map"), other);
    Keys({keys::Enter});
    EXPECT_FALSE(mapsmith::ReadBack(Path("a.map"), p, written));
    EXPECT_EQ(Messages(), std::vector<std::string>{" Incorrect map. "});
    EXPECT_EQ(net::state.X, nullptr);
}

TEST_F(ReadBackTest, RefusesAShortFile) {
    const NetParams p{2, 1, 0.1f, -0.01f, 0.01f};
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "a.map", written));
    Bytes b = ReadBytes(Path("a.map"));
    // 20 of the 36 bytes remain: the header and one of the four weights.
    b.resize(20);
    WriteBytes(Path("short.map"), b);
    Keys({keys::Enter});
    EXPECT_FALSE(mapsmith::ReadBack(Path("short.map"), p, written));
    EXPECT_EQ(Messages(), std::vector<std::string>{" Incorrect map. "});
    EXPECT_TRUE(net::state.Locked);  // the reader's own refusal
    EXPECT_EQ(net::state.X, nullptr);
}

}  // namespace
