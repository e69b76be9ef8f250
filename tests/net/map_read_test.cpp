// Reading a map: recognition of the encoding, the checks of the header and
// of the synapses, and the state each refusal leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;

// Writes map files byte by byte, loads them through BUILDNET and checks the core's state, the
// messages and the heap. The reader first recognises the encoding and reads the header; a refusal
// there leaves the loaded network alone. After that the old network is dropped, so a bad value or
// a short run of synapses leaves none. Either refusal sets Locked, and a locked reader ignores
// further calls, so tests that load after a refusal reset the state first.
class MapRead : public NetTest {
protected:
    // A good 6-byte map of Size 3 and Time 2 loaded first, so that a refusal
    // can be seen to keep or drop it.
    void LoadGood() {
        // These values are what the refusal tests look for afterwards: Size 3, Count 77, and the
        // 24-byte header and 6-byte reals of this encoding. Changing them here means changing
        // those checks.
        MapBytes m = SixHeader(3, 2, 0.25, 0.5);
        for (int k = 0; k < 9; ++k) m.Six(k * 0.125 - 0.5);
        m.Long(77);
        WriteBytes(dir_ / "good.map", m.b);
        net::BUILDNET(dir_ / "good.map");
        ASSERT_NE(net::state.X, nullptr);
        ASSERT_FALSE(net::state.Locked);
    }
};

TEST_F(MapRead, SingleMapLoads) {
    // The header is four singles, 16 bytes. 2.0f is stored as 00 00 00 40, so the file's first
    // word is 0, and that is the MapTag expected below.
    MapBytes m = SingleHeader(2, 3, 0.1f, 0.0001f);
    const float w[] = {0.5f, -0.25f, 1.0f, -0.0078125f};
    for (float f : w) m.Single(f);
    m.Long(-5);
    WriteBytes(dir_ / "a.map", m.b);
    net::BUILDNET(dir_ / "a.map");
    ASSERT_NE(net::state.X, nullptr);
    EXPECT_FALSE(net::state.Locked);
    EXPECT_EQ(MessagesShown(), 0);
    EXPECT_EQ(net::state.Size, 2);
    EXPECT_EQ(net::state.Time, 3);
    EXPECT_EQ(net::state.SynapsCount, 4);
    // Compared with the widened single and not with 0.1: 0.1f has already been rounded, and
    // widening it to a double does not bring the lost digits back.
    EXPECT_EQ(net::state.Characteristic.value(), double(0.1f));
    EXPECT_EQ(net::state.Step.value(), double(0.0001f));
    EXPECT_EQ(net::state.Count, -5);
    EXPECT_EQ(net::state.Prefix.MapTag, 0);
    EXPECT_EQ(net::state.HeaderSize, 16);
    EXPECT_EQ(net::state.RealSize, 4);
    EXPECT_EQ(std::memcmp(net::state.Prefix.MapHeader, m.b.data(), 16), 0);
    EXPECT_EQ(net::state.NetName, dir_ / "a.map");
    EXPECT_EQ(net::state.fNet.Name, dir_ / "a.map");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(net::state.X[k].value(), double(w[k])) << k;
    // Every vector of the passes is there, the input and error cleared.
    for (int t = 1; t <= 3; ++t) EXPECT_NE(net::state.Al[t], nullptr);
    EXPECT_EQ(net::state.Al[4], nullptr);
    ASSERT_NE(net::state.Example, nullptr);
    ASSERT_NE(net::state.ErrVector, nullptr);
    EXPECT_NE(net::state.SV, nullptr);
    EXPECT_NE(net::state.WorkSV, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(net::state.Example[i].value(), 0.0);
        EXPECT_EQ(net::state.ErrVector[i].value(), 0.0);
    }
    // Blocks are sized by the loaded Size: 3 states, 4 vectors, one map.
    EXPECT_EQ(pc::heap::Blocks(), 8u);
    // Three states and four vectors of 2 reals plus a map of 4 make 18 reals. Blocks sized for
    // MaxSize would show up here.
    EXPECT_EQ(pc::heap::Used(), (7 * 2 + 4) * sizeof(net::RealType));
}

TEST_F(MapRead, SixByteMapLoadsWithFirstWord129To135) {
    // The first byte of a six-byte real is its exponent, 129 for 1.0 and one more for each
    // doubling. So 2 and 3 give 130, 4 gives 131, 33 gives 134 and 64 gives 135, while MapTag is
    // 129 for all of them.
    for (double size : {2.0, 3.0, 4.0, 8.0, 16.0, 33.0, 64.0}) {
        MapBytes m = SixHeader(size, 10, 1, 2);
        int n = int(size * size);
        // Zeros and multiples of 1/128 are exact in six bytes and in a double, so the values can
        // be compared for equality. The larger maps hold both signs.
        for (int k = 0; k < n; ++k) m.Six(k % 7 == 0 ? 0.0 : (k - 100) / 128.0);
        WriteBytes(dir_ / "b.map", m.b);  // no Count
        net::BUILDNET(dir_ / "b.map");
        ASSERT_NE(net::state.X, nullptr) << size;
        EXPECT_EQ(net::state.Size, int(size));
        EXPECT_EQ(net::state.Prefix.MapTag, 129);
        EXPECT_EQ(net::state.HeaderSize, 24);
        EXPECT_EQ(net::state.RealSize, 6);
        EXPECT_EQ(net::state.Count, 0);
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(net::state.X[k].value(), k % 7 == 0 ? 0.0 : (k - 100) / 128.0) << size << " " << k;
    }
    EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(MapRead, CountMissingShortOrFollowedByMoreBytes) {
    struct Case {
        const char* what;
        Bytes tail;
        int32_t count;
    };
    // Count is the four bytes after the synapses, lowest byte first: 01 00 00 80 is 0x80000001, a
    // negative count that is kept as it is. Fewer than four bytes count as none, and bytes after
    // the fourth are ignored.
    const Case cases[] = {
        {"missing", {}, 0},
        {"short", {1, 2, 3}, 0},
        {"present", {0x01, 0x00, 0x00, 0x80}, int32_t(0x80000001u)},
        {"followed by more", {0xFF, 0xFF, 0xFF, 0x7F, 9, 9, 9}, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        // A leftover value, so that a reader which merely skipped a missing Count would be caught
        // with 1234 instead of 0.
        net::state.Count = 1234;
        MapBytes m = SingleHeader(2, 1, 1, 1);
        for (int k = 0; k < 4; ++k) m.Single(0.5f);
        m.Raw(c.tail);
        WriteBytes(dir_ / "c.map", m.b);
        net::BUILDNET(dir_ / "c.map");
        ASSERT_NE(net::state.X, nullptr) << c.what;
        EXPECT_EQ(net::state.Count, c.count) << c.what;
    }
    EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(MapRead, SizeAndTimeLimitsAndRounding) {
    struct Case {
        const char* what;
        Bytes file;
        int size;  // 0: refused
        int time;
    };
    auto single = [](float size, float time) {
        MapBytes m = SingleHeader(size, time, 1, 1);
        // The file gets as many synapses as the rounded size needs: 2.5 gives 3 and so 9. Sizes
        // above 64 get none, which also keeps 2^40 out of the conversion to int, where it would
        // not fit.
        int n = size <= 64 ? int(size + 0.5f) * int(size + 0.5f) : 0;
        for (int k = 0; k < n; ++k) m.Single(0);
        return m.b;
    };
    auto six = [](double size, double time, int n) {
        MapBytes m = SixHeader(size, time, 1, 1);
        for (int k = 0; k < n; ++k) m.Six(0);
        return m.b;
    };
    // The halves tell rounding away from zero from rounding to even: 2.5 must give 3 and not 2,
    // and a time of 0.5 must give 1 and not 0. Likewise 64.5 becomes 65 and is refused, though
    // 64.25 becomes 64 and loads. Its file holds all 65 * 65 = 4225 synapses, so a short file
    // cannot be the reason.
    const Case cases[] = {
        {"single 64/10", single(64, 10), 64, 10},
        {"single 2/1", single(2, 1), 2, 1},
        {"single 65", single(65, 10), 0, 0},
        {"single 1", single(1, 10), 0, 0},
        {"single time 11", single(8, 11), 0, 0},
        {"single time 0", single(8, 0), 0, 0},
        {"single 2.5 rounds away from zero", single(2.5f, 1), 3, 1},
        {"single time 0.5 rounds to 1", single(4, 0.5f), 4, 1},
        {"single 1.25 rounds to 1", single(1.25f, 1), 0, 0},
        {"single size 2^40, too large to round", single(0x1p40f, 1), 0, 0},
        {"six size 1.0 (first word 129)", six(1, 1, 1), 0, 0},
        {"six size 100.0 (first word 135)", six(100, 1, 10000), 0, 0},
        {"six size 64.25", six(64.25, 10, 4096), 64, 10},
        {"six size 64.5", six(64.5, 10, 4225), 0, 0},
        {"six 2.5 rounds to 3", six(2.5, 1.5, 9), 3, 2},
        {"six negative time", six(4, -1, 16), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case, since a refusal leaves Locked set and the next BUILDNET would then
        // do nothing.
        ResetNet();
        FreshKeys();
        WriteBytes(dir_ / "s.map", c.file);
        net::BUILDNET(dir_ / "s.map");
        if (c.size) {
            ASSERT_NE(net::state.X, nullptr);
            EXPECT_EQ(net::state.Size, c.size);
            EXPECT_EQ(net::state.Time, c.time);
            EXPECT_EQ(MessagesShown(), 0);
        } else {
            EXPECT_EQ(net::state.X, nullptr);
            EXPECT_TRUE(net::state.Locked);
            EXPECT_EQ(Messages(), std::vector<std::string>{" Incorrect map. "});
        }
    }
}

// A refusal in the first stage keeps the loaded network and its header
// state; a later one leaves no network.
TEST_F(MapRead, EveryRefusalShowsOneMessageAndLeavesItsState) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;  // writes the file at the path
        bool keepsNetwork;
    };
    // The inner lambda holds its own copy of the bytes, because it runs in the loop below, long
    // after the parameter is gone.
    auto file = [](Bytes b) { return [b](const std::string& p) { WriteBytes(p, b); }; };
    auto synapses = [](MapBytes m, int n, bool six) {
        for (int k = 0; k < n; ++k) six ? m.Six(0.25) : m.Single(0.25f);
        return m.b;
    };
    // The last field marks the stage. Files that cannot be opened or read as a whole header, or
    // whose tag is followed by a second word other than 0, keep the network. A first word outside
    // the known ones, a bad header value or missing synapses come later and cost the network.
    const Case cases[] = {
        {"missing file", [](const std::string&) {}, true},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }, true},
        // Neither is a regular file: refused at once, before a byte is read
        // (a FIFO would block the open, /dev/zero reads as a map of zeros).
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, true},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }, true},
        {"empty file", file({}), true},
        {"three bytes", file({0, 0, 0}), true},
        {"six-byte tag, second word not 0",
         file([&] {
             // The file is complete apart from this one byte: the first word stays 131, for 4.0,
             // and the second becomes 1.
             Bytes b = synapses(SixHeader(4, 1, 1, 1), 16, true);
             b[2] = 1;
             return b;
         }()),
         true},
        {"single header short", file(Bytes{0, 0, 0x80, 0x40, 0, 0, 0x80, 0x3F, 0, 0, 0x80}), true},
        {"six-byte header short",
         file([&] {
             // One byte less than the 24 of a six-byte header.
             Bytes b = SixHeader(4, 1, 1, 1).b;
             b.resize(23);
             return b;
         }()),
         true},
        {"first word 136 (size 128.0)", file(synapses(SixHeader(128, 1, 1, 1), 16, true)), false},
        {"first word 1", file(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"first word 128 (six-byte 0.5)", file(synapses(SixHeader(0.5, 1, 1, 1), 1, true)), false},
        {"characteristic 0", file(synapses(SingleHeader(2, 1, 0, 1), 4, false)), false},
        {"characteristic negative", file(synapses(SixHeader(2, 1, -0.5, 1), 4, true)), false},
        {"characteristic infinite", file(synapses(SingleHeader(2, 1, 1.0f / 0.0f, 1), 4, false)), false},
        {"characteristic NaN", file(synapses(SingleHeader(2, 1, std::nanf(""), 1), 4, false)), false},
        {"step 0", file(synapses(SingleHeader(2, 1, 1, 0), 4, false)), false},
        {"step 0 (six-byte)", file(synapses(SixHeader(2, 1, 1, 0), 4, true)), false},
        {"size 65", file(synapses(SingleHeader(65, 1, 1, 1), 65 * 65, false)), false},
        {"time 11", file(synapses(SingleHeader(2, 11, 1, 1), 4, false)), false},
        {"synapses short (single)", file(synapses(SingleHeader(2, 1, 1, 1), 3, false)), false},
        {"synapses short by a byte (six-byte)",
         file([&] {
             // 24 + 9 * 6 = 78 bytes less one, so only the last synapse is cut, in its middle.
             Bytes b = synapses(SixHeader(3, 1, 1, 1), 9, true);
             b.pop_back();
             return b;
         }()),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNet();
        FreshKeys();
        LoadGood();
        // A copy, not a reference, since the load under test may write to the state. The map's
        // address and the number of blocks are kept as well, to tell a network left in place from
        // one freed and built again.
        const net::MapPrefix before = net::state.Prefix;
        net::SynapsMap x = net::state.X;
        const size_t blocks = pc::heap::Blocks();
        // Each case gets a path of its own from its index in the array, which is why the loop
        // takes c by reference. A directory, FIFO or link left by one case would otherwise stand
        // in the way of the next, and the missing file must never have been written.
        std::string path = dir_ / (std::string("bad") + std::to_string(&c - cases) + ".map");
        c.make(path);
        net::BUILDNET(path);
        EXPECT_TRUE(net::state.Locked);
        EXPECT_EQ(Messages(), std::vector<std::string>{" Incorrect map. "});
        // fNet takes the new name even when the file is refused, while NetName, checked at the
        // end, still names the last map that loaded.
        EXPECT_EQ(net::state.fNet.Name, path);
        if (c.keepsNetwork) {
            EXPECT_EQ(net::state.X, x);
            EXPECT_EQ(pc::heap::Blocks(), blocks);
            EXPECT_EQ(std::memcmp(&net::state.Prefix, &before, sizeof before), 0);
            EXPECT_EQ(net::state.HeaderSize, 24);
            EXPECT_EQ(net::state.RealSize, 6);
            EXPECT_EQ(net::state.Size, 3);
            EXPECT_EQ(net::state.Count, 77);
        } else {
            EXPECT_EQ(net::state.X, nullptr);
            EXPECT_EQ(pc::heap::Blocks(), 0u);
            for (int t = 1; t <= net::MaxTime; ++t) EXPECT_EQ(net::state.Al[t], nullptr);
            EXPECT_EQ(net::state.SV, nullptr);
            EXPECT_EQ(net::state.WorkSV, nullptr);
        }
        EXPECT_EQ(net::state.NetName, dir_ / "good.map");
    }
}

TEST_F(MapRead, LockedReaderDoesNothing) {
    LoadGood();
    net::SynapsMap x = net::state.X;
    // Set by hand with a good network in place, so the calls below can only be stopped by the
    // lock. The second one names a missing file, which would bring up a message if the reader got
    // as far as opening it.
    net::state.Locked = true;
    MapBytes m = SingleHeader(2, 1, 1, 1);
    for (int k = 0; k < 4; ++k) m.Single(1);
    WriteBytes(dir_ / "other.map", m.b);
    net::BUILDNET(dir_ / "other.map");
    EXPECT_EQ(net::state.X, x);
    EXPECT_EQ(net::state.Size, 3);
    EXPECT_EQ(net::state.fNet.Name, dir_ / "good.map");
    net::BUILDNET(dir_ / "missing.map");
    EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(MapRead, ANewMapReplacesTheLoadedOne) {
    LoadGood();
    MapBytes m = SingleHeader(5, 4, 1, 1);
    for (int k = 0; k < 25; ++k) m.Single(float(k));
    m.Long(3);
    WriteBytes(dir_ / "second.map", m.b);
    net::BUILDNET(dir_ / "second.map");
    ASSERT_NE(net::state.X, nullptr);
    EXPECT_EQ(net::state.Size, 5);
    EXPECT_EQ(net::state.Time, 4);
    EXPECT_EQ(net::state.Count, 3);
    EXPECT_EQ(net::state.X[24].value(), 24.0);
    // The first state past Time 4 has no vector.
    EXPECT_EQ(net::state.Al[3 + 2], nullptr);
    EXPECT_EQ(pc::heap::Blocks(), size_t(4 + 4 + 1));
    // Eight vectors of 5 reals and a map of 25 make 65 reals. The 27 of the first network, six
    // vectors of 3 and a map of 9, must be gone.
    EXPECT_EQ(pc::heap::Used(), (8 * 5 + 25) * sizeof(net::RealType));
    EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(MapRead, NetNameIsCutTo72Characters) {
    // Directories are appended until the path has at least 90 characters, so the cut at 72 falls
    // inside the directory part and the file name is lost from NetName altogether.
    std::string sub = dir_.path();
    while (sub.size() < 90) sub += "/abcdefghij";
    std::filesystem::create_directories(sub);
    std::string path = sub + "/net.map";
    MapBytes m = SingleHeader(2, 1, 1, 1);
    for (int k = 0; k < 4; ++k) m.Single(1);
    WriteBytes(path, m.b);
    net::BUILDNET(path);
    ASSERT_NE(net::state.X, nullptr);
    EXPECT_EQ(net::state.NetName, path.substr(0, 72));
    EXPECT_EQ(net::state.fNet.Name, path);  // the file itself is still found again
}

}  // namespace
