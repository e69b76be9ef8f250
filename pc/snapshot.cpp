/*
 * Saves the screen as a 4-bit indexed PNG. WriteSnapshot renders the frame, WritePng packs it and
 * owns the file, and WriteIndexed makes the libpng calls. A file that could not be completed is
 * removed.
 */
#include "pc/snapshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "pc/adapter.h"

namespace pc {

namespace {

// The libpng part, free of C++ objects, since errors leave it by longjmp.
bool WriteIndexed(FILE* f, const uint8_t* rows /* 320 bytes a row */) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call jumps back here, and setjmp then returns nonzero. The
    // structures are freed, while f stays open for the caller to close.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xAA5500 gives 170, 85, 0.
        palette[i].red = png_byte(EgaPalette[i] >> 16);
        palette[i].green = png_byte(EgaPalette[i] >> 8);
        palette[i].blue = png_byte(EgaPalette[i]);
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < ScreenHeight; ++y) png_write_row(png, const_cast<png_bytep>(rows + y * (ScreenWidth / 2)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* pixels, std::string& err) {
    // Two pixels a byte, the left one in the high nibble.
    std::vector<uint8_t> packed(size_t(ScreenWidth / 2) * ScreenHeight);
    // Colours 1 and 14 side by side become the byte 0x1E.
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = uint8_t((pixels[2 * i] & 15) << 4 | (pixels[2 * i + 1] & 15));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        err = "cannot create " + path;
        return false;
    }
    bool ok = WriteIndexed(f, packed.data());
    // fclose stands first so that the file is closed after a failure too, and a write error that
    // shows only at closing counts.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        err = "cannot write " + path;
    }
    return ok;
}

bool WriteSnapshot(const std::string& path, std::string& err) {
    std::vector<uint8_t> frame(size_t(ScreenWidth) * ScreenHeight);
    adapter().Render(frame.data());
    return WritePng(path, frame.data(), err);
}

}  // namespace pc
