// The texts of Mapsmith's dialog: the shortened path it shows, the map
// name's extension, the numbers typed into the input box and the lines of
// the confirmation window.
#pragma once
#include <cstdint>
#include <string>

namespace mapsmith {

// Path cut for display to at most Limit characters: a longer one loses its
// first characters up to the last Limit - 3 and then up to the next "/",
// and gets "..." in front, so it shows the last directories and the name.
// When no "/" is left to stop at (or only a final one), it shows its last
// Limit - 3 characters after "...".
std::string ShortenPath(const std::string& Path, size_t Limit);

// The map path as the windows show it: at most 27 characters.
inline std::string ShownPath(const std::string& MapPath) { return ShortenPath(MapPath, 27); }

// Name with ".map" added when it has no ".".
std::string WithMapExtension(const std::string& Name);

// Text read as a whole number the way the run-time conversion reads one:
// leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after them; the value must fit a 16-bit
// integer. False when Text is not such a number.
bool ReadWhole(const std::string& Text, int16_t& Value);

// Text read as a real number and stored as a single: leading blanks, an
// optional sign, digits with an optional fraction (at least one digit), an
// optional exponent, and nothing after them. The value is rounded once to
// the nearest single; one too large for a single is no number, one too
// small reads as zero. False when Text is not such a number.
bool ReadSingle(const std::string& Text, float& Value);

// v in Width characters, right-aligned, with Decimals digits after the
// point (wider when it needs more).
std::string Fixed(double v, int Width, int Decimals);
// n right-aligned in Width characters.
std::string Whole(long n, int Width);

// T padded with a blank to even length and the column at which it stands
// centred in columns 20-59.
struct CentredText {
    std::string Text;
    uint8_t Col;
};
CentredText Centred(const std::string& T);

}  // namespace mapsmith
