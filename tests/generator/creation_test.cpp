// The creation of a map: its bytes, the weights' formula and range, the
// core's state kept around it, memory shortage, the read-back check, and a
// map made in one call as the tools make theirs. None of it draws: what
// Mapsmith shows comes back as errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "generator/creation.h"
#include "net/real6.h"
#include "pc/heap.h"
#include "tests/generator/gener_fixture.h"
#include "tests/support/screen_watch.h"

namespace {

using namespace genertest;
using mapsmith::NetParams;

// The generator's seed after n draws from seed 0: seed := seed * 134775813 + 1.
uint32_t SeedAfter(uint64_t n) {
    uint32_t seed = 0;
    for (uint64_t i = 0; i < n; ++i) seed = seed * 134775813u + 1u;
    return seed;
}

// The weights of a new map computed from the generator's definition: draw
// k is (s + 2^31) / 2^32 for the k-th seed s read as signed, and every
// intermediate is a single. Start k takes them after k fills of a 64-neuron
// map.
std::vector<float> ExpectedWeights(const NetParams& p, uint32_t start = 0) {
    uint32_t seed = SeedAfter(uint64_t(start) * 4096);
    const float range = p.High - p.Low;
    const float centre = float((double(p.High) + double(p.Low)) / 2);
    std::vector<float> w;
    for (int k = 0; k < p.Size * p.Size; ++k) {
        seed = seed * 134775813u + 1u;
        double draw = (double(int32_t(seed)) + 2147483648.0) / 4294967296.0;
        float v = float(draw - 0.5);
        v = float(double(v) * double(range));
        v = float(double(v) + double(centre));
        w.push_back(v);
    }
    return w;
}

class CreateMapTest : public GenerTest {
protected:
    // Creates the map name in the directory; what Mapsmith would show is
    // added to shown.
    bool Create(const NetParams& p, const std::string& name, uint64_t& written) {
        net::Assign(net.fNet, Path(name));
        return mapsmith::CreateMap(net, p, name, written, shown);
    }
    // The messages of shown, in order.
    std::vector<std::string> ShownMessages() const {
        std::vector<std::string> out;
        for (const net::Error& e : shown) out.push_back(e.Message);
        return out;
    }
    void SetUp() override {
        GenerTest::SetUp();
        screen = testsupport::ScreenWatch();  // from here on: the screen was started
    }
    void TearDown() override {
        EXPECT_EQ(screen.Drawn(), "");
        EXPECT_EQ(MessagesShown(), 0) << "a key was asked for";
        GenerTest::TearDown();
    }

    std::vector<net::Error> shown;
    testsupport::ScreenWatch screen;
};

TEST_F(CreateMapTest, WritesHeaderWeightsAndZeroCount) {
    NetParams p{3, 2, 0.5f, -0.25f, 0.75f};
    net.Count = 5;
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "m.map", written));
    Bytes b = ReadBytes(Path("m.map"));
    ASSERT_EQ(b.size(), 16u + 4 * 9 + 4);
    EXPECT_EQ(SingleAt(b, 0), 3.0f);
    EXPECT_EQ(SingleAt(b, 4), 2.0f);
    EXPECT_EQ(SingleAt(b, 8), 0.5f);
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 16), (Bytes{0x17, 0xB7, 0xD1, 0x38}));
    std::vector<float> w = ExpectedWeights(p);
    for (size_t k = 0; k < w.size(); ++k) EXPECT_EQ(SingleAt(b, 16 + 4 * k), w[k]) << "weight " << k + 1;
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(shown.empty());
    // The core is as it was found: no network, the old Count.
    EXPECT_EQ(net.X, nullptr);
    EXPECT_EQ(net.Count, 5);
    EXPECT_EQ(net.HeaderSize, 0);
    EXPECT_EQ(net.RealSize, 0);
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
    const NetParams ranges[] = {{64, 10, 0.1f, -0.01f, 0.01f},
                                {64, 1, 1.0f, -1.0f, 1.0f},
                                {64, 1, 1.0f, 0.5f, 0.5000001f},
                                {64, 1, 1.0f, -1.0f, -0.99f}};
    int n = 0;
    for (const auto& p : ranges) {
        net.RandSeed = 0;
        uint64_t written = 0;
        const std::string name = std::string("r").append(std::to_string(n++)).append(".map");
        ASSERT_TRUE(Create(p, name, written));
        Bytes b = ReadBytes(Path(name));
        ASSERT_EQ(b.size(), 16404u);
        for (size_t k = 0; k < 4096; ++k) {
            float v = SingleAt(b, 16 + 4 * k);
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
    for (double v : {2.0, 3.0, 0.5, 0.25, 0.125, -0.375, 0.5, -1.0}) six(v);
    old.insert(old.end(), {99, 0, 0, 0});
    WriteBytes(Path("old.map"), old);
    ASSERT_FALSE(net::BUILDNET(net, Path("old.map")));
    ASSERT_NE(net.X, nullptr);
    float* loaded = net.X;
    const net::MapPrefix prefix = net.Prefix;

    uint64_t written = 0;
    ASSERT_TRUE(Create({4, 5, 0.1f, -0.01f, 0.01f}, "new.map", written));
    EXPECT_EQ(ReadBytes(Path("new.map")).size(), 16u + 64 + 4);

    EXPECT_EQ(net.X, loaded);
    EXPECT_EQ(std::memcmp(&net.Prefix, &prefix, sizeof prefix), 0);
    EXPECT_EQ(net.Prefix.MapTag, 129);
    EXPECT_EQ(net.HeaderSize, 24);
    EXPECT_EQ(net.RealSize, 6);
    EXPECT_EQ(net.Size, 2);
    EXPECT_EQ(net.Time, 3);
    EXPECT_EQ(net.SynapsCount, 4);
    EXPECT_EQ(net.Characteristic, 0.5f);
    EXPECT_EQ(net.Step, 0.25f);
    EXPECT_EQ(net.Count, 99);
    EXPECT_EQ(net.X[1], -0.375f);
    // Saved again, the old network gives back its own file.
    net::Assign(net.fNet, Path("old.map"));
    EXPECT_FALSE(net::SAVENET(net, net.fNet));
    EXPECT_EQ(ReadBytes(Path("old.map")), old);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CreateMapTest, ShortMemoryGivesBothMessagesAndWritesNothing) {
    pc::heap::SetBudget(pc::heap::Used() + 2000);  // a map of 64 does not fit
    net.Count = 3;
    uint64_t written = 0;
    EXPECT_FALSE(Create({64, 10, 0.1f, -0.01f, 0.01f}, "big.map", written));
    EXPECT_EQ(ShownMessages(),
              (std::vector<std::string>{"   Out of memory!   ", "Not enough memory to create \"big.map\"."}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].What, "no memory for a block of 4096 reals");
    EXPECT_EQ(shown[1].What, "no memory for the map");
    EXPECT_EQ(shown[1].Path, Path("big.map"));
    EXPECT_FALSE(net.Locked);
    EXPECT_FALSE(Exists(Path("big.map")));
    EXPECT_EQ(net.X, nullptr);
    EXPECT_EQ(net.Count, 3);
}

TEST_F(CreateMapTest, AFailedSaveIsReportedByItsOwnMessageOnly) {
    uint64_t written = 0;
    EXPECT_FALSE(Create({2, 1, 0.1f, -0.01f, 0.01f}, "no/such/dir/m.map", written));
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{" Can't save the map: can't create a file beside it. "});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Path, Path("no/such/dir/m.map"));
    EXPECT_EQ(shown[0].Errno, ENOENT);
    EXPECT_FALSE(net.Locked);
    EXPECT_EQ(net.X, nullptr);
    EXPECT_FALSE(Exists(Path("no")));
}

// Each test first creates a good map and passes ReadBack the parameters and the written value of
// that creation, then varies only the file.
class ReadBackTest : public CreateMapTest {};

TEST_F(ReadBackTest, AcceptsTheMapWrittenAndReleasesIt) {
    const NetParams p{5, 4, 0.3f, -0.5f, 0.25f};
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "a.map", written));
    net::Error e;
    EXPECT_TRUE(mapsmith::ReadBack(net, Path("a.map"), p, written, e));
    EXPECT_FALSE(e) << e.Text();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(net.Locked);
    EXPECT_EQ(net.X, nullptr);  // the check keeps no network
}

TEST_F(ReadBackTest, RefusesAnotherValidMap) {
    // What a failed save leaves: the old map, valid but not the new one.
    const NetParams p{2, 1, 0.1f, -0.01f, 0.01f};
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "a.map", written));
    Bytes other = ReadBytes(Path("a.map"));
    other[16] ^= 1;  // one weight differs
    WriteBytes(Path("a.map"), other);
    net::Error e;
    EXPECT_FALSE(mapsmith::ReadBack(net, Path("a.map"), p, written, e));
    EXPECT_EQ(e.Message, " Incorrect map. ");
    EXPECT_EQ(e.What, "the map read back is not the one written");
    EXPECT_EQ(e.Path, Path("a.map"));
    EXPECT_FALSE(net.Locked);
    EXPECT_EQ(net.X, nullptr);
}

TEST_F(ReadBackTest, RefusesAShortFile) {
    const NetParams p{2, 1, 0.1f, -0.01f, 0.01f};
    uint64_t written = 0;
    ASSERT_TRUE(Create(p, "a.map", written));
    Bytes b = ReadBytes(Path("a.map"));
    b.resize(20);
    WriteBytes(Path("short.map"), b);
    net::Error e;
    EXPECT_FALSE(mapsmith::ReadBack(net, Path("short.map"), p, written, e));
    EXPECT_EQ(e.Message, " Incorrect map. ");
    EXPECT_EQ(e.What, "the file ends before the last of its 4 weights");
    EXPECT_EQ(e.Path, Path("short.map"));
    EXPECT_TRUE(net.Locked);  // the reader's own refusal
    EXPECT_EQ(net.X, nullptr);
}

// --- starts and maps made in one call, as mkmap makes them --------------------

using StartsTest = CreateMapTest;

TEST_F(StartsTest, SkipStartsMovesTheGeneratorByFillsOfTheLargestMap) {
    for (uint32_t k : {0u, 1u, 3u}) {
        SCOPED_TRACE(k);
        fresh_.Renew();
        net.SynapsCount = 9;
        EXPECT_TRUE(mapsmith::SkipStarts(net, k));
        EXPECT_EQ(net.RandSeed, SeedAfter(uint64_t(k) * 4096));
        EXPECT_EQ(net.SynapsCount, 9) << "the net's size is put back";
        EXPECT_EQ(net.Count, 0) << "the fills count for nothing";
        EXPECT_FALSE(net.Locked);
        EXPECT_EQ(pc::heap::Blocks(), 0u);
    }
}

TEST_F(StartsTest, SkipStartsWithoutMemoryForTheFillsLeavesTheGeneratorLocked) {
    pc::heap::SetBudget(pc::heap::Used() + 4096 * 4 - 1);
    net.SynapsCount = 4;
    EXPECT_FALSE(mapsmith::SkipStarts(net, 2));
    EXPECT_TRUE(net.Locked);
    EXPECT_EQ(net.RandSeed, 0u);
    EXPECT_EQ(net.SynapsCount, 4);
    EXPECT_EQ(pc::heap::Blocks(), 0u);
}

TEST_F(StartsTest, MakeMapWritesStartKOfTheGeneratorAndLeavesTheCallersNetAlone) {
    const NetParams p{6, 3, 0.5f, -1.0f, 1.0f};
    net.RandSeed = 77;
    const std::pair<uint32_t, const char*> starts[] = {{0, "start0.map"}, {2, "start2.map"}};
    for (const auto& [k, name] : starts) {
        SCOPED_TRACE(k);
        const std::string path = Path(name);
        const net::Error e = mapsmith::MakeMap(p, k, path);
        EXPECT_FALSE(e) << e.Text();
        const Bytes b = ReadBytes(path);
        ASSERT_EQ(b.size(), 16u + 4 * 36 + 4);
        EXPECT_EQ(SingleAt(b, 0), 6.0f);
        EXPECT_EQ(SingleAt(b, 4), 3.0f);
        EXPECT_EQ(SingleAt(b, 8), 0.5f);
        EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 16), (Bytes{0x17, 0xB7, 0xD1, 0x38}));  // the step 0.0001
        const std::vector<float> w = ExpectedWeights(p, k);
        for (size_t i = 0; i < w.size(); ++i) ASSERT_EQ(SingleAt(b, 16 + 4 * i), w[i]) << "weight " << i + 1;
        EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 0, 0, 0}));
    }
    // The map was made in a net of MakeMap's own.
    EXPECT_EQ(net.RandSeed, 77u);
    EXPECT_EQ(net.X, nullptr);
    EXPECT_EQ(net.fNet.Name, "");
    EXPECT_EQ(pc::heap::Blocks(), 0u);
}

TEST_F(StartsTest, MakeMapGivesTheLastMessageAndLeavesNoFile) {
    struct Case {
        const char* what;
        NetParams p;
        uint32_t start;
        size_t budget;        // bytes above those in use (Unlimited: none)
        const char* name;     // the map's path in the directory
        std::string message;  // "" : the path's "Not enough memory" message
        std::string why;      // the error's What
    } cases[] = {
        {"no directory",
         {2, 1, 0.1f, -0.01f, 0.01f},
         0,
         pc::heap::Unlimited,
         "no/such/dir/x.map",
         " Can't save the map: can't create a file beside it. ",
         std::string("cannot create a file beside it: ") + std::strerror(ENOENT)},
        {"no memory for the fills of the start",
         {2, 1, 0.1f, -0.01f, 0.01f},
         1,
         1000,
         "start.map",
         "   Out of memory!   ",
         "no memory to draw the start"},
        {"no memory for the map", {64, 10, 0.1f, -0.01f, 0.01f}, 0, 1000, "big.map", "", "no memory for the map"},
        // The map is made and written; the read-back check does not fit.
        {"no memory to read it back",
         {8, 10, 0.1f, -0.01f, 0.01f},
         0,
         300,
         "back.map",
         "   Out of memory!   ",
         "no memory for a block of 8 reals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path(c.name);
        pc::heap::SetBudget(c.budget == pc::heap::Unlimited ? c.budget : pc::heap::Used() + c.budget);
        const net::Error e = mapsmith::MakeMap(c.p, c.start, path);
        pc::heap::SetBudget(pc::heap::Unlimited);
        std::string message = c.message;
        if (message.empty()) message.append("Not enough memory to create \"").append(path).append("\".");
        EXPECT_EQ(e.Message, message);
        EXPECT_EQ(e.What, c.why);
        EXPECT_EQ(e.Path, path);
        EXPECT_FALSE(Exists(path));
        EXPECT_EQ(pc::heap::Blocks(), 0u);
    }
    EXPECT_EQ(testsupport::Names(dir), std::vector<std::string>{});
}

}  // namespace
