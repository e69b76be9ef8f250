// PNG pictures of the screen: 640 x 350, one image pixel per screen pixel,
// in the EGA palette (an indexed image whose 16 palette entries are
// pc::EgaPalette).
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// Writes 640 x 350 colour numbers as a PNG; false with a message.
bool WritePng(const std::string& path, const uint8_t* pixels, std::string& err);

// Writes what the adapter shows (Adapter::render) as a PNG.
bool WriteSnapshot(const std::string& path, std::string& err);

}  // namespace pc
