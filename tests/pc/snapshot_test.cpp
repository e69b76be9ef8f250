/*
 * Checks the PNG files by reading them back into palette indices and comparing those with the
 * source pixels, so the compressed bytes themselves do not matter. WritePng is given pixels
 * directly, WriteSnapshot takes them from the shared adapter. Each test works in a temporary
 * directory of its own.
 */
#include "pc/snapshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "pc/adapter.h"
#include "tests/pc/png_read.h"

namespace {

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/snapXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        pc::adapter().beforeModeSwitch = nullptr;
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so a test that writes under another name than
        // a.png has to delete that file itself.
        unlink((dir + "/a.png").c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(Snapshot, IndexedPngWithTheEgaPalette) {
    std::vector<uint8_t> pixels(640 * 350);
    // A row advances the colour by 640 * 7, a multiple of 16, so without i / 640 all rows would be
    // alike; with it row 1 starts at colour 1 and misplaced rows are noticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7 + i / 640) % 16);
    std::string err;
    ASSERT_TRUE(pc::WritePng(dir + "/a.png", pixels.data(), err)) << err;
    IndexedPng p = ReadIndexedPng(dir + "/a.png");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 640u);
    EXPECT_EQ(p.height, 350u);
    ASSERT_EQ(p.palette.size(), 16u);
    const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.palette[size_t(i)], ega[i]) << i;
    EXPECT_EQ(p.pixels, pixels);
}

TEST_F(Snapshot, ShowsWhatTheAdapterRenders) {
    pc::Adapter& a = pc::adapter();
    a.SetMode(3);
    std::memcpy(a.TextMemory(), "S\x1Fn\x4E", 4);
    std::string err;
    ASSERT_TRUE(pc::WriteSnapshot(dir + "/a.png", err)) << err;
    std::vector<uint8_t> expect(640 * 350);
    a.Render(expect.data());
    IndexedPng p = ReadIndexedPng(dir + "/a.png");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.pixels, expect);
    EXPECT_EQ(p.pixels[0], 1);  // the top-left pixel of 'S' is background blue
}

TEST_F(Snapshot, UnwritablePathIsReported) {
    std::vector<uint8_t> pixels(640 * 350);
    std::string err;
    // The directory in between does not exist, so the file cannot be created.
    EXPECT_FALSE(pc::WritePng(dir + "/missing/a.png", pixels.data(), err));
    EXPECT_EQ(err, "cannot create " + dir + "/missing/a.png");
}

}  // namespace
