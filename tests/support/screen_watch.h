// Test helper: whether anything was drawn on the emulated screen since the
// watch was made, a pixel written or a text cell changed. The core's
// routines draw nothing; their failures come back as values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class ScreenWatch {
public:
    ScreenWatch();
    // Empty while nothing was drawn, else what changed.
    std::string Drawn() const;

private:
    uint64_t pixelWrites_;
    std::vector<uint8_t> text_;
};

}  // namespace testsupport
