/*
 * Supplies log text and reads back pictures, so that a plot can be tested by its pixels. HandLog
 * is small enough to check by eye, while LongLog computes a run of a chosen length with the same
 * 11 columns. ReadRgbPng turns a PNG into packed RGB bytes, and CountNear and Colours look at
 * these through RgbPicture::At. A picture that could not be read keeps width and height 0, so both
 * counts are 0 for it.
 */
#include "tests/booktool/train_logs.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace booktooltest {

const char* const LogHeader = "seconds,count,walk,error,wrong,average,average_red,average_blue,page,holes,event";

// The numbers agree with each other. In book mode count grows by 24 and average is error / 24
// (96.5 / 24 = 4.0208); in page mode both use 12 (2.5 / 12 = 0.2083). The row at 0.161 has no red
// average, to cover an empty field among numbers.
const char* const HandLog =
    "seconds,count,walk,error,wrong,average,average_red,average_blue,page,holes,event\n"
    "0.000,24,G,96.5,10,4.020833333333333,4.5,3.5416666666666665,0,0,\n"
    "0.011,48,H,120.25,11,5.010416666666667,5.25,4.770833333333333,0,0,\n"
    "0.022,72,H,60.125,8,2.5052083333333335,2.75,2.2604166666666665,0,0,\n"
    "0.033,96,G,60.125,8,2.5052083333333335,2.75,2.2604166666666665,0,0,\n"
    "0.044,120,H,31.75,5,1.3229166666666667,1.5,1.1458333333333333,0,0,\n"
    "0.055,144,G,31.75,5,1.3229166666666667,1.5,1.1458333333333333,0,0,\n"
    "0.060,144,,,,,,,,,save\n"
    "0.071,168,G,12.5,3,0.52083333333333337,0.625,0.41666666666666669,0,0,\n"
    "0.080,168,,,,,,,,,bump 0.25\n"
    "0.091,192,G,40.5,6,1.6875,1.75,1.625,0,0,\n"
    "0.102,216,H,8.25,2,0.34375,0.375,0.3125,0,0,\n"
    "0.110,216,,,,,,,,,holes 1\n"
    "0.121,240,G,9.125,2,0.38020833333333331,0.4375,0.32291666666666669,0,1,\n"
    "0.130,240,,,,,,,,,page mode\n"
    "0.141,252,G,2.5,1,0.20833333333333334,0.25,0.16666666666666666,1,1,\n"
    "0.150,252,,,,,,,,,weights\n"
    "0.161,264,G,1.75,1,0.14583333333333334,,0.14583333333333334,1,1,\n"
    "0.170,264,,,,,,,,,targets\n"
    "0.181,276,G,0.5,0,0.041666666666666664,0.0625,0.020833333333333332,1,1,\n"
    "0.190,276,,,,,,,,,next page\n"
    "0.201,288,G,4.25,1,0.35416666666666669,0.375,0.33333333333333331,2,1,\n"
    "0.210,288,,,,,,,,,book mode\n"
    "0.221,312,G,3.0625,1,0.12760416666666666,0.15,0.10520833333333333,0,1,\n"
    "0.232,336,H,2.875,1,0.11979166666666667,0.125,0.11458333333333333,0,1,\n"
    "0.243,360,G,2.875,1,0.11979166666666667,0.125,0.11458333333333333,0,1,\n"
    "0.250,360,,,,,,,,,quit\n";

std::string LongLog(int walks, bool commands) {
    // Keys are walk numbers, and of equal keys the map keeps the first. For 300 walks, next page
    // comes at 140 and book mode at 150; at 240 walks both would be 120 and book mode would be
    // dropped.
    const std::map<int, const char*> events = {{walks / 10, "save"},          {walks / 5, "bump 0.3"},
                                               {walks / 4, "holes 2"},        {walks / 3, "page mode"},
                                               {walks / 3 + 40, "next page"}, {walks / 2, "book mode"},
                                               {walks * 3 / 5, "weights"},    {walks * 7 / 10, "targets"}};
    std::string log = std::string(LogHeader) + "\n";
    char row[256];
    long count = 0, tick = 0;  // tick: hundredths of a second
    for (int i = 0; i < walks; ++i) {
        // With a single walk this is 0/0, but that walk is also the last one, for which share is
        // not used.
        const double share = double(i) / (walks - 1);
        const bool last = i == walks - 1;
        // The exponent goes from 3 to -12, with a ripple of up to 30 percent on top. Halfway, the
        // error is about 10^-4.5 and the wrong answers are 40 * 0.125 = 5, plus at most 1.
        const double error = last ? 0 : std::pow(10.0, 3 - 15 * share) * (1 + 0.3 * std::sin(i / 7.0));
        const int wrong = last ? 0 : int(40 * std::pow(1 - share, 3) + (i % 3) * 0.5);
        for (int k = 0; k < (last ? 1 : 4); ++k) {
            count += 4;
            // Each trial is 10 percent of the walk's error worse than the one before, so the G row
            // is the lowest of its four. Dividing by 90 and 110 puts red above the average and
            // blue below it.
            const double e = error * (1 + 0.1 * k);
            std::snprintf(row, sizeof row, "%ld.%02ld,%ld,%c,%.17g,%d,%.17g,%.17g,%.17g,0,0,\n", tick / 100, tick % 100,
                          count, k ? 'H' : 'G', e, wrong, e / 100, e / 90, e / 110);
            log += row;
        }
        // Advanced once a walk, so the four rows of a walk share one time, and a command after
        // walk 10 is stamped 0.11, the time of the next walk. Times therefore do not run
        // backwards.
        ++tick;
        const auto e = events.find(i);
        if (commands && e != events.end()) {
            std::snprintf(row, sizeof row, "%ld.%02ld,%ld,,,,,,,,,%s\n", tick / 100, tick % 100, count, e->second);
            log += row;
        }
    }
    if (commands) {
        std::snprintf(row, sizeof row, "%ld.%02ld,%ld,,,,,,,,,finish\n", tick / 100, tick % 100, count);
        log += row;
        std::snprintf(row, sizeof row, "%ld.%02ld,%ld,,,,,,,,,quit\n", tick / 100, tick % 100, count);
        log += row;
    }
    return log;
}

uint32_t RgbPicture::At(unsigned x, unsigned y) const {
    // For a width of 10, the pixel x = 2, y = 1 starts at byte (10 + 2) * 3 = 36.
    const size_t i = (size_t(y) * width + x) * 3;
    return uint32_t(pixels.at(i)) << 16 | uint32_t(pixels.at(i + 1)) << 8 | pixels.at(i + 2);
}

RgbPicture ReadRgbPng(const std::string& path) {
    RgbPicture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Must be read before format is overwritten below, as it describes the file and not the
    // converted pixels.
    p.rgbFile = (image.format & PNG_FORMAT_FLAG_COLOR) && !(image.format & PNG_FORMAT_FLAG_COLORMAP) &&
                !(image.format & PNG_FORMAT_FLAG_LINEAR);
    image.format = PNG_FORMAT_RGB;
    // The size macro depends on format, so the buffer can be sized only after RGB is chosen.
    p.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return p;
    }
    p.width = image.width;
    p.height = image.height;
    p.ok = true;
    return p;
}

size_t CountNear(const RgbPicture& p, uint32_t colour, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    size_t n = 0;
    for (unsigned y = y0; y < y1 && y < p.height; ++y)
        for (unsigned x = x0; x < x1 && x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            bool near = true;
            // Compared as int because the difference may be negative. 0xF7 still matches 0xFF at a
            // distance of 8; 0xF6 does not.
            for (int shift : {16, 8, 0})
                near = near && std::abs(int(c >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 8;
            n += near;
        }
    return n;
}

size_t Colours(const RgbPicture& p) {
    std::set<uint32_t> seen;
    for (unsigned y = 0; y < p.height; ++y)
        for (unsigned x = 0; x < p.width; ++x) seen.insert(p.At(x, y));
    return seen.size();
}

}  // namespace booktooltest
