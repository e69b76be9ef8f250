// The texts of the dialog: the shortened path, the map extension, the
// numbers as the run-time conversion reads them and the confirmation lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generator/gener_texts.h"

namespace {

using namespace mapsmith;

TEST(ShortenPath, ShowsTheLastDirectoriesAndTheName) {
    struct Case {
        std::string path;
        size_t limit;
        std::string shown;
    } cases[] = {
        // The 31-character example: cut to 24, then up to the next "/".
        {"C:/NEURAL/NETS/PROJECT1/XOR.MAP", 27, ".../NETS/PROJECT1/XOR.MAP"},
        {"/neural/nets/project1/xor.map", 27, ".../nets/project1/xor.map"},
        // Up to 27 characters stay as they are.
        {"/tmp/abcdefghij/klmnopq.map", 27, "/tmp/abcdefghij/klmnopq.map"},
        {"/a.map", 27, "/a.map"},
        // 28: the first directory goes.
        {"/tmpx/abcdefghij/klmnopq.map", 27, ".../abcdefghij/klmnopq.map"},
        // A last part longer than 24 characters: its last 24 after "...".
        {"/tmp/a_map_name_longer_than_24.map", 27, "..._name_longer_than_24.map"},
        {"/x/abcdefghijklmnopqrstuvwxyz0123456789", 27, "...mnopqrstuvwxyz0123456789"},
        // A directory for a title: a final "/" alone is no place to stop.
        {"/home/someone/a_directory_whose_name_is_very_long/", 35, "...rectory_whose_name_is_very_long/"},
        {"/home/someone/projects/neural/networks/", 35, ".../projects/neural/networks/"},
    };
    for (const auto& c : cases) {
        std::string s = ShortenPath(c.path, c.limit);
        EXPECT_EQ(s, c.shown) << c.path;
        EXPECT_LE(s.size(), c.limit) << c.path;
    }
}

TEST(WithMapExtension, AddsMapOnlyWithoutADot) {
    EXPECT_EQ(WithMapExtension("net"), "net.map");
    EXPECT_EQ(WithMapExtension("net.dat"), "net.dat");
    EXPECT_EQ(WithMapExtension("net."), "net.");
    EXPECT_EQ(WithMapExtension("NET"), "NET.map");
}

TEST(ReadWhole, TakesOnlyTextsThatAreWholeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        int16_t value;
    } cases[] = {
        {"64", true, 64},         {"2", true, 2},
        {"  10", true, 10},       {"+7", true, 7},
        {"-5", true, -5},         {"$40", true, 64},
        {"$a", true, 10},         {"32767", true, 32767},
        {"-32768", true, -32768}, {"2.5", false, 0},
        {"abc", false, 0},        {"", false, 0},
        {"   ", false, 0},        {"64 ", false, 0},
        {"6 4", false, 0},        {"1e1", false, 0},
        {"+", false, 0},          {"$", false, 0},
        {"$g", false, 0},         {"32768", false, 0},
        {"-32769", false, 0},     {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int16_t v = 12345;
        EXPECT_EQ(ReadWhole(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, 12345) << "changed by the refused " << c.text;
    }
}

TEST(ReadSingle, TakesOnlyTextsThatAreRealNumbers) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"0.1", true, 0.1f},
        {"-0.01", true, -0.01f},
        {"1", true, 1.0f},
        {"-1", true, -1.0f},
        {" 0.5", true, 0.5f},
        {"+2", true, 2.0f},
        {".5", true, 0.5f},
        {"5.", true, 5.0f},
        {"1e-3", true, 0.001f},
        {"2.5E+2", true, 250.0f},
        {"0.0001", true, 0.0001f},
        {"1e-50", true, 0.0f},
        {"1e-99999999999999", true, 0.0f},
        {"3.4e38", true, 3.4e38f},
        {"abc", false, 0},
        {"", false, 0},
        {"0.1 ", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"1,5", false, 0},
        {"0x10", false, 0},
        {"1e39", false, 0},
        {"-1e39", false, 0},
        {"1e99999999999999", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
    };
    for (const auto& c : cases) {
        float v = 123.0f;
        EXPECT_EQ(ReadSingle(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, 123.0f) << "changed by the refused " << c.text;
    }
}

TEST(ReadSingle, RoundsOnceToTheNearestSingle) {
    // Halfway between 1 and the next single, plus a little: rounding the
    // text to a double first would land on the tie and go down to 1.
    float v = 0;
    ASSERT_TRUE(ReadSingle("1.0000000596046447753906250000000000001", v));
    EXPECT_EQ(v, std::nextafter(1.0f, 2.0f));
    ASSERT_TRUE(ReadSingle("1.00000005960464477539062", v));  // just below the tie
    EXPECT_EQ(v, 1.0f);
}

TEST(ConfirmationLines, FormatAsTheWindowShowsThem) {
    EXPECT_EQ("Size =" + Whole(64, 4), "Size =  64");
    EXPECT_EQ("Time =" + Whole(10, 3), "Time = 10");
    EXPECT_EQ("Characteristic =" + Fixed(0.1f, 6, 3), "Characteristic = 0.100");
    EXPECT_EQ("Low =" + Fixed(-0.01f, 6, 3), "Low =-0.010");
    EXPECT_EQ("High =" + Fixed(0.01f, 6, 3), "High = 0.010");
    EXPECT_EQ(Fixed(1234.5678f, 6, 3), "1234.568");
}

TEST(Centred, PadsToEvenLengthAndCentresInColumns20To59) {
    CentredText c = Centred(" File \"/tmp/x.map\"");  // 18 characters
    EXPECT_EQ(c.Text, " File \"/tmp/x.map\"");
    EXPECT_EQ(c.Col, 31);
    c = Centred("Neural net \"/a.map\"");  // 19: a blank added
    EXPECT_EQ(c.Text, "Neural net \"/a.map\" ");
    EXPECT_EQ(c.Col, 30);
}

}  // namespace
