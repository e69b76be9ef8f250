// Unit DlCmd: keystrokes, also two-key sequences, turned into command
// numbers through a key table.
//
// A key table is a sequence of entries ended by a 0 byte. Each entry is a
// length byte N, N - 1 key bytes and a command byte; an extended key
// (character code 0) is written as 0 and its scan code. Entries are
// searched in table order. Each table stands directly after its marker
// string, so that it can be found in the program file.
#pragma once
#include <cstdint>
#include <span>

namespace dlcmd {

// Reads one key word: character code in the low byte, scan code in the high.
using KeyFunc = uint16_t (*)();

constexpr uint8_t NoCmd = 0;
constexpr uint8_t AlphaCmd = 1;

// The unit's option.
struct Options {
    // A letter typed after the first key of a sequence counts as its control
    // letter (^Q r is ^Q ^R).
    bool MapCtrlKeys = true;
};

inline Options options;

constexpr int PickKeyMax = 101;
constexpr int EditKeyMax = 150;

// Marker and table are kept together so that the table follows the marker
// in memory as it does in the program file. The tables are constant data:
// nothing changes them while the program runs.
struct PickKeyBlock {
    uint8_t IdLen;
    char Id[16];
    uint8_t Set[PickKeyMax + 1];
};
struct EditKeyBlock {
    uint8_t IdLen;
    char Id[16];
    uint8_t Set[EditKeyMax + 1];
};

inline const PickKeyBlock PickKeys = {
    16,
    {'d', 'l', 'p', 'i', 'c', 'k', ' ', 'k', 'e', 'y', ' ', 'a', 'r', 'r', 'a', 'y'},
    {
        0x03, 0x00, 0x48, 0x02,  // Up          PKSUp
        0x03, 0x00, 0x50, 0x03,  // Down        PKSDown
        0x03, 0x00, 0x49, 0x04,  // PgUp        PKSPgUp
        0x03, 0x00, 0x51, 0x05,  // PgDn        PKSPgDn
        0x03, 0x00, 0x4B, 0x06,  // Left        PKSLeft
        0x03, 0x00, 0x4D, 0x07,  // Right       PKSRight
        0x03, 0x00, 0x3B, 0x0A,  // F1          PKSHelp
        0x03, 0x00, 0x47, 0x0B,  // Home        PKSHome
        0x03, 0x00, 0x4F, 0x0C,  // End         PKSEnd
        0x02, 0x05, 0x02,        // ^E          PKSUp
        0x02, 0x17, 0x02,        // ^W          PKSUp
        0x02, 0x18, 0x03,        // ^X          PKSDown
        0x02, 0x1A, 0x03,        // ^Z          PKSDown
        0x02, 0x12, 0x04,        // ^R          PKSPgUp
        0x02, 0x03, 0x05,        // ^C          PKSPgDn
        0x02, 0x13, 0x06,        // ^S          PKSLeft
        0x02, 0x04, 0x07,        // ^D          PKSRight
        0x02, 0x1B, 0x08,        // Esc         PKSExit
        0x02, 0x20, 0x0D,        // Space       PKSProbe
        0x02, 0x0D, 0x09,        // Enter       PKSSelect
        0x03, 0x11, 0x12, 0x0B,  // ^Q ^R       PKSHome
        0x03, 0x11, 0x03, 0x0C,  // ^Q ^C       PKSEnd
        0x00,
    },
};

inline const EditKeyBlock EditKeys = {
    16,
    {'d', 'l', 'e', 'd', 'i', 't', ' ', 'k', 'e', 'y', ' ', 'a', 'r', 'r', 'a', 'y'},
    {
        0x03, 0x00, 0x00, 0x04,  // key word 0 (Ctrl-Break)  RSquit
        0x03, 0x00, 0x3B, 0x13,  // F1          RShelp
        0x03, 0x00, 0x47, 0x06,  // Home        RShome
        0x03, 0x00, 0x4B, 0x08,  // Left        RSleft
        0x03, 0x00, 0x4D, 0x09,  // Right       RSright
        0x03, 0x00, 0x4F, 0x07,  // End         RSend
        0x03, 0x00, 0x52, 0x12,  // Ins         RSins
        0x03, 0x00, 0x53, 0x0D,  // Del         RSdel
        0x03, 0x00, 0x73, 0x0A,  // Ctrl-Left   RSwordLeft
        0x03, 0x00, 0x74, 0x0B,  // Ctrl-Right  RSwordRight
        0x03, 0x00, 0x75, 0x0E,  // Ctrl-End    RSdelEol
        0x03, 0x00, 0x77, 0x0F,  // Ctrl-Home   RSdelBol
        0x02, 0x01, 0x0A,        // ^A          RSwordLeft
        0x02, 0x04, 0x09,        // ^D          RSright
        0x02, 0x06, 0x0B,        // ^F          RSwordRight
        0x02, 0x07, 0x0D,        // ^G          RSdel
        0x02, 0x08, 0x0C,        // Backspace   RSback
        0x02, 0x0D, 0x03,        // Enter       RSenter
        0x02, 0x10, 0x02,        // ^P          RSctrlChar
        0x02, 0x12, 0x05,        // ^R          RSrestore
        0x02, 0x13, 0x08,        // ^S          RSleft
        0x02, 0x14, 0x11,        // ^T          RSdelWord
        0x02, 0x18, 0x10,        // ^X          RSdelLine
        0x02, 0x19, 0x10,        // ^Y          RSdelLine
        0x02, 0x1B, 0x04,        // Esc         RSquit
        0x02, 0x7F, 0x0C,        // Ctrl-Backspace  RSback
        0x03, 0x11, 0x04, 0x07,  // ^Q ^D       RSend
        0x03, 0x11, 0x0C, 0x05,  // ^Q ^L       RSrestore
        0x03, 0x11, 0x13, 0x06,  // ^Q ^S       RShome
        0x03, 0x11, 0x19, 0x0E,  // ^Q ^Y       RSdelEol
        0x00,
    },
};

// The tables under their own names.
inline const uint8_t (&PickKeySet)[PickKeyMax + 1] = PickKeys.Set;
inline const uint8_t (&EditKeySet)[EditKeyMax + 1] = EditKeys.Set;

// Reads keys with KeyPtr until they form a command of KeySet, a printable
// character (AlphaCmd) or an unknown key (NoCmd). ChWord holds the last key
// word read.
uint8_t GetCommand(std::span<const uint8_t> KeySet, KeyFunc KeyPtr, uint16_t& ChWord);

}  // namespace dlcmd
