// An RGB picture as the bytes of a PNG file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace booktool {

// width x height pixels of 3 bytes (red, green, blue), row by row, as PNG
// bytes in png; false with err.
bool EncodePng(int width, int height, const std::vector<uint8_t>& rgb, std::string& png, std::string& err);

}  // namespace booktool
