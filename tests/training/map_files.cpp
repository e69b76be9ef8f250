/*
 * Builds the bytes of a map file in memory, appending the reals through real6 and then the count
 * to one buffer.
 */
#include "tests/training/map_files.h"

#include "net/real6.h"

namespace trainingtest {

namespace {
void Six(Bytes& b, double v) {
    uint8_t r[6];
    real6::ToBytes(real6::Real(v), r);
    for (uint8_t x : r) b.push_back(x);
}
// Low byte first; the unsigned shift keeps a negative count's bits.
void Long(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
}  // namespace

Bytes Map6(int size, int time, double c, double step, const std::vector<double>& w, int32_t count) {
    Bytes b;
    Six(b, size);
    Six(b, time);
    Six(b, c);
    Six(b, step);
    for (double v : w) Six(b, v);
    Long(b, count);
    return b;
}

}  // namespace trainingtest
