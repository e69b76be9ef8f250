// The reals of the network core. Teacher's net holds the 6-byte real
// (real6::Real), Mapsmith's the IEEE single (float); the core is a template
// over them, so one program may hold both.
#pragma once
#include <cstddef>
#include <type_traits>

#include "net/real6.h"

namespace net {

// Teacher's real; the walk, the passes and the training use it alone.
using RealType = real6::Real;
using Single = float;

template <class R>
struct RealTraits;
template <>
struct RealTraits<real6::Real> {
    // Bytes of a real as the memory checks count it.
    static constexpr size_t Bytes = 6;
};
template <>
struct RealTraits<float> {
    static constexpr size_t Bytes = 4;
};

template <class R>
constexpr bool IsReal6 = std::is_same_v<R, real6::Real>;

// A real's value as a double.
inline double ValueOf(real6::Real r) { return r.value(); }
inline double ValueOf(float r) { return double(r); }

}  // namespace net
