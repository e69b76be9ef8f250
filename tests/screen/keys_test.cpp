// Key input and the views of a key word.
#include "tests/screen/screen_fixture.h"

namespace screentest {
namespace {

using namespace tograph;

using KeysTest = ScreenTest;

TEST_F(KeysTest, KeyPressedOnlyLooks) {
    EXPECT_FALSE(TKeyPressed());
    pc::keyboard().buffer.keys = {pc::keys::F(1), pc::keys::WordOfChar('y')};
    // Asked twice, because a look that took the key out of the buffer would make the reads below
    // return the wrong words.
    EXPECT_TRUE(TKeyPressed());
    EXPECT_TRUE(TKeyPressed());
    EXPECT_EQ(TReadKeyWord(), 0x3B00);
    EXPECT_TRUE(TKeyPressed());
    EXPECT_EQ(TReadKeyWord(), 0x1579);
    EXPECT_FALSE(TKeyPressed());
}

TEST(KeyWordTest, ByteAndCharacterViews) {
    // The word splits into 0x1C above and 0x0D below, and 0x0D is the carriage return.
    const KeyWord enter{0x1C0D};
    EXPECT_EQ(enter.BLo(), 0x0D);
    EXPECT_EQ(enter.BHi(), 0x1C);
    EXPECT_EQ(enter.CLo(), '\r');
    const KeyWord up{0x4800};
    EXPECT_EQ(up.CLo(), '\0');
    EXPECT_EQ(up.BHi(), 0x48);
}

}  // namespace
}  // namespace screentest
