/*
 * Loads a console font, decompressing it when needed, and parses either PSF layout into glyph
 * bytes and a table from characters to glyph numbers. ParsePsf empties the font and picks the
 * parser by the leading magic bytes. Both parsers check the sizes in the header against the data
 * before copying glyphs, then walk the Unicode table, keeping single characters and skipping
 * sequences. After a failure the font may be partly filled, so it is usable only when the result
 * is true.
 */
#include "tools/mkfont/psf.h"

#include <zlib.h>

#include <vector>

#include "pc/cp866.h"

namespace mkfont {

namespace {

// The limit, 4 MiB, applies to the data after decompression.
constexpr size_t MaxFileBytes = 4u << 20;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool parsePsf1(const std::vector<uint8_t>& d, PsfFont& f, std::string& err) {
    if (d.size() < 4) {
        err = "truncated PSF1 header";
        return false;
    }
    uint8_t mode = d[2];
    f.width = 8;
    f.rowBytes = 1;
    f.height = d[3];
    // Bit 0 of the mode doubles the glyph count and either of bits 1 and 2 announces a table: mode
    // 3 means 512 glyphs with a table.
    f.count = (mode & 0x01) ? 512 : 256;
    f.hasTable = (mode & 0x06) != 0;
    if (f.height == 0) {
        err = "glyph height is 0";
        return false;
    }
    size_t bytes = size_t(f.count) * size_t(f.height);
    if (d.size() - 4 < bytes) {
        err = "truncated glyph data";
        return false;
    }
    f.glyphs.assign(d.begin() + 4, d.begin() + 4 + long(bytes));
    if (!f.hasTable) return true;
    size_t i = 4 + bytes;
    // Entries are two bytes, hence i + 1. A table that ends early is accepted, and the remaining
    // glyphs simply get no characters.
    for (int g = 0; g < f.count && i + 1 < d.size(); ++g) {
        bool seq = false;  // after 0xFFFE come sequences, not single characters
        while (i + 1 < d.size()) {
            uint16_t u = uint16_t(d[i] | d[i + 1] << 8);
            i += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) seq = true;
            else if (!seq) f.unicode.emplace(u, g);
        }
    }
    return true;
}

bool parsePsf2(const std::vector<uint8_t>& d, PsfFont& f, std::string& err) {
    if (d.size() < 32) {
        err = "truncated PSF2 header";
        return false;
    }
    uint32_t headerSize = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]);
    uint32_t charSize = le32(&d[20]), height = le32(&d[24]), width = le32(&d[28]);
    // These bounds also keep the arithmetic below small: at most 65536 glyphs of 64 rows of 8
    // bytes, 33554432 bytes.
    if (width == 0 || width > 64 || height == 0 || height > 64 || count == 0 || count > 65536) {
        err = "implausible PSF2 header (" + std::to_string(width) + "x" + std::to_string(height) + ", " +
              std::to_string(count) + " glyphs)";
        return false;
    }
    f.width = int(width);
    f.height = int(height);
    f.count = int(count);
    // Each row is padded to whole bytes: a width of 12 takes 2.
    f.rowBytes = int((width + 7) / 8);
    f.hasTable = (flags & 1) != 0;
    if (charSize != height * uint32_t(f.rowBytes)) {
        err = "PSF2 glyph size does not match its width and height";
        return false;
    }
    // Must come before the subtraction below, which is unsigned and would wrap if the header were
    // larger than the data.
    if (headerSize < 32 || headerSize > d.size()) {
        err = "bad PSF2 header size";
        return false;
    }
    size_t bytes = size_t(count) * charSize;
    if (d.size() - headerSize < bytes) {
        err = "truncated glyph data";
        return false;
    }
    f.glyphs.assign(d.begin() + long(headerSize), d.begin() + long(headerSize + bytes));
    if (!f.hasTable) return true;
    size_t i = headerSize + bytes;
    for (int g = 0; g < f.count && i < d.size(); ++g) {
        std::string single;
        bool seq = false;
        while (i < d.size()) {
            uint8_t b = d[i++];
            // 0xFF and 0xFE never occur in UTF-8, so the bytes can be split at them before
            // decoding.
            if (b == 0xFF) break;
            if (b == 0xFE) seq = true;
            else if (!seq) single += char(b);
        }
        std::vector<uint32_t> cps;
        if (!pc::cp866::DecodeUtf8(single, cps)) {
            err = "malformed UTF-8 in the Unicode table (glyph " + std::to_string(g) + ")";
            return false;
        }
        for (uint32_t cp : cps) f.unicode.emplace(cp, g);
    }
    return true;
}

}  // namespace

bool ReadFontFile(const std::string& path, std::vector<uint8_t>& data, std::string& err) {
    data.clear();
    gzFile gz = gzopen(path.c_str(), "rb");  // reads plain files as they are
    if (!gz) {
        err = "cannot open " + path;
        return false;
    }
    uint8_t buf[65536];
    for (;;) {
        int n = gzread(gz, buf, sizeof buf);
        if (n < 0) {
            int code = 0;
            // The text of gzerror belongs to the stream, so it is copied before gzclose.
            err = path + ": " + gzerror(gz, &code);
            gzclose(gz);
            return false;
        }
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
        // Tested after each block, so a small compressed file that expands enormously is stopped
        // at most 64 KiB past the limit.
        if (data.size() > MaxFileBytes) {
            err = path + ": too large for a console font";
            gzclose(gz);
            return false;
        }
    }
    gzclose(gz);
    return true;
}

bool ParsePsf(const std::vector<uint8_t>& data, PsfFont& font, std::string& err) {
    font = PsfFont();
    if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) return parsePsf1(data, font, err);
    if (data.size() >= 4 && le32(data.data()) == 0x864AB572) return parsePsf2(data, font, err);
    err = "not a PSF font";
    return false;
}

}  // namespace mkfont
