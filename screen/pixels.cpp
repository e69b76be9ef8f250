// Pixel lines and bars on the graphics screen. Pixels change a byte (8
// pixels) at a time: a bit mask selects them, the colour is combined with
// the old pixels by PutMode, as the Graphics Controller does it.
#include <algorithm>
#include <mutex>

#include "screen/internal.h"

namespace tograph {

using namespace internal;

namespace {

constexpr int Width = pc::ScreenWidth;
constexpr int Height = pc::ScreenHeight;

pc::RasterOp Op() { return pc::RasterOp(screen.PutMode & 0x18); }

bool PatternBit(int k) { return (screen.LinePattrn >> (7 - (k & 7))) & 1; }

uint8_t RotateRight(uint8_t v, int n) {
    n &= 7;
    return n ? uint8_t(v >> n | v << (8 - n)) : v;
}

// Pixels x0 <= x < x1 of line y, those of each byte whose bits are set in
// pattern (laid on screen columns), in partial and whole bytes.
void Span(int y, int x0, int x1, uint8_t pattern, uint8_t c) {
    pc::Adapter& a = pc::adapter();
    const int firstByte = x0 >> 3, lastByte = (x1 - 1) >> 3;
    const uint8_t leftMask = uint8_t(0xFF >> (x0 & 7));
    const uint8_t rightMask = uint8_t(0xFF << (7 - ((x1 - 1) & 7)));
    if (firstByte == lastByte) {
        a.Combine(y, firstByte, uint8_t(pattern & leftMask & rightMask), c, Op());
        return;
    }
    a.Combine(y, firstByte, uint8_t(pattern & leftMask), c, Op());
    for (int b = firstByte + 1; b < lastByte; ++b) a.Combine(y, b, pattern, c, Op());
    a.Combine(y, lastByte, uint8_t(pattern & rightMask), c, Op());
}

}  // namespace

void VertLine(uint16_t X, uint16_t Y, uint16_t Len, uint16_t Color) {
    if (!Drawing() || X >= Width) return;
    std::lock_guard g(DrawBusy);
    drawn.Begin();
    const int end = std::min(int(Y) + int(Len), Height);
    // Bit 7 of the pattern falls on Y.
    pc::adapter().CombineColumn(X, Y, end, screen.LinePattrn, uint8_t(Color), Op());
    drawn.Cover(X, Y, X + 1, end);
    drawn.End();
}

void HorizLine(uint16_t X, uint16_t Y, uint16_t Len, uint16_t Color) {
    const int end = std::min(int(X) + int(Len), Width);
    if (!Drawing() || Y >= Height || X >= end) return;
    std::lock_guard g(DrawBusy);
    drawn.Begin();
    // Bit 7 of the pattern falls on X.
    Span(Y, X, end, RotateRight(screen.LinePattrn, X & 7), uint8_t(Color));
    drawn.Cover(X, Y, end, Y + 1);
    drawn.End();
}

void Line(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, uint16_t Color) {
    if (!Drawing()) return;
    if (X2 < X1) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    const int dx = X2 - X1, dy = std::abs(int(Y2) - int(Y1));
    const int ystep = Y2 >= Y1 ? 1 : -1;
    const uint8_t c = uint8_t(Color);
    pc::Adapter& a = pc::adapter();
    std::lock_guard g(DrawBusy);
    drawn.Begin();
    drawn.Cover(X1, std::min(Y1, Y2), X2 + 1, std::max(Y1, Y2) + 1);
    int x = X1, y = Y1;
    if (dy < dx) {
        // Flat: the pixels of one byte and row are collected and written
        // together.
        int byteX = -1, byteY = -1;
        uint8_t bits = 0;
        const auto flush = [&] {
            if (bits && byteY < Height && byteX < Width / 8) a.Combine(byteY, byteX, bits, c, Op());
            bits = 0;
        };
        int e = dx;
        for (int k = 0; k < dx; ++k) {
            if ((x >> 3) != byteX || y != byteY) {
                flush();
                byteX = x >> 3;
                byteY = y;
            }
            if (PatternBit(x)) bits = uint8_t(bits | 0x80 >> (x & 7));
            e -= 2 * dy;
            if (e < 0) {
                e += 2 * dx;
                y += ystep;
            }
            ++x;
        }
        flush();
    } else {
        int e = dy;
        for (int k = 0; k < dy; ++k) {
            if (PatternBit(k) && x < Width && y < Height) a.Combine(y, x >> 3, uint8_t(0x80 >> (x & 7)), c, Op());
            e -= 2 * dx;
            if (e < 0) {
                e += 2 * dy;
                ++x;
            }
            y += ystep;
        }
    }
    drawn.End();
}

void Bar(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, uint16_t Color) {
    const int x2 = std::min(int(X2), Width), y2 = std::min(int(Y2), Height);
    if (!Drawing() || X1 >= x2 || Y1 >= y2) return;
    std::lock_guard g(DrawBusy);
    drawn.Begin();
    for (int y = Y1; y < y2; ++y) Span(y, X1, x2, 0xFF, uint8_t(Color));
    drawn.Cover(X1, Y1, x2, y2);
    drawn.End();
}

}  // namespace tograph
