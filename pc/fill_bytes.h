// A few bytes set to one value, for the short runs that the text and the
// drawn-cell bookkeeping write on every presentation: up to 8 bytes take
// one or two direct stores (which may overlap), longer runs a memset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pc {

// p[0 .. n-1] := v.
inline void FillBytes(void* to, size_t n, uint8_t v) {
    auto* p = static_cast<uint8_t*>(to);
    if (n > 8) {
        std::memset(p, v, n);
    } else if (n >= 4) {
        const uint32_t w = v * 0x01010101u;
        std::memcpy(p, &w, 4);
        std::memcpy(p + n - 4, &w, 4);
    } else if (n >= 2) {
        const uint16_t w = uint16_t(v * 0x0101u);
        std::memcpy(p, &w, 2);
        std::memcpy(p + n - 2, &w, 2);
    } else if (n == 1) {
        *p = v;
    }
}

}  // namespace pc
