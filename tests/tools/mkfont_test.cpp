/*
 * Builds PSF fonts in memory whose glyph lines can be computed, and checks that reading and
 * converting them to code page 866 gives those lines back. Synthetic supplies both the file bytes
 * and the expected values; the Mkfont fixture writes files to a temporary directory, calls the
 * parser and converter directly, or runs the finished program through the shell. A last test
 * without the fixture compares the built font file with the ROM font. Converted fonts are ordered
 * by pixel line first: line y of a code is at y * 256 + code.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "pc/cp866.h"
#include "pc/rom_font.h"
#include "tools/mkfont/cp866_font.h"
#include "tools/mkfont/psf.h"

namespace {

// A synthetic font: one glyph per character given, glyph i with lines that
// tell it apart from every other (line y = i + 1 + y, nonzero).
struct Synthetic {
    // The position in this list is the glyph number, and the Unicode table is written from it.
    std::vector<uint32_t> chars;
    int height = 14;
    int width = 8;
    bool table = true;

    // Starts at code 1, so code c is glyph c - 1 and there are 255 glyphs. Code 0 gets no
    // character and is expected to come out blank.
    static Synthetic Cp866() {
        Synthetic s;
        for (int c = 1; c < 256; ++c) s.chars.push_back(pc::cp866::ToUnicode(uint8_t(c)));
        return s;
    }
    // Later characters move down one glyph, so expected lines must be looked up with glyphOf after
    // the last change to the list.
    Synthetic& without(uint32_t cp) {
        chars.erase(std::remove(chars.begin(), chars.end(), cp), chars.end());
        return *this;
    }
    // The PSF1 mode byte can only tell 256 from 512 glyphs, so the list is padded: with 255
    // characters, glyph 255 has lines but no table entry.
    int glyphCount() const { return chars.size() <= 256 ? 256 : 512; }
    uint8_t line(int glyph, int y) const { return uint8_t(glyph + 1 + y); }

    std::vector<uint8_t> psf1() const {
        std::vector<uint8_t> d = {0x36, 0x04, uint8_t((glyphCount() == 512 ? 1 : 0) | (table ? 2 : 0)),
                                  uint8_t(height)};
        for (int g = 0; g < glyphCount(); ++g)
            for (int y = 0; y < height; ++y) d.push_back(line(g, y));
        if (!table) return d;
        // An entry is the character in 16 bits, low byte first, closed by FF FF: U+25BA becomes BA
        // 25 FF FF. A padding glyph has the closing mark alone.
        for (int g = 0; g < glyphCount(); ++g) {
            if (size_t(g) < chars.size()) {
                d.push_back(uint8_t(chars[size_t(g)]));
                d.push_back(uint8_t(chars[size_t(g)] >> 8));
            }
            d.push_back(0xFF);
            d.push_back(0xFF);
        }
        return d;
    }
    std::vector<uint8_t> psf2() const {
        // Lines are padded to whole bytes: a width of 8 takes one byte, 9 takes two.
        int rowBytes = (width + 7) / 8;
        std::vector<uint8_t> d;
        // Writes the low byte first whatever the host's byte order.
        auto le32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
        };
        le32(0x864AB572);
        le32(0);
        // The header's own size: eight words of four bytes.
        le32(32);
        le32(table ? 1 : 0);
        le32(uint32_t(glyphCount()));
        le32(uint32_t(height * rowBytes));
        le32(uint32_t(height));
        le32(uint32_t(width));
        for (int g = 0; g < glyphCount(); ++g)
            for (int y = 0; y < height; ++y)
                for (int b = 0; b < rowBytes; ++b) d.push_back(b == 0 ? line(g, y) : 0);
        if (!table) return d;
        for (int g = 0; g < glyphCount(); ++g) {
            if (size_t(g) < chars.size()) {
                std::string u;
                pc::cp866::AppendUtf8(u, chars[size_t(g)]);
                d.insert(d.end(), u.begin(), u.end());
                d.push_back(0xFE);  // a sequence, which must be ignored
                d.push_back('x');
            }
            // Neither 0xFE nor 0xFF occurs in UTF-8, so both can stand as marks among the encoded
            // characters.
            d.push_back(0xFF);
        }
        return d;
    }
    int glyphOf(uint32_t cp) const {
        auto it = std::find(chars.begin(), chars.end(), cp);
        return it == chars.end() ? -1 : int(it - chars.begin());
    }
};

class Mkfont : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp puts the final name into this buffer, so it must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/mkfontXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0); }

    std::string write(const std::string& name, const std::vector<uint8_t>& d, bool gzip) {
        std::string path = dir + "/" + name;
        if (gzip) {
            gzFile f = gzopen(path.c_str(), "wb");
            gzwrite(f, d.data(), unsigned(d.size()));
            // Closing writes out the rest of the compressed data; the file cannot be read back
            // whole before that.
            gzclose(f);
        } else {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before its path is handed out.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), long(d.size()));
        }
        return path;
    }
    bool build(const std::vector<uint8_t>& d, mkfont::Cp866Font& out, std::string& err) {
        mkfont::PsfFont psf;
        // A failed parse skips the conversion, so err holds the message of the step that failed.
        return mkfont::ParsePsf(d, psf, err) && mkfont::BuildCp866(psf, out, err);
    }
    // Runs the mkfont program; its exit status, with stderr in err.
    int run(const std::string& args, std::string& err) {
        std::string errFile = dir + "/stderr.txt", outFile = dir + "/stdout.txt";
        // The shell splits args at blanks, so one string can carry several arguments. Both output
        // streams go to files, to be read back after the program ends.
        int rc = std::system((std::string(MKFONT_PATH) + " " + args + " >" + outFile + " 2>" + errFile).c_str());
        err = slurp(errFile);
        out = slurp(outFile);
        // An exit status exists only after a normal end; a program killed by a signal gives -1,
        // which matches none of the expected values.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string out;
    std::string dir;
};

TEST_F(Mkfont, EveryFormatMapsEachCodeToItsCharacter) {
    Synthetic s = Synthetic::Cp866();
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool gzip;
    } cases[] = {{"a.psf", s.psf1(), false},
                 {"a.psf.gz", s.psf1(), true},
                 {"b.psf", s.psf2(), false},
                 {"b.psf.gz", s.psf2(), true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        std::string err;
        ASSERT_TRUE(mkfont::ReadFontFile(write(c.name, c.data, c.gzip), data, err)) << err;
        EXPECT_EQ(data, c.data) << c.name;
        mkfont::Cp866Font f;
        ASSERT_TRUE(build(data, f, err)) << c.name << ": " << err;
        EXPECT_EQ(f.height, 14);
        EXPECT_TRUE(f.warnings.empty());
        for (int y = 0; y < 14; ++y) EXPECT_EQ(f.lines[size_t(y) * 256], 0) << "code 0 is blank";
        for (int code = 1; code < 256; ++code) {
            int g = s.glyphOf(pc::cp866::ToUnicode(uint8_t(code)));
            for (int y = 0; y < 14; ++y)
                ASSERT_EQ(f.lines[size_t(y) * 256 + size_t(code)], s.line(g, y)) << c.name << " code " << code;
        }
    }
}

TEST_F(Mkfont, MissingGlyphsTakeNearEquivalents) {
    Synthetic s = Synthetic::Cp866();
    s.without(0x25BA).without(0x2195);  // ► missing, ▶ present; ↕ missing without equivalent
    s.chars.push_back(0x25B6);
    mkfont::Cp866Font f;
    std::string err;
    ASSERT_TRUE(build(s.psf1(), f, err)) << err;
    EXPECT_EQ(f.lines[16], s.line(s.glyphOf(0x25B6), 0));  // code 16 drawn with ▶
    EXPECT_EQ(f.lines[18], 0);                             // code 18 (↕) left blank
    ASSERT_EQ(f.warnings.size(), 2u);
    EXPECT_EQ(f.warnings[0], "U+25BA drawn as U+25B6");
    EXPECT_EQ(f.warnings[1], "U+2195 (code 18) missing, left blank");
    s.chars.push_back(0xFFFD);  // with a replacement glyph the missing one is drawn as it
    ASSERT_TRUE(build(s.psf1(), f, err)) << err;
    EXPECT_EQ(f.lines[18], s.line(s.glyphOf(0xFFFD), 0));
}

TEST_F(Mkfont, UnusableFontsAreRefused) {
    Synthetic noTable = Synthetic::Cp866();
    noTable.table = false;
    Synthetic wide = Synthetic::Cp866();
    // Only PSF2 stores a width, so this font is tried in that format alone.
    wide.width = 9;
    Synthetic noBox = Synthetic::Cp866();
    noBox.without(0x2553);  // ╓
    std::vector<uint8_t> truncated = Synthetic::Cp866().psf2();
    // Leaves the 32 header bytes and 968 of the 256 * 14 = 3584 glyph bytes, so the cut falls
    // inside the glyphs and not in the table.
    truncated.resize(1000);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* error;
    } cases[] = {
        {"PSF1 without table", noTable.psf1(), "the font has no Unicode table"},
        {"PSF2 without table", noTable.psf2(), "the font has no Unicode table"},
        {"9 pixels wide", wide.psf2(), "glyphs are 9 pixels wide; the font file needs 8"},
        {"no ╓", noBox.psf1(), "the font lacks box-drawing characters the frames use: ╓ (U+2553)"},
        {"truncated", truncated, "truncated glyph data"},
        {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
    };
    for (const Case& c : cases) {
        mkfont::Cp866Font f;
        std::string err;
        EXPECT_FALSE(build(c.data, f, err)) << c.what;
        // True when err begins with the expected text; anything may follow it.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.what << ": " << err;
    }
}

TEST_F(Mkfont, CommandLine) {
    std::string font = write("f.psf.gz", Synthetic::Cp866().psf2(), true), err;
    ASSERT_EQ(run(font + " -o " + dir + "/ega.fnt --cpp " + dir + "/rom.cpp", err), 0) << err;
    std::ifstream in(dir + "/ega.fnt", std::ios::binary);
    std::vector<char> fnt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The font file is a height of two bytes, low byte first, then 14 lines for each of 256 codes:
    // 3586 bytes.
    ASSERT_EQ(fnt.size(), 2u + 256 * 14);
    EXPECT_EQ(fnt[0], 14);
    EXPECT_EQ(fnt[1], 0);
    std::ifstream cpp(dir + "/rom.cpp");
    std::stringstream src;
    src << cpp.rdbuf();
    EXPECT_NE(src.str().find("const uint8_t RomFont[RomFontHeight * 256] = {"), std::string::npos);

    Synthetic eight = Synthetic::Cp866();
    eight.height = 8;
    std::string small = write("small.psf", eight.psf1(), false);
    EXPECT_EQ(run(small + " -o " + dir + "/ega8.fnt", err), 0) << err;  // any height makes a font file
    // The height limit belongs to the ROM source only, so the same font that just made a font file
    // is refused here.
    EXPECT_EQ(run(small + " --cpp " + dir + "/rom8.cpp", err), 1);
    EXPECT_NE(err.find("the ROM font needs glyphs of 14 pixel lines; this font has 8"), std::string::npos) << err;
    EXPECT_EQ(run(dir + "/none.psf -o " + dir + "/x.fnt", err), 1);
    EXPECT_EQ(err, "mkfont: " + dir + "/none.psf: cannot open " + dir + "/none.psf\n");
    // Status 2 marks a call that asks for no output, as against 1 for input that cannot be used.
    EXPECT_EQ(run(font, err), 2);
    EXPECT_NE(err.find("nothing to write"), std::string::npos);
    EXPECT_EQ(run("--help", err), 0);
    // The help text goes to standard output, which run leaves in the member out, not in err.
    EXPECT_NE(out.find("--cpp"), std::string::npos) << out;
}

// The ega.fnt that the build made from Uni2-VGA14, and the ROM font in the
// pc library made from the same glyphs.
TEST(BuiltFont, EgaFntBesideThePrograms) {
    std::ifstream in(EGA_FNT_PATH, std::ios::binary);
    std::vector<uint8_t> fnt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Must stop the test on a wrong size, since glyph() below indexes the data unchecked.
    ASSERT_EQ(fnt.size(), 2u + 256 * 14);
    EXPECT_EQ(fnt[0] | fnt[1] << 8, 14);
    auto glyph = [&](uint8_t ch) {
        std::vector<uint8_t> g;
        // Skips the height, then steps 256 bytes per line: 'A' is at 2 + 65 = 67, then 323.
        for (int y = 0; y < 14; ++y) g.push_back(fnt[2 + size_t(y) * 256 + ch]);
        return g;
    };
    EXPECT_NE(glyph('A'), glyph('B'));
    EXPECT_NE(glyph(0xC4), std::vector<uint8_t>(14, 0));  // ─
    EXPECT_NE(glyph(0xC9), std::vector<uint8_t>(14, 0));  // ╔
    EXPECT_NE(glyph(0x10), std::vector<uint8_t>(14, 0));  // ► from its near equivalent
    EXPECT_EQ(std::vector<uint8_t>(fnt.begin() + 2, fnt.end()),
              std::vector<uint8_t>(pc::RomFont, pc::RomFont + 256 * 14));
}

}  // namespace
