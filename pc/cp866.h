// Code page 866, the character set of the emulated PC, and its relation to
// Unicode. Codes 0-31 and 127 stand for the PC's graphic characters
// (smileys, card suits, arrows, ...) that the adapter's font shows there;
// code 0 is a blank.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc::cp866 {

// The Unicode character shown for a code (0 gives U+0020).
uint32_t ToUnicode(uint8_t code);

// The code of a Unicode character, or -1 when code page 866 has none.
// Printable characters come first: U+0020 gives 32, never 0.
int FromUnicode(uint32_t cp);

// Decodes UTF-8 into code points; false on a malformed sequence (overlong
// forms, surrogates and values above U+10FFFF included).
bool DecodeUtf8(const std::string& in, std::vector<uint32_t>& out);
void AppendUtf8(std::string& out, uint32_t cp);

// UTF-8 text to code page 866 bytes; false when the text is malformed or
// holds a character without a code (bad then names it, as U+XXXX).
bool FromUtf8(const std::string& in, std::string& out, std::string* bad = nullptr);
// Code page 866 bytes to UTF-8, codes 0-31 and 127 as the PC's glyphs.
std::string ToUtf8(const uint8_t* codes, size_t n);

// File names are UTF-8 on disk and code page 866 on the screen.
// A name as the screen shows it: each character in its code, ASCII as it
// is; a character without a code of 128-255, and every byte that is no
// valid UTF-8, as "?". Display only: the real name is kept for opening.
std::string NameToScreen(const std::string& name);
// A name typed on the screen (code page 866) as the file system names it:
// codes below 128 as they are, the others in UTF-8.
std::string NameFromScreen(const std::string& text);

}  // namespace pc::cp866
