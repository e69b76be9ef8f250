// Reads an indexed PNG (a snapshot) back into palette indices, for tests.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct IndexedPng {
    bool ok = false;
    unsigned width = 0, height = 0;
    std::vector<uint32_t> palette;  // 0xRRGGBB
    std::vector<uint8_t> pixels;    // one palette index per pixel
    uint32_t rgb(unsigned x, unsigned y) const { return palette.at(pixels.at(size_t(y) * width + x)); }
};

// The libpng part on an open file; errors come back by longjmp, so it
// holds no C++ objects of its own and leaves the file to the caller.
inline bool ReadIndexedPngFile(FILE* f, IndexedPng& r) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    png_colorp pal;
    int n = 0;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &pal, &n))
        for (int i = 0; i < n; ++i) r.palette.push_back(uint32_t(pal[i].red) << 16 | pal[i].green << 8 | pal[i].blue);
    png_set_packing(png);
    png_read_update_info(png, info);
    r.pixels.resize(size_t(r.width) * r.height);
    for (unsigned y = 0; y < r.height; ++y) png_read_row(png, r.pixels.data() + size_t(y) * r.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

inline IndexedPng ReadIndexedPng(const std::string& path) {
    IndexedPng r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    bool ok = ReadIndexedPngFile(f, r);
    std::fclose(f);
    if (!ok) return IndexedPng();
    r.ok = !r.palette.empty();
    return r;
}
