// Map files written value by value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace trainingtest {

using testsupport::Bytes;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// A map in the 6-byte encoding: header Size, Time, Characteristic, Step,
// the weights in synapse order (Size*Size of them), then Count.
Bytes Map6(int size, int time, double c, double step, const std::vector<double>& w, int32_t count);

}  // namespace trainingtest
