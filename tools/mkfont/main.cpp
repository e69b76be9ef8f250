// mkfont: makes the font file ega.fnt (and, for the build, the adapter's ROM
// font as C++ source) from a PSF console font with a Unicode table.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkfont/cp866_font.h"
#include "tools/mkfont/psf.h"

namespace {

// Writes a temporary file beside path and renames it over path only when complete, so a failed
// write leaves an earlier file at path as it was.
bool writeFile(const std::string& path, const void* data, size_t n, std::string& err) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        err = "cannot create " + tmp;
        return false;
    }
    bool ok = std::fwrite(data, 1, n, f) == n;
    // fclose flushes the buffer, so a full disk may show only here. It stands first in the
    // condition so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        err = "cannot write " + path;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Makes the code page 866 font file ega.fnt from an 8-pixel-wide PSF console font\n"
        "(PSF1 or PSF2, gzip-compressed or plain) with a Unicode table.",
        "mkfont"};
    std::string input, output, cpp;
    bool quiet = false;
    app.add_option("font", input, "PSF font, e.g. /usr/share/consolefonts/Uni2-VGA14.psf.gz")->required();
    app.add_option("-o,--output", output, "font file to write (ega.fnt)");
    app.add_option("--cpp", cpp, "also write the glyphs as the C++ source of the adapter's ROM font");
    app.add_flag("-q,--quiet", quiet, "do not list replaced or missing glyphs");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = app.exit(e);
        // CLI11 reports --help as an exception too, with code 0; real usage errors all become 2,
        // which keeps 1 for failures of the work itself.
        return rc == 0 ? 0 : 2;
    }
    if (output.empty() && cpp.empty()) {
        std::fprintf(stderr, "mkfont: nothing to write: give -o FILE and/or --cpp FILE\n");
        return 2;
    }
    std::vector<uint8_t> data;
    std::string err;
    mkfont::PsfFont psf;
    mkfont::Cp866Font font;
    // Each step needs the one before it; the first failure ends the chain, and err holds its
    // message.
    if (!mkfont::ReadFontFile(input, data, err) || !mkfont::ParsePsf(data, psf, err) ||
        !mkfont::BuildCp866(psf, font, err)) {
        std::fprintf(stderr, "mkfont: %s: %s\n", input.c_str(), err.c_str());
        return 1;
    }
    if (!quiet)
        for (const std::string& w : font.warnings) std::fprintf(stderr, "mkfont: %s\n", w.c_str());
    if (!output.empty()) {
        std::vector<uint8_t> bytes = mkfont::FntBytes(font);
        if (!writeFile(output, bytes.data(), bytes.size(), err)) {
            std::fprintf(stderr, "mkfont: %s\n", err.c_str());
            return 1;
        }
    }
    if (!cpp.empty()) {
        std::string src;
        // Keeps the part after the last slash, so "fonts/a.psf.gz" gives "a.psf.gz"; a name
        // without a slash is kept whole.
        std::string name = input.substr(input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1);
        // The source needs glyphs of height 14, so another height can fail here after the file of
        // -o has already been written.
        if (!mkfont::RomFontSource(font, name, src, err) || !writeFile(cpp, src.data(), src.size(), err)) {
            std::fprintf(stderr, "mkfont: %s\n", err.c_str());
            return 1;
        }
    }
    return 0;
}
