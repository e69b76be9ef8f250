/*
 * Walks a book through one TextFile cursor: a page header's two counts, then that many examples,
 * each a values line and a class line. The helpers move the same cursor, so the order of calls has
 * to follow the file's layout.
 */
#include "tools/booktool/check/book_lines.h"

#include "text/text_file.h"

namespace booktool {

namespace {

constexpr size_t Kept = 200;  // characters of a line's rest kept for the message

void SkipEmptyLines(text::TextFile& f) {
    while (!f.Eof() && f.Eoln()) f.ReadLn();
}

// The rest of the line, taken; a fault when it holds more than blanks.
void RestOfLine(text::TextFile& f, const std::string& path, const std::string& after, BookLines& out) {
    // Taken before ReadLine moves the cursor. Leading blanks are added to the column: "  x" left
    // at column 8 is reported at column 10.
    const text::TextFile::Place at = f.Here();
    const std::string rest = f.ReadLine(Kept);
    const size_t from = rest.find_first_not_of(" \t");
    if (from == std::string::npos) return;
    out.extra.push_back(Failure{path, at.Line, at.Column + int(from),
                                Quote(rest.substr(from)) + " after " + after +
                                    "; Teacher reads the line's first numbers and ignores the rest"});
}

}  // namespace

BookLines ReadBookLines(const std::string& path, int entries) {
    BookLines out;
    text::TextFile f;
    if (!f.Open(path)) return out;
    const std::string each = std::to_string(entries) + (entries == 1 ? " entry" : " entries");
    SkipEmptyLines(f);
    while (!f.Eof()) {
        const int red = f.ReadInteger(), blue = f.ReadInteger();
        RestOfLine(f, path, "the page header's two numbers", out);
        // The two counts bound the loop below, so a header that fails to read ends the walk with
        // what was gathered.
        if (f.IOResult() != 0) return out;
        for (int k = 0; k < red + blue && !f.Eof(); ++k) {
            SkipEmptyLines(f);
            BookLine e;
            e.line = f.Here().Line;
            for (int i = 0; i < entries; ++i) e.values.push_back(f.ReadReal().value());
            RestOfLine(f, path, "the example's " + each, out);
            // Setting bit 0x20 folds L to l, so either letter means blue.
            e.blue = (f.ReadChar() | 0x20) == 'l';
            f.ReadLn();
            out.examples.push_back(std::move(e));
        }
        SkipEmptyLines(f);
    }
    return out;
}

}  // namespace booktool
