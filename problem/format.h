// Numbers as text, the way the screens show them: an integer right-aligned
// in a field, a real in fixed notation with a number of decimals, rounded
// half away from zero, right-aligned in a field. A text longer than the
// field is not cut.
#pragma once
#include <cstdint>
#include <string>

#include "net/real_type.h"

namespace probl {

std::string StrInt(int64_t v, int width);
std::string StrReal(net::RealType x, int width, int decimals);

}  // namespace probl
