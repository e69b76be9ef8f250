// The width of UTF-8 text on a terminal, for tables that line up whatever
// the user's labels hold: wide characters (CJK) take two columns,
// combining ones none (the C library's wcwidth in a UTF-8 locale).
#pragma once
#include <cstddef>
#include <string>

namespace booktool {

// Columns the text takes; a byte that begins no UTF-8 character, or a
// character of unknown width, takes one.
size_t DisplayWidth(const std::string& utf8);

// The text with blanks after it (left aligned) or before it (right
// aligned), so that it takes at least width columns.
std::string PadRight(const std::string& utf8, size_t width);
std::string PadLeft(const std::string& utf8, size_t width);

}  // namespace booktool
