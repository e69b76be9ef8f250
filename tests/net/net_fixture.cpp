/*
 * Map bytes are built by appending each value to one growing buffer, and each appender returns the
 * same object, so a header is a chain of four calls in file order. The watch records the heap's
 * mismatch count when it is built, and Check compares against that number, so mismatches from
 * before its lifetime do not count.
 */
#include "tests/net/net_fixture.h"

#include <cstring>

#include "net/real6.h"
#include "pc/heap.h"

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
    // Shifting an unsigned copy gives the same byte order on any host: -2 goes out as FE FF FF FF.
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

CoreWatch::CoreWatch() : mismatches_(pc::heap::Mismatches()) {}

void CoreWatch::Check() const {
    EXPECT_EQ(screen_.Drawn(), "") << "the core drew";
    EXPECT_EQ(keys_.tests, 0) << "the core looked at the keyboard";
    EXPECT_TRUE(keys_.screens.empty()) << "the core waited for a key";
    EXPECT_EQ(pc::heap::Blocks(), 0u) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), mismatches_) << "blocks freed with a wrong size";
}

}  // namespace nettest
