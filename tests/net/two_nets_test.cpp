// Teacher's net and Mapsmith's net in one process: both read the same maps
// to the same values and write them back byte for byte, and a single map
// and a 6-byte map made side by side are the bytes Mapsmith and Teacher
// write, each net keeping its own state (its generator, Count, blocks).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generator/creation.h"
#include "net/net.h"
#include "net/real6.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;
using net::RealType;

const std::string Examples = EXAMPLES_DIR;

// Mapsmith's answers for examples/breast-cancer/breast-cancer.map (its
// mapsmith.keys).
const mapsmith::NetParams BreastCancer{33, 2, 1.0f, -0.01f, 0.01f};

float SingleAt(const Bytes& b, size_t offset) {
    float f;
    std::memcpy(&f, b.data() + offset, 4);
    return f;
}

// The single map m (header, weights, Count) in the 6-byte encoding, each
// value by value.
Bytes SixByteForm(const Bytes& m) {
    MapBytes six;
    const size_t n = (m.size() - 20) / 4;
    for (size_t k = 0; k < 4 + n; ++k) six.Six(double(SingleAt(m, 4 * k)));
    six.Raw(Bytes(m.end() - 4, m.end()));
    return six.b;
}

class TwoNets : public ::testing::Test {
protected:
    void TearDown() override {
        teacher_.End();
        smith_.End();
        watch_.Check();
    }

    CoreWatch watch_;
    testsupport::FreshNet<RealType> teacher_;
    testsupport::FreshNet<net::Single> smith_;
    net::Net6& teacher = *teacher_;
    net::Net4& smith = *smith_;
    TempDir dir_;
};

TEST_F(TwoNets, BothReadTheSameMapToTheSameValuesAndWriteItBackAsItWas) {
    const Bytes irisMap = ReadBytes(Examples + "/iris/iris.map");
    ASSERT_EQ(irisMap.size(), 16u + 4 * 49 + 4);
    const struct {
        const char* what;
        Bytes map;
        int16_t size, headerSize;
    } maps[] = {
        {"iris.map (Mapsmith's)", irisMap, 7, 16},
        {"breast-cancer.map (Mapsmith's)", ReadBytes(Examples + "/breast-cancer/breast-cancer.map"), 33, 16},
        {"separable.map", ReadBytes(Examples + "/separable.map"), 5, 16},
        {"iris.map in the 6-byte encoding", SixByteForm(irisMap), 7, 24},
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.what);
        teacher_.Renew();
        smith_.Renew();
        WriteBytes(dir_ / "teacher.map", m.map);
        WriteBytes(dir_ / "smith.map", m.map);
        ASSERT_EQ(FailureOf(net::BUILDNET(teacher, dir_ / "teacher.map")), "");
        ASSERT_EQ(FailureOf(net::BUILDNET(smith, dir_ / "smith.map")), "");
        ASSERT_NE(teacher.X, nullptr);
        ASSERT_NE(smith.X, nullptr);
        for (auto* sizes : {&teacher.Size, &smith.Size}) EXPECT_EQ(*sizes, m.size);
        EXPECT_EQ(teacher.Time, smith.Time);
        EXPECT_EQ(teacher.Count, smith.Count);
        EXPECT_EQ(teacher.HeaderSize, m.headerSize);
        EXPECT_EQ(smith.HeaderSize, m.headerSize);
        EXPECT_EQ(std::memcmp(&teacher.Prefix, &smith.Prefix, sizeof teacher.Prefix), 0);
        EXPECT_EQ(teacher.Characteristic.value(), double(smith.Characteristic));
        EXPECT_EQ(teacher.Step.value(), double(smith.Step));
        // The weights are singles: both reals hold them exactly.
        for (int k = 0; k < m.size * m.size; ++k) {
            ASSERT_EQ(teacher.X[k].value(), double(smith.X[k])) << "weight " << k;
            if (m.headerSize == 16) {
                ASSERT_EQ(smith.X[k], SingleAt(m.map, 16 + 4 * size_t(k))) << "weight " << k;
            }
        }
        // Each net holds blocks of its own real.
        EXPECT_EQ(pc::heap::Blocks(), 2 * size_t(teacher.Time + 5));
        const size_t reals = size_t(teacher.Time + 4) * size_t(m.size) + size_t(m.size) * size_t(m.size);
        EXPECT_EQ(pc::heap::Used(), reals * (sizeof(RealType) + sizeof(float)));

        EXPECT_EQ(FailureOf(net::SAVENET(teacher, teacher.fNet)), "");
        EXPECT_EQ(FailureOf(net::SAVENET(smith, smith.fNet)), "");
        EXPECT_EQ(ReadBytes(dir_ / "teacher.map"), m.map);
        EXPECT_EQ(ReadBytes(dir_ / "smith.map"), m.map);
    }
}

TEST_F(TwoNets, ASingleMapAndASixByteMapMadeSideBySide) {
    // Teacher's net holds a 6-byte map (Mapsmith's iris map, by value).
    const Bytes sixMap = SixByteForm(ReadBytes(Examples + "/iris/iris.map"));
    WriteBytes(dir_ / "iris6.map", sixMap);
    ASSERT_EQ(FailureOf(net::BUILDNET(teacher, dir_ / "iris6.map")), "");
    ASSERT_NE(teacher.X, nullptr);
    const std::vector<RealType> loaded(teacher.X, teacher.X + 49);

    // Mapsmith's net makes a map while Teacher's holds its own.
    net::Assign(smith.fNet, dir_ / "made.map");
    uint64_t written = 0;
    std::vector<net::Error> shown;
    ASSERT_TRUE(mapsmith::CreateMap(smith, BreastCancer, "made.map", written, shown));
    EXPECT_TRUE(shown.empty());

    // Teacher's net moves its weights by its own generator, from seed 0
    // whatever the other net drew: X := X * 1 + R * 0.001.
    net::SynapsMap r = nullptr;
    ASSERT_EQ(FailureOf(net::NewMap(teacher, r)), "");
    net::RNDM(teacher, r);
    net::LCM(teacher, teacher.X, RealType(1), teacher.X, RealType(0.001), r);
    net::DisposeMap(teacher, r);
    EXPECT_EQ(FailureOf(net::SAVENET(teacher, teacher.fNet)), "");

    // Mapsmith's map: the file Mapsmith wrote for the same answers
    // (examples/breast-cancer), and what MakeMap writes.
    const Bytes expectedSingle = ReadBytes(Examples + "/breast-cancer/breast-cancer.map");
    EXPECT_EQ(ReadBytes(dir_ / "made.map"), expectedSingle);
    ASSERT_EQ(FailureOf(mapsmith::MakeMap(BreastCancer, 0, dir_ / "mkmap.map")), "");
    EXPECT_EQ(ReadBytes(dir_ / "mkmap.map"), expectedSingle);

    // Teacher's map: the header as read, each weight x + (draw - 0.5) *
    // 0.001 in 6-byte reals (a product, then the sum), Count 2.
    MapBytes expectedSix;
    expectedSix.Raw(Bytes(sixMap.begin(), sixMap.begin() + 24));
    uint32_t seed = 0;
    for (int k = 0; k < 49; ++k) {
        seed = seed * 134775813u + 1u;
        const RealType draw = RealType(double(seed) / 4294967296.0) - RealType(0.5);
        const RealType w = loaded[size_t(k)] * RealType(1) + draw * RealType(0.001);
        uint8_t bytes[6];
        real6::ToBytes(w, bytes);
        expectedSix.Raw(Bytes(bytes, bytes + 6));
    }
    expectedSix.Long(2);
    EXPECT_EQ(ReadBytes(dir_ / "iris6.map"), expectedSix.b);

    // Neither net touched the other: Mapsmith's is as it was before the
    // creation, Teacher's still holds its network.
    EXPECT_EQ(smith.X, nullptr);
    EXPECT_EQ(smith.Count, 0);
    EXPECT_EQ(smith.HeaderSize, 0);
    EXPECT_EQ(teacher.Size, 7);
    EXPECT_EQ(teacher.HeaderSize, 24);
    EXPECT_EQ(teacher.Count, 2);
    EXPECT_EQ(teacher.RandSeed, seed);

    // The map Mapsmith's net made is one Teacher's reads and writes back
    // unchanged.
    ASSERT_EQ(FailureOf(net::BUILDNET(teacher, dir_ / "mkmap.map")), "");
    EXPECT_EQ(FailureOf(net::SAVENET(teacher, teacher.fNet)), "");
    EXPECT_EQ(ReadBytes(dir_ / "mkmap.map"), expectedSingle);
}

}  // namespace
