// Saving a map where others may look: through the links that lead to it,
// past links planted at the names of its new file, and without dropping
// the bytes of a file longer than the map read from it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "net/net.h"
#include "pc/new_file.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;

std::string LinkText(const std::string& path) {
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, size_t(n));
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A single-encoded map of n neurons with weights k/64 and Count 7.
MapBytes SmallMap(int n) {
    MapBytes m = SingleHeader(float(n), 2, 0.5f, 0.001f);
    for (int k = 0; k < n * n; ++k) m.Single(float(k + 1) / 64.0f);
    m.Long(7);
    return m;
}

using MapReplace = NetTest;

TEST_F(MapReplace, AMapThatIsALinkIsReplacedAtItsTargetAndTheLinkStays) {
    std::filesystem::create_directory(dir_ / "real");
    std::filesystem::create_directory(dir_ / "links");
    struct Case {
        const char* what;
        std::string link, text;  // the link the map is loaded through, and what it says
    } cases[] = {
        {"relative, in another directory", dir_ / "links/rel.map", "../real/r.map"},
        {"absolute", dir_ / "links/abs.map", dir_ / "real/r.map"},
        {"a chain of two", dir_ / "links/chain.map", "rel.map"},
    };
    for (const auto& c : cases) ASSERT_EQ(symlink(c.text.c_str(), c.link.c_str()), 0) << c.what;
    for (const auto& c : cases) {
        const MapBytes m = SmallMap(2);
        WriteBytes(dir_ / "real/r.map", m.b);
        ASSERT_EQ(chmod((dir_ / "real/r.map").c_str(), 0604), 0);
        ASSERT_EQ(FailureOf(net::BUILDNET(net, c.link)), "") << c.what;
        ASSERT_NE(net.X, nullptr) << c.what;
        net.X[0] = -0.5;
        const net::Error e = net::SAVENET(net, net.fNet);
        EXPECT_EQ(FailureOf(e), "") << c.what;
        EXPECT_TRUE(IsLink(c.link)) << c.what;
        EXPECT_EQ(LinkText(c.link), c.text) << c.what;
        Bytes saved = ReadBytes(dir_ / "real/r.map");
        ASSERT_EQ(saved.size(), m.b.size()) << c.what;
        EXPECT_EQ(saved[16 + 3], 0xBF) << c.what << ": the new weight is at the target";
        EXPECT_EQ(ModeOf(dir_ / "real/r.map"), 0604u) << c.what;
        EXPECT_EQ(Names(dir_ / "real"), std::vector<std::string>{"r.map"}) << c.what;
        EXPECT_EQ(Names(dir_ / "links"), (std::vector<std::string>{"abs.map", "chain.map", "rel.map"})) << c.what;
    }
}

TEST_F(MapReplace, LinksPlantedAtTheNamesOfTheNewFileAreLeftAlone) {
    const MapBytes m = SmallMap(3);
    const std::string map = dir_ / "p.map";
    WriteBytes(map, m.b);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, map)), "");
    ASSERT_NE(net.X, nullptr);
    // The name older saves used, and every name but the last that a new
    // file beside the map may take.
    std::vector<std::string> planted = {dir_ / ".p.map.new"};
    for (int k = 0; k + 1 < pc::dos::TempNames; ++k)
        planted.push_back(pc::dos::TempName(dir_.path() + "/", "p.map", k));
    for (size_t i = 0; i < planted.size(); ++i) {
        const std::string victim = dir_ / ("victim" + std::to_string(i));
        WriteBytes(victim, {uint8_t(i)});
        ASSERT_EQ(symlink(victim.c_str(), planted[i].c_str()), 0);
    }
    auto victimsUntouched = [&] {
        for (size_t i = 0; i < planted.size(); ++i) {
            EXPECT_TRUE(IsLink(planted[i])) << planted[i];
            EXPECT_EQ(ReadBytes(dir_ / ("victim" + std::to_string(i))), Bytes{uint8_t(i)}) << planted[i];
        }
    };
    net.X[0] = 0.75;
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    const Bytes saved = ReadBytes(map);
    EXPECT_NE(saved, m.b);
    EXPECT_EQ(saved.size(), m.b.size());
    victimsUntouched();

    // With the last name taken too, the save fails and changes nothing.
    const std::string last = pc::dos::TempName(dir_.path() + "/", "p.map", pc::dos::TempNames - 1);
    ASSERT_EQ(symlink((dir_ / "victim0").c_str(), last.c_str()), 0);
    net.X[0] = -0.75;
    const net::Error e = net::SAVENET(net, net.fNet);
    EXPECT_EQ(e.Message, " Can't save the map: can't create a file beside it. ");
    EXPECT_EQ(e.Errno, EEXIST);
    EXPECT_EQ(e.Path, map);
    EXPECT_EQ(ReadBytes(map), saved);
    victimsUntouched();
}

struct LongCase {
    const char* name;
    Bytes file;
    Bytes saved;   // the map as loaded, written back
    int16_t size;  // Size as loaded
    bool isLong;   // more bytes than the map
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

Bytes Plus(const MapBytes& m, size_t extra) {
    Bytes b = m.b;
    for (size_t i = 0; i < extra; ++i) b.push_back(uint8_t(i * 13 + 5));
    return b;
}

std::vector<LongCase> LongCases() {
    // A 64-neuron map whose header says Size 5: the first 25 weights are
    // read, the 26th is read as Count.
    MapBytes cut = SingleHeader(5, 2, 0.5f, 0.001f);
    for (int k = 0; k < 4096; ++k) cut.Single(float(k % 50) / 64.0f);
    cut.Long(3);
    MapBytes six = SixHeader(2, 1, 0.5, 0.25);
    for (double v : {0.5, -0.25, 0.125, 1.0}) six.Six(v);
    six.Long(11);
    MapBytes noCount = SingleHeader(2, 1, 0.5f, 0.25f);
    for (float v : {0.5f, -0.25f, 0.125f, 1.0f}) noCount.Single(v);
    MapBytes countZero = noCount;
    countZero.Long(0);
    const Bytes small = SmallMap(2).b;
    return {
        {"HeaderOfASmallerMap", cut.b, Bytes(cut.b.begin(), cut.b.begin() + 16 + 25 * 4 + 4), 5, true},
        {"OneTrailingByte", Plus(SmallMap(2), 1), small, 2, true},
        {"AMegabyteAfterTheMap", Plus(SmallMap(2), 1 << 20), small, 2, true},
        {"SixByteMapWithTrailingBytes", Plus(six, 100), six.b, 2, true},
        {"ExactlyTheMap", small, small, 2, false},
        {"AMapWithoutItsCount", noCount.b, countZero.b, 2, false},
    };
}

class MapLongFile : public NetTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(MapLongFile, TheFirstSaveKeepsTheOldFileWhole) {
    const LongCase& c = GetParam();
    const std::string map = dir_ / "long.map", kept = dir_ / "long.map~";
    WriteBytes(map, c.file);
    ASSERT_EQ(chmod(map.c_str(), 0640), 0);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, map)), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(net.Size, c.size);
    EXPECT_EQ(net.LongMapFile, c.isLong ? map : "");
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    const Bytes saved = ReadBytes(map);
    EXPECT_EQ(saved, c.saved) << "the map as loaded";
    if (!c.isLong) {
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"long.map"}) << "nothing to keep";
        return;
    }
    EXPECT_EQ(ReadBytes(kept), c.file) << "the old file, byte for byte";
    EXPECT_EQ(ModeOf(kept), 0640u);
    EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"long.map", "long.map~"}));
    // Later saves replace only the map.
    net.X[0] = -net.X[0] + 0.5;
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    EXPECT_NE(ReadBytes(map), saved);
    EXPECT_EQ(ReadBytes(kept), c.file);
}

INSTANTIATE_TEST_SUITE_P(Files, MapLongFile, ::testing::ValuesIn(LongCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapReplace, ALongFileIsNeverCutWhenItsCopyCannotBeKept) {
    const Bytes file = Plus(SmallMap(2), 50);
    const std::string map = dir_ / "long.map";
    WriteBytes(map, file);
    std::filesystem::create_directory(dir_ / "long.map~");  // the copy cannot take this name
    ASSERT_EQ(FailureOf(net::BUILDNET(net, map)), "");
    ASSERT_NE(net.X, nullptr);
    const net::Error e = net::SAVENET(net, net.fNet);
    EXPECT_EQ(e.Message, " Can't save the map: can't keep a copy of the old file. ");
    EXPECT_EQ(e.What.rfind("cannot keep the old file as " + map + "~", 0), 0u) << e.What;
    EXPECT_EQ(e.Path, map);
    EXPECT_EQ(ReadBytes(map), file);
    EXPECT_EQ(net.LongMapFile, map) << "the copy is still to be kept";
    // Once the name is free, the next save keeps the copy first.
    std::filesystem::remove(dir_ / "long.map~");
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    EXPECT_EQ(ReadBytes(dir_ / "long.map~"), file);
    EXPECT_EQ(ReadBytes(map).size(), 36u);
}

TEST_F(MapReplace, OnlyTheLongFileItselfIsKept) {
    // A map saved under another name, or loaded again from a file of the
    // right length, keeps no copy.
    const std::string map = dir_ / "long.map";
    WriteBytes(map, Plus(SmallMap(2), 8));
    ASSERT_EQ(FailureOf(net::BUILDNET(net, map)), "");
    ASSERT_NE(net.X, nullptr);
    net::Assign(net.fNet, dir_ / "other.map");
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "other.map")), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"long.map", "other.map"}));
}

}  // namespace
