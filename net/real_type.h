// RealType of the network core. The core is built twice from the same
// sources: with NET_REAL6 for Teacher (the 6-byte real, real6::Real) and
// with NET_SINGLE for Mapsmith (the IEEE single, float). The libraries net6
// and net4 set the definition for everything that links them.
#pragma once
#include <cstddef>

#if defined(NET_REAL6) && defined(NET_SINGLE)
#error "the network core is built either with NET_REAL6 or with NET_SINGLE"
#elif defined(NET_REAL6)
#include "net/real6.h"
namespace net {
using RealType = real6::Real;
// Bytes of a RealType as the memory checks count it (the 6-byte real).
constexpr size_t RealTypeBytes = 6;
}  // namespace net
#elif defined(NET_SINGLE)
namespace net {
using RealType = float;
constexpr size_t RealTypeBytes = 4;
}  // namespace net
#else
#error "link net6 (Teacher) or net4 (Mapsmith) to choose the network's RealType"
#endif
