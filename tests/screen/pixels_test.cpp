// Pixel lines and bars: end points, patterns, partial bytes and raster
// operations.
#include <set>
#include <utility>
#include <vector>

#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// Every pixel that is not black.
Pixels Lit() {
    Pixels p;
    for (int y = 0; y < pc::ScreenHeight; ++y)
        for (int x = 0; x < pc::ScreenWidth; ++x)
            if (Px(x, y)) p.insert({x, y});
    return p;
}

Pixels Row(int y, int x0, int x1) {
    Pixels p;
    for (int x = x0; x <= x1; ++x) p.insert({x, y});
    return p;
}

Pixels Column(int x, int y0, int y1) {
    Pixels p;
    for (int y = y0; y <= y1; ++y) p.insert({x, y});
    return p;
}

Pixels operator+(Pixels a, const Pixels& b) {
    a.insert(b.begin(), b.end());
    return a;
}

class PixelTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Graphics();
    }
};

TEST_F(PixelTest, EmptyShapesDrawNothing) {
    VertLine(5, 5, 0, 15);
    HorizLine(5, 5, 0, 15);
    Bar(10, 10, 10, 20, 15);
    Bar(10, 10, 20, 10, 15);
    Bar(20, 10, 10, 20, 15);  // right edge left of the left edge
    Line(7, 7, 7, 7, 15);
    EXPECT_EQ(LitPixels(), 0);
}

TEST_F(PixelTest, LinesExcludeTheirEndPoint) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        Pixels want;
    } cases[] = {
        {"ends exchanged", 10, 0, 0, 0, Row(0, 0, 9)},
        {"flat, one step down", 0, 0, 100, 1, Row(0, 0, 50) + Row(1, 51, 99)},
        {"flat, upwards", 0, 1, 100, 0, Row(1, 0, 50) + Row(0, 51, 99)},
        {"vertical", 3, 2, 3, 6, Column(3, 2, 5)},
        {"vertical, upwards", 3, 6, 3, 2, Column(3, 3, 6)},
        {"steep", 0, 0, 1, 10, Column(0, 0, 5) + Column(1, 6, 9)},
        {"diagonal", 0, 0, 4, 4, Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bar(0, 0, 640, 350, 0);
        Line(uint16_t(c.x1), uint16_t(c.y1), uint16_t(c.x2), uint16_t(c.y2), 12);
        EXPECT_EQ(Lit(), c.want);
        for (const auto& [x, y] : c.want) EXPECT_EQ(Px(x, y), 12);
    }
}

TEST_F(PixelTest, LinePatternIsHonoured) {
    screen.LinePattrn = 0xF0;
    VertLine(9, 20, 16, 10);
    EXPECT_EQ(Lit(), Column(9, 20, 23) + Column(9, 28, 31));
    Bar(0, 0, 640, 350, 0);
    // Horizontal: the pattern starts at X, also inside a byte.
    HorizLine(3, 5, 16, 10);
    EXPECT_EQ(Lit(), Row(5, 3, 6) + Row(5, 11, 14));
    Bar(0, 0, 640, 350, 0);
    // Flat lines lay the pattern on screen columns.
    Line(2, 7, 18, 7, 10);
    EXPECT_EQ(Lit(), Row(7, 2, 3) + Row(7, 8, 11) + Row(7, 16, 17));
    Bar(0, 0, 640, 350, 0);
    // Steep lines count from their first pixel.
    Line(30, 40, 30, 30, 10);
    EXPECT_EQ(Lit(), Column(30, 37, 40) + Column(30, 31, 32)) << "drawn upwards: pixels k = 0..3 are y = 40..37";
}

TEST_F(PixelTest, HorizLineAndBarCoverPartialAndWholeBytes) {
    struct Case {
        int x, len;
    } cases[] = {{5, 20}, {8, 8}, {2, 3}, {0, 640}, {7, 1}, {630, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Bar(0, 0, 640, 350, 0);
        HorizLine(uint16_t(c.x), 100, uint16_t(c.len), 6);
        EXPECT_EQ(Lit(), Row(100, c.x, std::min(c.x + c.len, 640) - 1));
    }
    Bar(0, 0, 640, 350, 0);
    Bar(3, 2, 21, 5, 9);
    EXPECT_EQ(Lit(), Row(2, 3, 20) + Row(3, 3, 20) + Row(4, 3, 20));
    EXPECT_EQ(Px(3, 2), 9);
    Bar(0, 0, 640, 350, 0);
    Bar(2, 0, 6, 1, 9);  // inside one byte
    EXPECT_EQ(Lit(), Row(0, 2, 5));
}

TEST_F(PixelTest, PutModeCombinesWithTheOldPixels) {
    struct Case {
        uint8_t mode;
        uint8_t want;
    } cases[] = {{MovePut, 0x6}, {AndPut, 0xA & 0x6}, {OrPut, 0xA | 0x6}, {XorPut, 0xA ^ 0x6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        screen.PutMode = MovePut;
        Bar(0, 0, 64, 10, 10);
        screen.PutMode = c.mode;
        Bar(4, 1, 60, 3, 6);
        HorizLine(1, 5, 40, 6);
        VertLine(50, 6, 2, 6);
        Line(0, 8, 30, 8, 6);
        EXPECT_EQ(Px(4, 1), c.want);
        EXPECT_EQ(Px(59, 2), c.want);
        EXPECT_EQ(Px(20, 5), c.want);
        EXPECT_EQ(Px(50, 7), c.want);
        EXPECT_EQ(Px(29, 8), c.want);
        EXPECT_EQ(Px(3, 1), 10);
        EXPECT_EQ(Px(60, 2), 10);
        EXPECT_EQ(Px(50, 8), 10);
        EXPECT_EQ(Px(30, 8), 10);
    }
}

// A frame whose every line and byte column differs, so that a pixel
// written wrongly, or a neighbour of the right one touched, shows.
void PaintBackground() {
    pc::Adapter& a = pc::adapter();
    for (int y = 0; y < pc::ScreenHeight; ++y) {
        a.FillSpan(y, 0, pc::ScreenWidth, uint8_t((y * 5 + 1) & 15));
        for (int b = 0; b < pc::ScreenWidth / 8; ++b) a.SetBits(y, b, 0x5A, uint8_t((y * 3 + b) & 15));
    }
}

std::vector<uint8_t> Frame() {
    const uint8_t* p = pc::adapter().Pixels();
    return {p, p + pc::ScreenWidth * pc::ScreenHeight};
}

// A vertical line drawn down its column at once gives the frame that
// combining its pixels one at a time gives: every bit offset and the edge
// columns, lengths around a byte of pattern, lines cut at the bottom edge
// or starting past it, every pattern phase and raster operation, colours
// with bits above the fourth.
TEST_F(PixelTest, VerticalLineIsItsPixelsOneByOne) {
    const int xs[] = {0, 3, 7, 8, 9, 15, 16, 639, 640};
    const struct {
        int y, len;
    } spans[] = {{0, 0},   {0, 1},   {5, 7},   {5, 8},   {5, 9},   {100, 17},
                 {340, 9}, {343, 8}, {349, 1}, {349, 5}, {350, 3}, {0, 350}};
    const uint8_t patterns[] = {0xFF, 0xAA, 0x81, 0x01, 0x80, 0x00};
    const uint8_t modes[] = {MovePut, AndPut, OrPut, XorPut};
    pc::Adapter& a = pc::adapter();
    for (int x : xs)
        for (const auto& s : spans)
            for (uint8_t pattern : patterns)
                for (uint8_t mode : modes) {
                    SCOPED_TRACE(::testing::Message() << "x " << x << " y " << s.y << " len " << s.len << " pattern "
                                                      << int(pattern) << " mode " << int(mode));
                    const uint16_t colour = uint16_t(0x10 | (1 + (x + s.y + mode) % 14));
                    screen.LinePattrn = pattern;
                    screen.PutMode = mode;
                    PaintBackground();
                    const std::vector<uint8_t> background = Frame();
                    VertLine(uint16_t(x), uint16_t(s.y), uint16_t(s.len), colour);
                    const std::vector<uint8_t> fast = Frame();
                    PaintBackground();
                    int written = 0;
                    for (int y = s.y; x < pc::ScreenWidth && y < std::min(s.y + s.len, pc::ScreenHeight); ++y) {
                        if (!((pattern >> (7 - ((y - s.y) & 7))) & 1)) continue;
                        a.Combine(y, x >> 3, uint8_t(0x80 >> (x & 7)), uint8_t(colour), pc::RasterOp(mode));
                        ++written;
                    }
                    EXPECT_TRUE(Frame() == fast);
                    // XOR with a colour other than 0 changes every pixel it
                    // writes.
                    if (mode == XorPut) {
                        EXPECT_EQ(fast == background, written == 0);
                    }
                }
    screen.LinePattrn = 0xFF;
    screen.PutMode = MovePut;
}

TEST_F(PixelTest, OnlyTheLowFourBitsOfTheColourCount) {
    Bar(0, 0, 8, 1, 0x1F3);
    EXPECT_EQ(Px(0, 0), 3);
}

TEST_F(PixelTest, PixelsPastTheScreenAreLeftOut) {
    VertLine(5, 345, 20, 4);
    Line(630, 340, 660, 355, 4);
    Bar(636, 346, 700, 400, 4);
    EXPECT_EQ(Px(5, 349), 4);
    EXPECT_EQ(Px(639, 349), 4);
    EXPECT_EQ(Px(636, 346), 4);
}

TEST_F(PixelTest, PixelsAreNotCellsAndRedrawingCellsPaintsOverThem) {
    Bar(0, 0, 16, 14, 12);
    EXPECT_EQ(CellChar(0, 0, 0), ' ');
    TWriteString("a", 0, 0, 0x1E);
    EXPECT_TRUE(CellDrawn(0, 0, 'a', 0x1E));
    EXPECT_EQ(Px(8, 0), 12);
}

TEST(PixelTextModeTest, PixelRoutinesDrawOnlyInGraphicsMode) {
    ASSERT_EQ(screen.CurrVM, CrtMode);
    const int before = LitPixels();
    Bar(0, 0, 640, 350, 15);
    HorizLine(0, 0, 640, 15);
    VertLine(0, 0, 350, 15);
    Line(0, 0, 639, 349, 15);
    EXPECT_EQ(LitPixels(), before);
}

}  // namespace
}  // namespace screentest
