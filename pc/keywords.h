// The names of key words in key scripts and the screen log, and the key word
// a PC keyboard gives for a typed character. The key words themselves are
// named in pc/keys.h.
#pragma once
#include <cstdint>
#include <string>

#include "pc/keys.h"

namespace pc::keys {

// The key word of a key name (Enter, Esc, Tab, Backspace, Space, Up, Down,
// Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1..F10, Ctrl-A..Ctrl-Z,
// Ctrl-Left, Ctrl-Right, Ctrl-Home, Ctrl-End, Ctrl-Backspace, Ctrl-Break);
// names match without regard to case. -1 for an unknown name.
int WordOfName(const std::string& name);

// The scan code of the key that types a code page 866 character: the US
// layout for Latin characters, the standard Russian layout (JCUKEN) for
// Cyrillic ones, 0 where no key of the main block gives it.
uint8_t ScanOfChar(uint8_t code);

// The key word for a typed character: its code with the scan code of its key.
inline uint16_t WordOfChar(uint8_t code) { return uint16_t(ScanOfChar(code) << 8 | code); }

// A readable name of a key word, as the screen log shows it: the key's name
// where it has one, else the typed character in double quotes when the word
// is the one its key gives (UTF-8, with '"' and '\' escaped as in a key
// script), else the word as 0xHHHH.
std::string NameOfWord(uint16_t word);

}  // namespace pc::keys
