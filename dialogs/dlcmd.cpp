#include "dialogs/dlcmd.h"

#include "dialogs/dlserv.h"

namespace dlcmd {

namespace {

enum class Match { None, Partial, Full };

// The first entry of the table that agrees with the keys so far. An entry
// with fewer key bytes than the buffer holds cannot agree, so the buffer
// never grows beyond the longest entry. Sets cmd on a full match.
Match FindEntry(std::span<const uint8_t> table, const uint8_t* buf, size_t len, uint8_t& cmd) {
    size_t i = 0;
    while (i < table.size() && table[i] != 0) {
        size_t n = table[i];
        size_t keys = n - 1;
        if (i + n >= table.size()) break;  // an entry running past the table ends it
        const uint8_t* k = &table[i + 1];
        if (keys >= len) {
            bool agree = true;
            for (size_t j = 0; j < len && agree; ++j) agree = k[j] == buf[j];
            if (agree) {
                if (keys == len) {
                    cmd = table[i + n];
                    return Match::Full;
                }
                return Match::Partial;
            }
        }
        i += n + 1;
    }
    return Match::None;
}

}  // namespace

uint8_t GetCommand(std::span<const uint8_t> KeySet, KeyFunc KeyPtr, uint16_t& ChWord) {
    uint8_t buf[256];
    size_t len = 0;
    for (;;) {
        uint16_t w = KeyPtr();
        ChWord = w;
        uint8_t c = uint8_t(w & 0xFF);
        if (c == 0) {
            buf[len++] = 0;
            c = uint8_t(w >> 8);
        } else if (len > 0 && options.MapCtrlKeys) {
            c = uint8_t(dlserv::Upcase(char(c)));
            if (c >= 0x41 && c <= 0x5F) c = uint8_t(c - 0x40);
        }
        buf[len++] = c;
        uint8_t cmd = NoCmd;
        switch (FindEntry(KeySet, buf, len, cmd)) {
        case Match::Full: return cmd;
        case Match::Partial:
            if (len + 2 > sizeof buf) return NoCmd;
            continue;
        case Match::None:
            // One plain key with a printable character; an extended key
            // (two bytes) is never a character.
            if (len == 1 && c >= 0x20 && c != 0x7F) return AlphaCmd;
            return NoCmd;
        }
    }
}

}  // namespace dlcmd
