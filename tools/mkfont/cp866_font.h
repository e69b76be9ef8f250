// Builds the code page 866 font of the emulated PC from a PSF font: every
// code gets the glyph of its Unicode character, codes 0-31 and 127 the PC's
// graphic characters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkfont/psf.h"

namespace mkfont {

struct Cp866Font {
    int height = 0;
    std::vector<uint8_t> lines;         // height * 256 bytes: line y of code ch at [y * 256 + ch]
    std::vector<std::string> warnings;  // glyphs replaced by near equivalents or missing
};

// False with a message when the font is not 8 pixels wide, has no Unicode
// table, or lacks one of the box-drawing characters the frames use.
bool BuildCp866(const PsfFont& psf, Cp866Font& out, std::string& err);

// The bytes of ega.fnt: the height as a little-endian word, then the lines.
std::vector<uint8_t> FntBytes(const Cp866Font& font);

// C++ source defining pc::RomFont with the glyphs (needs height 14).
bool RomFontSource(const Cp866Font& font, const std::string& from, std::string& out, std::string& err);

}  // namespace mkfont
