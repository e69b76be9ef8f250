/*
 * Decides which answers for a new network are accepted, by range and by what the map header can
 * store.
 */
#include "generator/answers.h"

#include <cmath>
#include <cstring>

#include "generator/net_additions.h"
#include "net/net.h"

namespace mapsmith {

bool HeaderHolds(float v) {
    uint8_t stored[4];
    net::HeaderSingle(double(v), stored);
    float back;
    std::memcpy(&back, stored, 4);
    // Equality refuses a NaN, which equals nothing; the sign bits tell -0 from 0, which compare
    // equal.
    return back == v && std::signbit(back) == std::signbit(v);
}

std::string OfferedHigh(float Low, const std::string& LowText) { return 0.01f >= Low ? "0.01" : LowText; }

bool SizeAccepted(int16_t v) { return v >= 2 && v <= net::MaxSize; }
bool TimeAccepted(int16_t v) { return v >= 1 && v <= net::MaxTime; }
bool CharAccepted(float v) { return v > 0 && HeaderHolds(v); }
bool LowAccepted(float v) { return v >= -1.0f && v < 1.0f; }
bool HighAccepted(float Low, float v) { return v <= 1.0f && Low < v; }

}  // namespace mapsmith
