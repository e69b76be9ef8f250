// PSF console fonts (versions 1 and 2) with their Unicode tables.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mkfont {

struct PsfFont {
    int width = 0;
    int height = 0;
    int count = 0;                    // number of glyphs
    int rowBytes = 0;                 // bytes per pixel line of a glyph
    std::vector<uint8_t> glyphs;      // count glyphs of height * rowBytes bytes
    std::map<uint32_t, int> unicode;  // character -> first glyph that shows it
    bool hasTable = false;

    const uint8_t* glyph(int i) const { return glyphs.data() + size_t(i) * size_t(height * rowBytes); }
};

// Reads a whole font file, gzip-compressed or plain; false with a message
// when it cannot be read or is larger than any console font.
bool ReadFontFile(const std::string& path, std::vector<uint8_t>& data, std::string& err);

// Parses PSF1 or PSF2 bytes; false with a message on anything malformed.
bool ParsePsf(const std::vector<uint8_t>& data, PsfFont& font, std::string& err);

}  // namespace mkfont
