// Drawing in a child process: the picture comes back, and whatever the
// child says or however it ends is a message, never booktool's end.
#include "tools/booktool/plot/isolated_draw.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(IsolatedDraw, TheChildsPictureComesBackAndItsFaultsAreMessages) {
    struct Case {
        const char* what;
        int (*draw)(uint8_t*);
        bool ok;
        const char* said;  // in the message, when not ok
    } cases[] = {
        {"drawn", [](uint8_t* p) { return p[3] = 7, 0; }, true, ""},
        {"refused", [](uint8_t*) { return std::printf("no device\n"), 2; }, false, "the drawing failed: no device"},
        {"ended",
         [](uint8_t*) {
             std::fprintf(stderr, "\n*** ERROR ***\nbad\n");
             std::exit(1);
             return 0;
         },
         false, "the drawing failed: *** ERROR *** / bad"},
        {"killed", [](uint8_t*) { return kill(getpid(), SIGKILL); }, false, "the drawing failed (signal 9)"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgb;
        std::string err;
        testing::internal::CaptureStdout();
        const bool ok = booktool::DrawIsolated(2, 1, c.draw, rgb, err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 255, 255, 7, 255, 255})) << c.what;
        } else {
            EXPECT_EQ(err, c.said) << c.what;
        }
    }
}

}  // namespace
