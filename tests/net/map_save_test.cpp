// Writing a map back: both encodings byte for byte, the single bit rules at
// their edges, and a failed save that leaves the old map as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"
#include "tests/support/tmpfs.h"

namespace {

using namespace nettest;

// Pseudo-random bytes, the same in every run.
struct Bits {
    // The start must not be 0, as the shifts and xors below would then give 0 for ever.
    uint32_t s = 2463534242u;
    // A 32-bit xorshift step, of which bits 11 to 18 are returned. Each call moves the state on,
    // so an added or removed call changes all the bytes that follow.
    uint8_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return uint8_t(s >> 11);
    }
};

using testsupport::Tmpfs;

using MapSave = NetTest;

// Loads a map and saves it with its weights untouched, expecting the same file. The bit patterns
// at the edges come first and random ones fill up the 6 * 6 = 36 weights.
TEST_F(MapSave, SingleMapComesBackByteForByte) {
    MapBytes m = SingleHeader(6, 3, 0.1f, 0.0001f);
    const Bytes special[] = {
        {0, 0, 0, 0},              // single zero: read as 2^-127, written back as zeros
        {0, 0, 0, 0x7F},           // the pattern of a 6-byte zero
        {0, 0, 0x80, 0x3F},        // 1.0
        {0x9A, 0x99, 0x99, 0xBE},  // -0.3
        {1, 0, 0, 0},              // a subnormal single
        {0xFF, 0xFF, 0x7F, 0xFE},  // exponent field 253 (the largest kept), negative
        {0, 0, 0x80, 0x7F},        // exponent field 255
    };
    for (const Bytes& s : special) m.Raw(s);
    Bits bits;
    for (int k = int(std::size(special)); k < 36; ++k) {
        Bytes s = {bits.Next(), bits.Next(), bits.Next(), bits.Next()};
        // The exponent field is the low 7 bits of the last byte and the top bit of the one before.
        // A last byte of 7F or FF with that top bit clear gives 254; flipping its lowest bit makes
        // the field 252 and keeps the sign.
        if (((s[3] & 0x7F) << 1 | s[2] >> 7) == 254) s[3] ^= 0x01;  // 254 other than 00 00 00 7F wraps to zero
        m.Raw(s);
    }
    m.Long(0x12345678);
    WriteBytes(dir_ / "s.map", m.b);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "s.map")), "");
    ASSERT_NE(net.X, nullptr);
    // Four zero bytes and zero are different weights here: the bytes are read as 2^-127, and only
    // 00 00 00 7F is read as 0.
    EXPECT_EQ(net.X[0].value(), 0x1p-127);
    EXPECT_EQ(net.X[1].value(), 0.0);
    net.Step = net.Step * 8;  // training moves the step; the header keeps the value read
    const net::Error e = net::SAVENET(net, net.fNet);
    EXPECT_EQ(FailureOf(e), "");
    EXPECT_EQ(ReadBytes(dir_ / "s.map"), m.b);
    // No file used during the save may be left beside the map.
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"s.map"});
}

// The three fixed weights are zero, the smallest exponent, and the largest magnitude with the sign
// set. Random ones make up the 7 * 7 = 49.
TEST_F(MapSave, SixByteMapComesBackByteForByte) {
    MapBytes m = SixHeader(7, 10, 0.5, 0.01);
    m.Raw({0, 0, 0, 0, 0, 0});
    m.Raw({1, 0, 0, 0, 0, 0});
    m.Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Bits bits;
    for (int k = 3; k < 49; ++k) {
        Bytes r(6);
        for (auto& b : r) b = bits.Next();
        // An exponent byte of 0 means zero whatever the other five bytes hold, so those bytes
        // could not come back from a save.
        if (r[0] == 0) r[0] = 0x80;
        m.Raw(r);
    }
    m.Long(-2);
    WriteBytes(dir_ / "r.map", m.b);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "r.map")), "");
    ASSERT_NE(net.X, nullptr);
    // The header says 0.01, and the file must still say so after the save.
    net.Step = 1;
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    EXPECT_EQ(ReadBytes(dir_ / "r.map"), m.b);
    // Count goes back as it stands now.
    net::AddCount(net, 3);
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    Bytes b = ReadBytes(dir_ / "r.map");
    ASSERT_EQ(b.size(), m.b.size());
    // Count was -2 and 3 was added, which leaves 1, lowest byte first.
    EXPECT_EQ((Bytes{b.end() - 4, b.end()}), (Bytes{1, 0, 0, 0}));
}

TEST_F(MapSave, ZeroWeightGoesIntoASingleFileAs00_00_00_7F) {
    MapBytes m = SingleHeader(2, 1, 1, 1);
    for (int k = 0; k < 4; ++k) m.Single(0.75f);
    WriteBytes(dir_ / "z.map", m.b);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "z.map")), "");
    ASSERT_NE(net.X, nullptr);
    net.X[2] = 0;
    // 0.75 * 1e-30 still fits a 6-byte real, but the second product, 7.5e-61, is far below the
    // smallest, about 2.9e-39.
    net.X[3] = net.X[3] * 1e-30 * 1e-30;  // flushed to zero by the arithmetic
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    Bytes b = ReadBytes(dir_ / "z.map");
    ASSERT_EQ(b.size(), 16u + 16 + 4);  // Count was missing: written as 0
    // Weights 2 and 3 begin at 16 + 2 * 4 = 24.
    EXPECT_EQ((Bytes{b.begin() + 24, b.begin() + 32}), (Bytes{0, 0, 0, 0x7F, 0, 0, 0, 0x7F}));
    EXPECT_EQ((Bytes{b.end() - 4, b.end()}), (Bytes{0, 0, 0, 0}));
    // Reading the file again shows that the pattern stands for 0; four zero bytes would have come
    // back as 2^-127.
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "z.map")), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(net.X[0].value(), 0.75);
    EXPECT_EQ(net.X[2].value(), 0.0);
    EXPECT_EQ(net.X[3].value(), 0.0);
}

TEST_F(MapSave, ReplacedFileKeepsItsPermissionBits) {
    MapBytes m = SixHeader(2, 2, 1, 1);
    for (int k = 0; k < 4; ++k) m.Six(0.5);
    WriteBytes(dir_ / "p.map", m.b);
    ASSERT_EQ(chmod((dir_ / "p.map").c_str(), 0640), 0);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "p.map")), "");
    ASSERT_NE(net.X, nullptr);
    net.X[0] = -0.5;
    EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
    struct stat st;
    ASSERT_EQ(stat((dir_ / "p.map").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The last byte of the first weight holds the sign in its top bit. It is 00 for 0.5 and 80 for
    // -0.5, so the new weight did reach the file.
    EXPECT_EQ(ReadBytes(dir_ / "p.map")[24 + 5], 0x80);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"p.map"});
}

// Assign only names the file. The refused save must not create it, though the Error still carries
// its path.
TEST_F(MapSave, NothingLoadedNothingWritten) {
    net::Assign(net.fNet, dir_ / "none.map");
    const net::Error e = net::SAVENET(net, net.fNet);
    EXPECT_EQ(e.Message, " Can't save the map: no network is loaded. ");
    EXPECT_EQ(e.What, "no network is loaded");
    EXPECT_EQ(e.Path, dir_ / "none.map");
    EXPECT_TRUE(Names(dir_.path()).empty());
}

TEST_F(MapSave, ReadOnlyDiskLeavesTheOldMap) {
    Tmpfs fs(dir_ / "ro", "size=256k");
    if (!fs.Mounted()) GTEST_SKIP() << fs.Why();
    MapBytes m = SingleHeader(4, 2, 1, 1);
    for (int k = 0; k < 16; ++k) m.Single(0.125f * k);
    m.Long(9);
    std::string path = dir_ / "ro/net.map";
    WriteBytes(path, m.b);
    ASSERT_EQ(FailureOf(net::BUILDNET(net, path)), "");
    ASSERT_NE(net.X, nullptr);
    // The map has to be written and loaded while the disk still takes writes, so the remount comes
    // after both.
    if (!fs.RemountReadOnly()) GTEST_SKIP() << "cannot remount the tmpfs read-only";
    // Weight 0 goes from 0 to 1 and Count from 9 to 14, so any write to the old map would show in
    // the comparison of bytes.
    net.X[0] = 1;
    net::AddCount(net, 5);
    const net::Error e = net::SAVENET(net, net.fNet);
    EXPECT_EQ(e.Message, " Can't save the map: the disk is read-only. ");
    EXPECT_EQ(e.Errno, EROFS);
    EXPECT_EQ(e.What, std::string("cannot create a file beside it: ") + std::strerror(EROFS));
    EXPECT_EQ(e.Path, path);
    EXPECT_EQ(ReadBytes(path), m.b);
    EXPECT_EQ(Names(dir_ / "ro"), std::vector<std::string>{"net.map"});
}

TEST_F(MapSave, FullDiskLeavesTheOldMap) {
    Tmpfs fs(dir_ / "full", "size=64k");
    if (!fs.Mounted()) GTEST_SKIP() << fs.Why();
    MapBytes m = SixHeader(50, 3, 1, 1);
    for (int k = 0; k < 2500; ++k) m.Six(k / 4096.0);
    m.Long(1);
    std::string path = dir_ / "full/net.map";
    WriteBytes(path, m.b);  // 15028 bytes
    ASSERT_EQ(FailureOf(net::BUILDNET(net, path)), "");
    ASSERT_NE(net.X, nullptr);
    // The disk is filled only after the map is on it, which leaves no room for a second copy of
    // 15028 bytes beside the first.
    ASSERT_TRUE(fs.Fill("filler"));
    net.X[7] = -1;
    const net::Error e = net::SAVENET(net, net.fNet);
    EXPECT_EQ(e.Message, " Can't save the map: disk full. ");
    EXPECT_EQ(e.Errno, ENOSPC);
    EXPECT_EQ(e.Path, path);
    EXPECT_EQ(ReadBytes(path), m.b);
    auto names = Names(dir_ / "full");
    std::sort(names.begin(), names.end());
    // Only the filler and the old map remain: what the failed save had begun to write is removed.
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "net.map"}));
}

}  // namespace
