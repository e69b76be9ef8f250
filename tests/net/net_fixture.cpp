/*
 * Builds map files in memory one value at a time and gives each network test a known start and a
 * heap check at its end. The byte writers return their own object, so a header is a chain of four
 * values. Setup resets the network, queues keys and notes the heap's mismatch count; teardown
 * resets again before it looks for leftover blocks.
 */
#include "tests/net/net_fixture.h"

#include <cstring>

#include "net/real6.h"
#include "pc/heap.h"
#include "screen/tograph.h"

namespace nettest {

MapBytes& MapBytes::Single(float f) {
    uint8_t p[4];
    std::memcpy(p, &f, 4);
    for (uint8_t x : p) b.push_back(x);
    return *this;
}

MapBytes& MapBytes::Six(double v) {
    uint8_t r[6];
    real6::ToBytes(real6::Real(v), r);
    for (uint8_t x : r) b.push_back(x);
    return *this;
}

MapBytes& MapBytes::Raw(std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
    return *this;
}

MapBytes& MapBytes::Raw(const Bytes& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
}

MapBytes& MapBytes::Long(int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
    return *this;
}

MapBytes SingleHeader(float size, float time, float c, float step) {
    MapBytes m;
    m.Single(size).Single(time).Single(c).Single(step);
    return m;
}

MapBytes SixHeader(double size, double time, double c, double step) {
    MapBytes m;
    m.Six(size).Six(time).Six(c).Six(step);
    return m;
}

void NetTest::SetUp() {
    // The flag is static, so the screen is set up once per program run, not once per test.
    static bool screenReady = false;
    if (!screenReady) {
        tograph::Init();
        screenReady = true;
    }
    ResetNet();
    FreshKeys();
    mismatches_ = pc::heap::Mismatches();
}

void NetTest::FreshKeys() {
    feeder_.reset();  // before the new one installs itself
    feeder_ = std::make_unique<testsupport::KeyFeeder>();
    // Each message box takes a key, so Enter is queued ahead to keep a test from waiting.
    for (int i = 0; i < 16; ++i) feeder_->Key(pc::keys::Enter);
}

void NetTest::TearDown() {
    ResetNet();
    feeder_.reset();
    EXPECT_EQ(pc::heap::Blocks(), 0u) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), mismatches_) << "blocks freed with a wrong size";
}

std::vector<std::string> NetTest::Messages() const {
    std::vector<std::string> out;
    for (const auto& screen : feeder_->screens) {
        // The box's message row is row 9; the text lies between the frame's
        // edges (code page 866 character B3).
        const std::string& row = screen.at(9);
        size_t l = row.find('\xB3'), r = row.rfind('\xB3');
        // One column inside each edge is dropped: with edges at 10 and 20 the text is columns 12
        // to 18.
        out.push_back(l != std::string::npos && r > l + 1 ? row.substr(l + 2, r - l - 3) : row);
    }
    return out;
}

}  // namespace nettest
