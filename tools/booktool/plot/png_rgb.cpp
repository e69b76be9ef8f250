/*
 * Turns RGB pixels into a PNG held in a string: EncodePng checks the size, and Encode drives
 * libpng, which passes its output piece by piece to Append.
 */
#include "tools/booktool/plot/png_rgb.h"

#include <png.h>

namespace booktool {

namespace {

// The io pointer is the string that Encode gave to png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// Given because libpng replaces a null flush function with its own, which expects a FILE.
void NoFlush(png_structp) {}

// The libpng part: its errors come back by longjmp, so it holds no C++
// objects of its own.
bool Encode(int width, int height, const uint8_t* rgb, std::string* png) {
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!p) return false;
    png_infop info = png_create_info_struct(p);
    // An error in a libpng call below jumps back here with a value other than 0, so this branch
    // cleans up for all of them.
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(p, png, Append, NoFlush);
    png_set_IHDR(p, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    // Rows are packed without padding: at a width of 800, row 2 starts at byte 4800.
    for (int y = 0; y < height; ++y) png_write_row(p, const_cast<png_bytep>(rgb + size_t(y) * size_t(width) * 3));
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return true;
}

}  // namespace

bool EncodePng(int width, int height, const std::vector<uint8_t>& rgb, std::string& png, std::string& err) {
    png.clear();
    // The size is checked first, since Encode trusts width and height and would read past the end
    // of a shorter buffer.
    if (rgb.size() != size_t(width) * size_t(height) * 3 || !Encode(width, height, rgb.data(), &png)) {
        err = "cannot encode the picture as PNG";
        return false;
    }
    return true;
}

}  // namespace booktool
