// Key words of the PC keyboard BIOS by name. A key word holds the character
// code in the low byte (0 for function and cursor keys) and the key's scan
// code in the high byte. The names of the key scripts and of the screen log
// (pc/keywords.h) are built on these.
#pragma once
#include <cstdint>

namespace pc::keys {

// A key word made of its scan code and character code.
constexpr uint16_t Word(uint8_t scan, uint8_t ch = 0) { return uint16_t(scan << 8 | ch); }

// Scan codes.
constexpr uint8_t EscScan = 0x01, BackspaceScan = 0x0E, TabScan = 0x0F, EnterScan = 0x1C, SpaceScan = 0x39;
constexpr uint8_t F1Scan = 59, F2Scan = 60, F3Scan = 61, F4Scan = 62, F5Scan = 63, F6Scan = 64, F7Scan = 65,
                  F8Scan = 66, F9Scan = 67, F10Scan = 68;
constexpr uint8_t HomeScan = 71, UpScan = 72, PgUpScan = 73, LeftScan = 75, RightScan = 77, EndScan = 79, DownScan = 80,
                  PgDnScan = 81, InsScan = 82, DelScan = 83;
// F1 with Shift, Ctrl and Alt; F2 .. F10 follow each of them.
constexpr uint8_t ShiftF1Scan = 0x54, CtrlF1Scan = 0x5E, AltF1Scan = 0x68;
constexpr uint8_t CtrlLeftScan = 0x73, CtrlRightScan = 0x74, CtrlEndScan = 0x75, CtrlPgDnScan = 0x76,
                  CtrlHomeScan = 0x77, CtrlPgUpScan = 0x84;
// The keypad keys that are no cursor keys (its 7 8 9 4 6 1 2 3 0 . share
// the scan codes of Home Up PgUp Left Right End Down PgDn Ins Del).
constexpr uint8_t PadStarScan = 0x37, PadMinusScan = 0x4A, PadFiveScan = 0x4C, PadPlusScan = 0x4E;

// Character codes of the keys that type control characters.
constexpr uint8_t BackspaceChar = 0x08, TabChar = 0x09, CtrlEnterChar = 0x0A, EnterChar = 0x0D, EscChar = 0x1B,
                  CtrlBackspaceChar = 0x7F;

// Key words.
constexpr uint16_t Enter = Word(EnterScan, EnterChar), Esc = Word(EscScan, EscChar), Tab = Word(TabScan, TabChar),
                   Backspace = Word(BackspaceScan, BackspaceChar), Space = Word(SpaceScan, ' ');
constexpr uint16_t CtrlEnter = Word(EnterScan, CtrlEnterChar), ShiftTab = Word(TabScan),
                   CtrlBackspace = Word(BackspaceScan, CtrlBackspaceChar), CtrlBreak = 0x0000;
constexpr uint16_t Up = Word(UpScan), Down = Word(DownScan), Left = Word(LeftScan), Right = Word(RightScan);
constexpr uint16_t Home = Word(HomeScan), End = Word(EndScan), PgUp = Word(PgUpScan), PgDn = Word(PgDnScan),
                   Ins = Word(InsScan), Del = Word(DelScan);
constexpr uint16_t CtrlLeft = Word(CtrlLeftScan), CtrlRight = Word(CtrlRightScan), CtrlHome = Word(CtrlHomeScan),
                   CtrlEnd = Word(CtrlEndScan), CtrlPgUp = Word(CtrlPgUpScan), CtrlPgDn = Word(CtrlPgDnScan);
constexpr uint16_t F1 = Word(F1Scan), F2 = Word(F2Scan), F3 = Word(F3Scan), F4 = Word(F4Scan), F5 = Word(F5Scan),
                   F6 = Word(F6Scan), F7 = Word(F7Scan), F8 = Word(F8Scan), F9 = Word(F9Scan), F10 = Word(F10Scan);
// Function key n, 1 .. 10.
constexpr uint16_t F(int n) { return Word(uint8_t(F1Scan + n - 1)); }

// The scan code of the key of the main block that types an ASCII character
// on the US layout (with or without Shift), 0 for none.
constexpr uint8_t ScanOfAscii(char c) {
    const char* const plain[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
    const uint8_t rowStart[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; plain[r][i]; ++i)
            if (plain[r][i] == c || shifted[r][i] == c) return uint8_t(rowStart[r] + i);
    if (c == ' ') return SpaceScan;
    if (c == '\\' || c == '|') return 0x2B;
    return 0;
}

// The character code of Ctrl with a letter (either case): 1 .. 26.
constexpr uint8_t CtrlChar(char letter) { return uint8_t(letter & 0x1F); }
// The key word of Ctrl with a letter: its control character with the scan
// code of the letter's key.
constexpr uint16_t Ctrl(char letter) { return Word(ScanOfAscii(letter), CtrlChar(letter)); }

}  // namespace pc::keys
