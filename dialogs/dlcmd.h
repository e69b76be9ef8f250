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

#include "pc/keys.h"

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

// Key bytes by name; the command bytes are the PKS... numbers of dlpick.h and
// the RS... numbers of dledit.h. One entry a line.
// clang-format off
inline const PickKeyBlock PickKeys = {
    16,
    {'d', 'l', 'p', 'i', 'c', 'k', ' ', 'k', 'e', 'y', ' ', 'a', 'r', 'r', 'a', 'y'},
    {
        0x03, 0, pc::keys::UpScan, 0x02,                              // PKSUp
        0x03, 0, pc::keys::DownScan, 0x03,                            // PKSDown
        0x03, 0, pc::keys::PgUpScan, 0x04,                            // PKSPgUp
        0x03, 0, pc::keys::PgDnScan, 0x05,                            // PKSPgDn
        0x03, 0, pc::keys::LeftScan, 0x06,                            // PKSLeft
        0x03, 0, pc::keys::RightScan, 0x07,                           // PKSRight
        0x03, 0, pc::keys::F1Scan, 0x0A,                              // PKSHelp
        0x03, 0, pc::keys::HomeScan, 0x0B,                            // PKSHome
        0x03, 0, pc::keys::EndScan, 0x0C,                             // PKSEnd
        0x02, pc::keys::CtrlChar('E'), 0x02,                          // PKSUp
        0x02, pc::keys::CtrlChar('W'), 0x02,                          // PKSUp
        0x02, pc::keys::CtrlChar('X'), 0x03,                          // PKSDown
        0x02, pc::keys::CtrlChar('Z'), 0x03,                          // PKSDown
        0x02, pc::keys::CtrlChar('R'), 0x04,                          // PKSPgUp
        0x02, pc::keys::CtrlChar('C'), 0x05,                          // PKSPgDn
        0x02, pc::keys::CtrlChar('S'), 0x06,                          // PKSLeft
        0x02, pc::keys::CtrlChar('D'), 0x07,                          // PKSRight
        0x02, pc::keys::EscChar, 0x08,                                // PKSExit
        0x02, ' ', 0x0D,                                              // PKSProbe
        0x02, pc::keys::EnterChar, 0x09,                              // PKSSelect
        0x03, pc::keys::CtrlChar('Q'), pc::keys::CtrlChar('R'), 0x0B,  // PKSHome
        0x03, pc::keys::CtrlChar('Q'), pc::keys::CtrlChar('C'), 0x0C,  // PKSEnd
        0x00,
    },
};

inline const EditKeyBlock EditKeys = {
    16,
    {'d', 'l', 'e', 'd', 'i', 't', ' ', 'k', 'e', 'y', ' ', 'a', 'r', 'r', 'a', 'y'},
    {
        0x03, 0, 0, 0x04,                                             // Ctrl-Break (key word 0)  RSquit
        0x03, 0, pc::keys::F1Scan, 0x13,                              // RShelp
        0x03, 0, pc::keys::HomeScan, 0x06,                            // RShome
        0x03, 0, pc::keys::LeftScan, 0x08,                            // RSleft
        0x03, 0, pc::keys::RightScan, 0x09,                           // RSright
        0x03, 0, pc::keys::EndScan, 0x07,                             // RSend
        0x03, 0, pc::keys::InsScan, 0x12,                             // RSins
        0x03, 0, pc::keys::DelScan, 0x0D,                             // RSdel
        0x03, 0, pc::keys::CtrlLeftScan, 0x0A,                        // RSwordLeft
        0x03, 0, pc::keys::CtrlRightScan, 0x0B,                       // RSwordRight
        0x03, 0, pc::keys::CtrlEndScan, 0x0E,                         // RSdelEol
        0x03, 0, pc::keys::CtrlHomeScan, 0x0F,                        // RSdelBol
        0x02, pc::keys::CtrlChar('A'), 0x0A,                          // RSwordLeft
        0x02, pc::keys::CtrlChar('D'), 0x09,                          // RSright
        0x02, pc::keys::CtrlChar('F'), 0x0B,                          // RSwordRight
        0x02, pc::keys::CtrlChar('G'), 0x0D,                          // RSdel
        0x02, pc::keys::BackspaceChar, 0x0C,                          // RSback
        0x02, pc::keys::EnterChar, 0x03,                              // RSenter
        0x02, pc::keys::CtrlChar('P'), 0x02,                          // RSctrlChar
        0x02, pc::keys::CtrlChar('R'), 0x05,                          // RSrestore
        0x02, pc::keys::CtrlChar('S'), 0x08,                          // RSleft
        0x02, pc::keys::CtrlChar('T'), 0x11,                          // RSdelWord
        0x02, pc::keys::CtrlChar('X'), 0x10,                          // RSdelLine
        0x02, pc::keys::CtrlChar('Y'), 0x10,                          // RSdelLine
        0x02, pc::keys::EscChar, 0x04,                                // RSquit
        0x02, pc::keys::CtrlBackspaceChar, 0x0C,                      // RSback
        0x03, pc::keys::CtrlChar('Q'), pc::keys::CtrlChar('D'), 0x07,  // RSend
        0x03, pc::keys::CtrlChar('Q'), pc::keys::CtrlChar('L'), 0x05,  // RSrestore
        0x03, pc::keys::CtrlChar('Q'), pc::keys::CtrlChar('S'), 0x06,  // RShome
        0x03, pc::keys::CtrlChar('Q'), pc::keys::CtrlChar('Y'), 0x0E,  // RSdelEol
        0x00,
    },
};
// clang-format on

// The tables under their own names.
inline const uint8_t (&PickKeySet)[PickKeyMax + 1] = PickKeys.Set;
inline const uint8_t (&EditKeySet)[EditKeyMax + 1] = EditKeys.Set;

// Reads keys with KeyPtr until they form a command of KeySet, a printable
// character (AlphaCmd) or an unknown key (NoCmd). ChWord holds the last key
// word read.
uint8_t GetCommand(std::span<const uint8_t> KeySet, KeyFunc KeyPtr, uint16_t& ChWord);

}  // namespace dlcmd
