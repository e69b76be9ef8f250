/*
 * Translates between the one-byte codes of code page 866 and Unicode, with UTF-8 as the outside
 * form. Two tables cover codes 0-31 and 128-255, and the codes between are ASCII except 127. Text
 * conversion is strict: FromUtf8 decodes the whole input first, then looks up each code point, and
 * fails on the first one without a code. The name functions work differently: bytes below 128 pass
 * unchanged in both directions, and NameToScreen puts a question mark where it has no code instead
 * of failing. No state is kept between calls.
 */
#include "pc/cp866.h"

#include <cstdio>

namespace pc::cp866 {

namespace {

// Codes 0-31: the PC's graphic characters; 0 is shown blank.
// clang-format off: eight codes to a row
const uint16_t Low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Codes 128-255.
const uint16_t High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

}  // namespace

uint32_t ToUnicode(uint8_t code) {
    if (code < 32) return Low[code];
    // 127 lies in the ASCII range but has a glyph of its own, so it must be caught before the next
    // test returns the code unchanged.
    if (code == 127) return 0x2302;
    if (code < 128) return code;
    return High[code - 128];
}

int FromUnicode(uint32_t cp) {
    // 127 is left out here because U+007F has no code. It falls through both searches to -1, as do
    // U+0000 to U+001F.
    if (cp >= 32 && cp < 127) return int(cp);
    for (int c = 128; c < 256; ++c)
        if (High[c - 128] == cp) return c;
    if (cp == 0x2302) return 127;
    // Starts at 1 because Low[0] is a blank, and a blank already came back as 32 above.
    for (int c = 1; c < 32; ++c)
        if (Low[c] == cp) return c;
    return -1;
}

namespace {

// Decodes the UTF-8 sequence at in[i] into cp and moves i past it; false,
// with i unmoved, when no valid sequence starts there.
bool NextUtf8(const std::string& in, size_t& i, uint32_t& cp) {
    // The caller guarantees i < in.size(); the first read and the subtraction n - i - 1 both rely
    // on it.
    const size_t n = in.size();
    unsigned char b = uint8_t(in[i]);
    int more;
    if (b < 0x80) {
        cp = b;
        more = 0;
    } else if (b >= 0xC2 && b < 0xE0) {
        cp = b & 0x1F;
        more = 1;
    } else if (b >= 0xE0 && b < 0xF0) {
        cp = b & 0x0F;
        more = 2;
    } else if (b >= 0xF0 && b < 0xF5) {
        cp = b & 0x07;
        more = 3;
    } else return false;
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the
    // string is refused without reading past it.
    if (n - i - 1 < size_t(more)) return false;
    for (int k = 1; k <= more; ++k) {
        unsigned char c = uint8_t(in[i + size_t(k)]);
        if ((c & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 98 BA gives 2, then 0x98, then 0x263A.
        cp = cp << 6 | (c & 0x3F);
    }
    // Overlong three- and four-byte forms, surrogates, beyond U+10FFFF.
    if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)) return false;
    if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return false;
    i += size_t(more) + 1;
    return true;
}

}  // namespace

bool DecodeUtf8(const std::string& in, std::vector<uint32_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        uint32_t cp;
        // On failure out keeps the code points decoded before the bad sequence.
        if (!NextUtf8(in, i, cp)) return false;
        out.push_back(cp);
    }
    return true;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // Example: U+0410 becomes 0xC0 | 0x10 = D0, then 0x80 | 0x10 = 90.
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool FromUtf8(const std::string& in, std::string& out, std::string* bad) {
    out.clear();
    std::vector<uint32_t> cps;
    if (!DecodeUtf8(in, cps)) {
        if (bad) *bad = "malformed UTF-8";
        return false;
    }
    for (uint32_t cp : cps) {
        int c = FromUnicode(cp);
        // Control characters end up here too: a line feed in the text fails with bad set to
        // U+000A. out then holds the codes converted so far.
        if (c < 0) {
            if (bad) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
                *bad = buf;
            }
            return false;
        }
        out += char(c);
    }
    return true;
}

std::string ToUtf8(const uint8_t* codes, size_t n) {
    std::string s;
    // Only an estimate: box-drawing characters take three bytes each, and the string grows when
    // needed.
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) AppendUtf8(s, ToUnicode(codes[i]));
    return s;
}

std::string NameToScreen(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        uint32_t cp;
        if (!NextUtf8(name, i, cp)) {
            out += '?';
            // Skips one byte only, so a valid character right after a stray byte is still decoded.
            ++i;
            continue;
        }
        // ASCII as it is; above it only the letters and signs of codes
        // 128-255: the glyphs of codes 0-31 stand for control characters in
        // a name, and a name shown with them could not be typed back.
        const int c = cp < 0x80 ? int(cp) : FromUnicode(cp);
        // U+263A has code 1, which is below 0x80, so it becomes a question mark; U+0410 has code
        // 128 and is kept.
        out += c < 0 || (cp >= 0x80 && c < 0x80) ? '?' : char(c);
    }
    return out;
}

std::string NameFromScreen(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const uint8_t c = uint8_t(ch);
        // Low codes must not go through ToUnicode, which would turn code 1 into a smiley instead
        // of leaving the byte as it is.
        if (c < 0x80) out += ch;
        else AppendUtf8(out, ToUnicode(c));
    }
    return out;
}

}  // namespace pc::cp866
