// What fits the file chooser's list: how many columns its window takes
// between its left edge and the screen's, and how many entries its table
// takes of the memory left.
#include "dialogs/dldir_fit.h"

#include <gtest/gtest.h>

#include "dialogs/dldir.h"

using namespace dldir;

namespace {

// Items of 12 shown characters and 2 more, a blank between two.
constexpr int Pitch = 15;

TEST(FitListWindowTest, ColumnsBetweenTheLeftEdgeAndTheScreens) {
    struct Case {
        const char* what;
        int cols, xLow, maskWidth, pitch;
        std::optional<ListWindow> want;
    };
    const Case cases[] = {
        {"five columns fit", 5, 2, 5, Pitch, ListWindow{5, 78}},
        {"the last column fits to the edge", 5, 4, 5, Pitch, ListWindow{5, 80}},
        {"one column less at the edge", 5, 10, 5, Pitch, ListWindow{4, 71}},
        {"wider for a long mask", 5, 2, 74, Pitch, ListWindow{5, 79}},
        {"the mask is cut at the edge", 5, 2, 100, Pitch, ListWindow{5, 80}},
        {"one column, just", 5, 64, 5, Pitch, ListWindow{1, 80}},
        {"not one column", 5, 66, 5, Pitch, std::nullopt},
        {"no column asked for", 0, 2, 5, Pitch, std::nullopt},
        {"names without extension", 5, 10, 5, 11, ListWindow{5, 66}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitListWindow(c.cols, c.xLow, c.maskWidth, c.pitch), c.want) << c.what;
}

TEST(EntriesThatFitTest, TheTableTakesWhatIsLeftBesideTheWindow) {
    constexpr int64_t Window = 2000;
    constexpr size_t Kept = Window + 100;  // the window's cells and a little more stay free
    const size_t full = size_t(MostEntries) * EntryRecSize;
    struct Case {
        const char* what;
        size_t free;
        uint16_t want;
    };
    const Case cases[] = {
        {"no budget", 0x7FFFFFFF, MostEntries},
        {"more than the most", Kept + full + 1, MostEntries},
        {"just the most", Kept + full, MostEntries},
        {"one short of the most", Kept + full - 1, uint16_t(MostEntries - 1)},
        {"ten and a bit", Kept + 10 * EntryRecSize + EntryRecSize - 1, 10},
        {"two", Kept + 2 * EntryRecSize, 2},
        {"fewer than two", Kept + 2 * EntryRecSize - 1, 0},
        {"not even the window", 1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EntriesThatFit(Window, c.free), c.want) << c.what;
}

}  // namespace
