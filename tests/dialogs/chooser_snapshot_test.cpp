// The chooser shown by a whole program run headless with a key script: the
// PNG snapshot it leaves and the name it chose.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

namespace {

constexpr uint32_t Black = 0x000000, Blue = 0x0000AA, Red = 0xAA0000, Green = 0x00AA00, LightGrey = 0xAAAAAA,
                   DarkGrey = 0x555555, Yellow = 0xFFFF55, White = 0xFFFFFF;

// A PNG read back as 0xRRGGBB per pixel.
struct Picture {
    bool ok = false;
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(unsigned x, unsigned y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

Picture ReadPicture(const std::string& path) {
    Picture r;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return r;
    img.format = PNG_FORMAT_RGB;
    r.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, r.rgb.data(), 0, nullptr)) {
        png_image_free(&img);
        return r;
    }
    r.width = img.width;
    r.height = img.height;
    r.ok = true;
    return r;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The colours of the pixels of one cell, by pixel line.
std::vector<std::set<uint32_t>> CellLines(const Picture& p, int row, int col) {
    std::vector<std::set<uint32_t>> lines(14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) lines[size_t(y)].insert(p.At(unsigned(col * 8 + x), unsigned(row * 14 + y)));
    return lines;
}
std::set<uint32_t> CellColours(const Picture& p, int row, int col) {
    std::set<uint32_t> all;
    for (const auto& l : CellLines(p, row, col)) all.insert(l.begin(), l.end());
    return all;
}

class ChooserSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/chooser_snap_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* f : {"NET.MAP", "alpha.map", "notes.txt"}) std::ofstream(dir + "/" + f) << "x";
        ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    int Run(const std::string& script) {
        std::ofstream(dir + "/keys.txt") << script;
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(127);
            execl(PROBE_PATH, PROBE_PATH, "--keys", "keys.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
        int st = 0;
        if (waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return -1;
        return WEXITSTATUS(st);
    }
    std::string dir;
};

}  // namespace

TEST_F(ChooserSnapshot, PictureOfTheChooser) {
    ASSERT_EQ(Run("snap \"chooser.png\"\nDown\nEnter\n"), 0) << Slurp(dir + "/stderr.txt");
    char real[4096];
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    EXPECT_EQ(Slurp(dir + "/stdout.txt"), "chosen: [" + std::string(real) + "/alpha.map]\n");

    Picture p = ReadPicture(dir + "/chooser.png");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 350u);
    // Items "..", "sub/" (directories), NET.MAP, alpha.map in one row. The
    // highlight on NET.MAP, columns 31 .. 44: yellow on blue, its blank end
    // all blue.
    EXPECT_EQ(CellColours(p, 3, 32), (std::set<uint32_t>{Blue, Yellow}));
    EXPECT_EQ(CellColours(p, 3, 44), (std::set<uint32_t>{Blue}));
    // A plain item: black on light grey, its blank end light grey only.
    EXPECT_EQ(CellColours(p, 3, 46), (std::set<uint32_t>{LightGrey, Black}));
    EXPECT_EQ(CellColours(p, 3, 58), (std::set<uint32_t>{LightGrey}));
    // The top frame line at (2, 5): one pixel line all white across the
    // cell, the others light grey.
    auto lines = CellLines(p, 2, 5);
    int white = 0, grey = 0;
    for (const auto& l : lines) {
        white += l == std::set<uint32_t>{White};
        grey += l == std::set<uint32_t>{LightGrey};
    }
    EXPECT_GE(white, 1);
    EXPECT_GE(grey, 10);
    EXPECT_EQ(white + grey, 14);
    // The left edge at (3, 2): a vertical line, white in every pixel line.
    for (const auto& l : CellLines(p, 3, 2)) EXPECT_EQ(l, (std::set<uint32_t>{LightGrey, White}));
    // The shadow under the window: dark grey on black.
    EXPECT_EQ(CellColours(p, 5, 40), (std::set<uint32_t>{Black, DarkGrey}));
    // The background pattern: green on red; the caption white on dark grey.
    EXPECT_EQ(CellColours(p, 12, 40), (std::set<uint32_t>{Red, Green}));
    EXPECT_EQ(CellColours(p, 0, 36), (std::set<uint32_t>{DarkGrey, White}));
}

TEST_F(ChooserSnapshot, GivingUpEndsWithAnEmptyName) {
    ASSERT_EQ(Run("Esc\nwait-text \"Try again\"\nsnap \"nofile.png\"\n\"n\"\n"), 0) << Slurp(dir + "/stderr.txt");
    EXPECT_EQ(Slurp(dir + "/stdout.txt"), "chosen: []\n");
    Picture p = ReadPicture(dir + "/nofile.png");
    ASSERT_TRUE(p.ok);
    // The box interior red, its prompt yellow on red.
    EXPECT_EQ(CellColours(p, 10, 40), (std::set<uint32_t>{Red}));
    EXPECT_EQ(CellColours(p, 11, 32), (std::set<uint32_t>{Red, Yellow}));
}
