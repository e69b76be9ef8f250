// Numbers in text, the way the programs' run-time library converts them:
// text to integers and reals (Val) and numbers to text (Str).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Integer text: leading blanks, an optional "+" or "-", then decimal digits
// or "$" and hexadecimal digits, up to the end of the text. True, with the
// value, when the text converts and the value lies in lo..hi; value is left
// alone otherwise.
bool ValInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& value);

// Real text: leading blanks, an optional sign, digits with an optional
// fraction (at least one digit in all) and an optional exponent, up to the
// end of the text. The value is the nearest double: an infinity when the
// number is too large for a double, 0 (or a subnormal) when it is too small;
// callers check the range of their own real type.
bool ValReal(const std::string& text, double& value);
// The same, rounded once to the nearest single.
bool ValSingle(const std::string& text, float& value);

// An integer right-aligned in width characters.
std::string StrInt(int64_t v, int width);
// The same written into buf, which holds at least width and 20 characters
// (the sign and digits of any value): the number written. For numbers drawn
// on every presentation, where building a string costs more than the digits.
size_t StrInt(int64_t v, int width, char* buf);
// A real in fixed notation with `decimals` decimals, right-aligned in width
// characters. An exact tie is rounded away from zero; a text longer than
// the width is not cut.
std::string StrFixed(double v, int width, int decimals);

}  // namespace pc
