// Reading a map: recognition of the encoding, the checks of the header and
// of the synapses, and the state each refusal leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;

// Each test writes a map file byte by byte into the test's directory, has BUILDNET load it into
// net, and compares the returned Error and the fields of net with what those bytes must give.
// State carries over from one load to the next: a refused load sets Locked, and a locked net loads
// nothing, so the tests of refusals call Renew before each case. Where a network must be seen to
// be kept or dropped, LoadGood follows Renew and the bad file is read last. The heap's blocks and
// bytes show whether a dropped or replaced network was freed.
class MapRead : public NetTest {
protected:
    // A good 6-byte map of Size 3 and Time 2 loaded first, so that a refusal
    // can be seen to keep or drop it.
    void LoadGood() {
        // The refusal test looks for these numbers again after a bad load: Size 3, Count 77, a
        // 24-byte header and 6-byte weights. A change here has to be made there too.
        MapBytes m = SixHeader(3, 2, 0.25, 0.5);
        for (int k = 0; k < 9; ++k) m.Six(k * 0.125 - 0.5);
        m.Long(77);
        WriteBytes(dir_ / "good.map", m.b);
        const net::Error e = net::BUILDNET(net, dir_ / "good.map");
        // A failed ASSERT returns from this helper only; the calling test still runs on.
        ASSERT_EQ(FailureOf(e), "");
        ASSERT_NE(net.X, nullptr);
        ASSERT_FALSE(net.Locked);
    }
};

// Size 2 gives 2 * 2 = 4 weights and Time 3 gives the states Al[1] to Al[3]. The header is four
// singles, in the order Size, Time, Characteristic, Step, which makes the 16 bytes of HeaderSize.
TEST_F(MapRead, SingleMapLoads) {
    MapBytes m = SingleHeader(2, 3, 0.1f, 0.0001f);
    const float w[] = {0.5f, -0.25f, 1.0f, -0.0078125f};
    for (float f : w) m.Single(f);
    m.Long(-5);
    WriteBytes(dir_ / "a.map", m.b);
    const net::Error e = net::BUILDNET(net, dir_ / "a.map");
    ASSERT_NE(net.X, nullptr);
    EXPECT_FALSE(net.Locked);
    EXPECT_FALSE(e);
    EXPECT_EQ(e.Message, "");
    EXPECT_EQ(e.What, "");
    EXPECT_EQ(net.Size, 2);
    EXPECT_EQ(net.Time, 3);
    EXPECT_EQ(net.SynapsCount, 4);
    // Widening a single to a double is exact, so the value read is double(0.1f). A comparison with
    // 0.1 would fail, because the two differ in the lower digits.
    EXPECT_EQ(net.Characteristic.value(), double(0.1f));
    EXPECT_EQ(net.Step.value(), double(0.0001f));
    EXPECT_EQ(net.Count, -5);
    EXPECT_EQ(net.Prefix.MapTag, 0);
    EXPECT_EQ(net.HeaderSize, 16);
    EXPECT_EQ(net.RealSize, 4);
    EXPECT_EQ(std::memcmp(net.Prefix.MapHeader, m.b.data(), 16), 0);
    EXPECT_EQ(net.NetName, dir_ / "a.map");
    EXPECT_EQ(net.fNet.Name, dir_ / "a.map");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(net.X[k].value(), double(w[k])) << k;
    // Every vector of the passes is there, the input and error cleared.
    for (int t = 1; t <= 3; ++t) EXPECT_NE(net.Al[t], nullptr);
    // Al is counted from 1, and the slot just after the last state, Time + 1 = 4, must be null.
    EXPECT_EQ(net.Al[4], nullptr);
    ASSERT_NE(net.Example, nullptr);
    ASSERT_NE(net.ErrVector, nullptr);
    EXPECT_NE(net.SV, nullptr);
    EXPECT_NE(net.WorkSV, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(net.Example[i].value(), 0.0);
        EXPECT_EQ(net.ErrVector[i].value(), 0.0);
    }
    // Blocks are sized by the loaded Size: 3 states, 4 vectors, one map.
    EXPECT_EQ(pc::heap::Blocks(), 8u);
    // Three states and four vectors of 2 neurons each, plus 4 weights: 7 * 2 + 4 = 18 numbers.
    EXPECT_EQ(pc::heap::Used(), (7 * 2 + 4) * sizeof(net::RealType));
}

// The first byte of a 6-byte real is its exponent, with 1.0 stored as 129. Size 2.0 thus begins
// with 130 and 64.0 with 135, yet MapTag is expected to be 129 for every size here: it marks the
// encoding and is not a copy of the file's first word.
TEST_F(MapRead, SixByteMapLoadsWithFirstWord129To135) {
    for (double size : {2.0, 3.0, 4.0, 8.0, 16.0, 33.0, 64.0}) {
        MapBytes m = SixHeader(size, 10, 1, 2);
        int n = int(size * size);
        // Steps of 1/128 fit the 6-byte format exactly, so the values can be compared for
        // equality. Each seventh weight is 0 to cover the encoding of zero among the others.
        for (int k = 0; k < n; ++k) m.Six(k % 7 == 0 ? 0.0 : (k - 100) / 128.0);
        WriteBytes(dir_ / "b.map", m.b);  // no Count
        const net::Error e = net::BUILDNET(net, dir_ / "b.map");
        EXPECT_EQ(FailureOf(e), "") << size;
        ASSERT_NE(net.X, nullptr) << size;
        EXPECT_EQ(net.Size, int(size));
        EXPECT_EQ(net.Prefix.MapTag, 129);
        EXPECT_EQ(net.HeaderSize, 24);
        EXPECT_EQ(net.RealSize, 6);
        EXPECT_EQ(net.Count, 0);
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(net.X[k].value(), k % 7 == 0 ? 0.0 : (k - 100) / 128.0) << size << " " << k;
    }
}

// Count is the four little-endian bytes after the weights, so 01 00 00 80 is 0x80000001, a
// negative number. With fewer than four bytes it is 0, not a value made from the part that is
// there, and the map still loads. Bytes after it are no reason to refuse.
TEST_F(MapRead, CountMissingShortOrFollowedByMoreBytes) {
    struct Case {
        const char* what;
        Bytes tail;
        int32_t count;
    };
    const Case cases[] = {
        {"missing", {}, 0},
        {"short", {1, 2, 3}, 0},
        {"present", {0x01, 0x00, 0x00, 0x80}, int32_t(0x80000001u)},
        {"followed by more", {0xFF, 0xFF, 0xFF, 0x7F, 9, 9, 9}, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        // A stale value, so that a missing Count is seen to be set to 0 and not just left alone.
        net.Count = 1234;
        MapBytes m = SingleHeader(2, 1, 1, 1);
        for (int k = 0; k < 4; ++k) m.Single(0.5f);
        m.Raw(c.tail);
        WriteBytes(dir_ / "c.map", m.b);
        const net::Error e = net::BUILDNET(net, dir_ / "c.map");
        EXPECT_EQ(FailureOf(e), "") << c.what;
        ASSERT_NE(net.X, nullptr) << c.what;
        EXPECT_EQ(net.Count, c.count) << c.what;
    }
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
        // Above 64 no weights are written, since the header alone must cause the refusal. The test
        // on size also keeps 2^40 out of the conversion to int, which cannot hold it.
        int n = size <= 64 ? int(size + 0.5f) * int(size + 0.5f) : 0;
        for (int k = 0; k < n; ++k) m.Single(0);
        return m.b;
    };
    // The number of weights is passed in, so each row states the square of the rounded Size: 4096
    // for 64.25, 4225 for 64.5, 9 for 2.5.
    auto six = [](double size, double time, int n) {
        MapBytes m = SixHeader(size, time, 1, 1);
        for (int k = 0; k < n; ++k) m.Six(0);
        return m.b;
    };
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
        // Without this the first refused row would leave Locked set, and the good rows after it
        // would not load.
        Renew();
        WriteBytes(dir_ / "s.map", c.file);
        const net::Error e = net::BUILDNET(net, dir_ / "s.map");
        if (c.size) {
            ASSERT_NE(net.X, nullptr);
            EXPECT_EQ(net.Size, c.size);
            EXPECT_EQ(net.Time, c.time);
            EXPECT_EQ(FailureOf(e), "");
        } else {
            EXPECT_EQ(net.X, nullptr);
            EXPECT_TRUE(net.Locked);
            EXPECT_EQ(e.Message, " Incorrect map. ");
            EXPECT_EQ(e.Path, dir_ / "s.map");
        }
    }
}

// A refusal in the first stage keeps the loaded network and its header
// state; a later one leaves no network. Each comes back with the message
// the programs show and why the map was refused.
TEST_F(MapRead, EveryRefusalGivesTheMessageAndLeavesItsState) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;  // writes the file at the path
        bool keepsNetwork;
        const char* why;  // the error's What
        int errnum = 0;   // the error's Errno: why the open failed
    };
    // The bytes are captured by value, because the file is written only when the loop reaches the
    // row, long after the table was built.
    auto file = [](Bytes b) { return [b](const std::string& p) { WriteBytes(p, b); }; };
    // The count n is free of the header's Size, so that a row can write too few weights. The flag
    // six has to match the encoding of the header already in m.
    auto synapses = [](MapBytes m, int n, bool six) {
        for (int k = 0; k < n; ++k) six ? m.Six(0.25) : m.Single(0.25f);
        return m.b;
    };
    // Why the map is refused: the error's What.
    const char* const unopened = "the file cannot be opened for reading";
    // Four bytes are needed to tell the encodings apart, so a file of three gets this reason just
    // as an empty one does.
    const char* const noWord = "the file is shorter than a map's first word";
    const char* const secondWord = "the 6-byte encoding's second word is not 0";
    const char* const shortHeader = "the file ends inside the map's header";
    const char* const neither = "the file begins with neither encoding of a map";
    // Infinity and NaN are expected to give this same reason, although infinity is not below 0.
    const char* const badChar = "the header's Characteristic is not above 0";
    const char* const badStep = "the header's Step is not above 0";
    const Case cases[] = {
        {"missing file", [](const std::string&) {}, true, unopened, ENOENT},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }, true, unopened, EISDIR},
        // Neither is a regular file: refused at once, before a byte is read
        // (a FIFO would block the open, /dev/zero reads as a map of zeros).
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, true, unopened, EINVAL},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }, true,
         unopened, EINVAL},
        {"empty file", file({}), true, noWord},
        {"three bytes", file({0, 0, 0}), true, noWord},
        {"six-byte tag, second word not 0", file([&] {
             // Size 4.0 is stored as 131 followed by five zero bytes. Changing the byte at index 2
             // leaves the first word as it was and spoils only the second.
             Bytes b = synapses(SixHeader(4, 1, 1, 1), 16, true);
             b[2] = 1;
             return b;
         }()),
         true, secondWord},
        {"single header short", file(Bytes{0, 0, 0x80, 0x40, 0, 0, 0x80, 0x3F, 0, 0, 0x80}), true, shortHeader},
        {"six-byte header short", file([&] {
             // One byte less than the 24 of a full 6-byte header.
             Bytes b = SixHeader(4, 1, 1, 1).b;
             b.resize(23);
             return b;
         }()),
         true, shortHeader},
        {"first word 136 (size 128.0)", file(synapses(SixHeader(128, 1, 1, 1), 16, true)), false, neither},
        {"first word 1", file(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false, neither},
        {"first word 128 (six-byte 0.5)", file(synapses(SixHeader(0.5, 1, 1, 1), 1, true)), false, neither},
        {"characteristic 0", file(synapses(SingleHeader(2, 1, 0, 1), 4, false)), false, badChar},
        {"characteristic negative", file(synapses(SixHeader(2, 1, -0.5, 1), 4, true)), false, badChar},
        {"characteristic infinite", file(synapses(SingleHeader(2, 1, 1.0f / 0.0f, 1), 4, false)), false, badChar},
        {"characteristic NaN", file(synapses(SingleHeader(2, 1, std::nanf(""), 1), 4, false)), false, badChar},
        {"step 0", file(synapses(SingleHeader(2, 1, 1, 0), 4, false)), false, badStep},
        {"step 0 (six-byte)", file(synapses(SixHeader(2, 1, 1, 0), 4, true)), false, badStep},
        {"size 65", file(synapses(SingleHeader(65, 1, 1, 1), 65 * 65, false)), false,
         "the header's Size is 65; expected 2 to 64"},
        {"time 11", file(synapses(SingleHeader(2, 11, 1, 1), 4, false)), false,
         "the header's Time is 11; expected 1 to 10"},
        {"synapses short (single)", file(synapses(SingleHeader(2, 1, 1, 1), 3, false)), false,
         "the file ends before the last of its 4 weights"},
        {"synapses short by a byte (six-byte)", file([&] {
             // The file holds no Count, so the byte removed belongs to the ninth weight: 24 + 54 =
             // 78 bytes become 77.
             Bytes b = synapses(SixHeader(3, 1, 1, 1), 9, true);
             b.pop_back();
             return b;
         }()),
         false, "the file ends before the last of its 9 weights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: Renew clears the lock left by the row before, and only then can
        // LoadGood load.
        Renew();
        LoadGood();
        const net::MapPrefix before = net.Prefix;
        net::SynapsMap x = net.X;
        const size_t blocks = pc::heap::Blocks();
        // The row's index makes the name unique. The directory, the FIFO and the link of earlier
        // rows stay on the disk, and creating one of them under a name in use would fail.
        std::string path = dir_ / (std::string("bad") + std::to_string(&c - cases) + ".map");
        c.make(path);
        const net::Error e = net::BUILDNET(net, path);
        EXPECT_TRUE(net.Locked);
        EXPECT_EQ(e.Message, " Incorrect map. ");
        EXPECT_EQ(e.What, c.why);
        EXPECT_EQ(e.Path, path);
        EXPECT_EQ(e.Errno, c.errnum);
        // The file variable takes the refused path in both stages, even where the old network
        // stays loaded. NetName, checked at the end of the loop, still names the good map.
        EXPECT_EQ(net.fNet.Name, path);
        if (c.keepsNetwork) {
            // The same pointer and the same number of blocks show that the old map was left in
            // place, not freed and built again.
            EXPECT_EQ(net.X, x);
            EXPECT_EQ(pc::heap::Blocks(), blocks);
            EXPECT_EQ(std::memcmp(&net.Prefix, &before, sizeof before), 0);
            EXPECT_EQ(net.HeaderSize, 24);
            EXPECT_EQ(net.RealSize, 6);
            EXPECT_EQ(net.Size, 3);
            EXPECT_EQ(net.Count, 77);
        } else {
            EXPECT_EQ(net.X, nullptr);
            EXPECT_EQ(pc::heap::Blocks(), 0u);
            for (int t = 1; t <= net::MaxTime; ++t) EXPECT_EQ(net.Al[t], nullptr);
            EXPECT_EQ(net.SV, nullptr);
            EXPECT_EQ(net.WorkSV, nullptr);
        }
        EXPECT_EQ(net.NetName, dir_ / "good.map");
    }
}

// A locked net refuses before it looks at the path: a good file and a missing one give the same
// reason, and fNet keeps its old name, unlike after an ordinary refusal.
TEST_F(MapRead, LockedReaderDoesNothing) {
    LoadGood();
    net::SynapsMap x = net.X;
    net.Locked = true;
    MapBytes m = SingleHeader(2, 1, 1, 1);
    for (int k = 0; k < 4; ++k) m.Single(1);
    WriteBytes(dir_ / "other.map", m.b);
    const net::Error other = net::BUILDNET(net, dir_ / "other.map");
    EXPECT_EQ(net.X, x);
    EXPECT_EQ(net.Size, 3);
    EXPECT_EQ(net.fNet.Name, dir_ / "good.map");
    const net::Error missing = net::BUILDNET(net, dir_ / "missing.map");
    EXPECT_EQ(net.fNet.Name, dir_ / "good.map");
    EXPECT_TRUE(net.Locked);
    // Refused without a message to show: nothing of it is shown.
    for (const net::Error* e : {&other, &missing}) {
        // An Error is false after a successful load too, so here only What tells the two apart.
        EXPECT_FALSE(*e);
        EXPECT_EQ(e->Message, "");
        EXPECT_EQ(e->What, "the network core refuses to load after an earlier failure");
    }
    EXPECT_EQ(other.Path, dir_ / "other.map");
    EXPECT_EQ(missing.Path, dir_ / "missing.map");
}

TEST_F(MapRead, ANewMapReplacesTheLoadedOne) {
    LoadGood();
    MapBytes m = SingleHeader(5, 4, 1, 1);
    for (int k = 0; k < 25; ++k) m.Single(float(k));
    m.Long(3);
    WriteBytes(dir_ / "second.map", m.b);
    const net::Error e = net::BUILDNET(net, dir_ / "second.map");
    EXPECT_EQ(FailureOf(e), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(net.Size, 5);
    EXPECT_EQ(net.Time, 4);
    EXPECT_EQ(net.Count, 3);
    EXPECT_EQ(net.X[24].value(), 24.0);
    EXPECT_EQ(net.Al[3 + 2], nullptr);
    // Four states, four vectors and one map. Blocks left from the good map, with its Time of 2,
    // would raise the count above 9.
    EXPECT_EQ(pc::heap::Blocks(), size_t(4 + 4 + 1));
    EXPECT_EQ(pc::heap::Used(), (8 * 5 + 25) * sizeof(net::RealType));
}

// The directory's path is at least 90 characters long, so the cut falls inside it and NetName
// loses the file's name altogether. Only fNet can be used to open the file again.
TEST_F(MapRead, NetNameIsCutTo72Characters) {
    std::string sub = dir_.path();
    while (sub.size() < 90) sub += "/abcdefghij";
    std::filesystem::create_directories(sub);
    std::string path = sub + "/net.map";
    MapBytes m = SingleHeader(2, 1, 1, 1);
    for (int k = 0; k < 4; ++k) m.Single(1);
    WriteBytes(path, m.b);
    const net::Error e = net::BUILDNET(net, path);
    EXPECT_EQ(FailureOf(e), "");
    ASSERT_NE(net.X, nullptr);
    EXPECT_EQ(net.NetName, path.substr(0, 72));
    EXPECT_EQ(net.fNet.Name, path);  // the file itself is still found again
}

}  // namespace
