// Training logs for the tests of booktool plot, in the columns Teacher
// writes, and the pictures it draws read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace booktooltest {

// The header row of a training log.
extern const char* const LogHeader;

// A short run written by hand: gradient walks (G) and line-search trials
// (H), and one row of each command.
extern const char* const HandLog;

// A long run: walks gradient walks, each followed by three trials; the
// error falls from 1e3 to below 1e-12 and is exactly 0 at the last walk,
// the wrong answers from 40 to 0; with commands spread over the run (none
// when commands is false). 0.01 seconds a walk.
std::string LongLog(int walks, bool commands = true);

// An RGB picture read from a PNG file (any PNG is turned into RGB).
struct RgbPicture {
    bool ok = false;
    unsigned width = 0, height = 0;
    bool rgbFile = false;         // the file itself holds 8-bit RGB
    std::vector<uint8_t> pixels;  // 3 bytes a pixel
    uint32_t At(unsigned x, unsigned y) const;
};
RgbPicture ReadRgbPng(const std::string& path);

// Pixels near colour (each of red, green, blue within 8) in the rectangle
// x0 <= x < x1, y0 <= y < y1.
size_t CountNear(const RgbPicture& p, uint32_t colour, unsigned x0, unsigned y0, unsigned x1, unsigned y1);

// The number of different colours in the picture.
size_t Colours(const RgbPicture& p);

}  // namespace booktooltest
