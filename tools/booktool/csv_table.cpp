#include "tools/booktool/csv_table.h"

#include <csv.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "pc/numtext.h"

namespace booktool {

namespace {

// What libcsv hands back while it parses, with the line being fed.
struct Collector {
    CsvTable* table;
    int line = 1;
    CsvRow row;
};

void OnField(void* data, size_t n, void* out) {
    auto* c = static_cast<Collector*>(out);
    if (c->row.fields.empty()) c->row.line = c->line;
    c->row.fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? n : 0);
}

void OnRow(int, void* out) {
    auto* c = static_cast<Collector*>(out);
    if (c->row.fields.empty()) c->row.line = c->line;
    c->table->rows.push_back(std::move(c->row));
    // An empty field list marks the start of a row for OnField, so the moved-from row is replaced,
    // not reused.
    c->row = CsvRow{};
}

int IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
int IsSpace(unsigned char c) { return c == ' '; }  // with tab as the delimiter

}  // namespace

char DetectDelimiter(const std::string& text) {
    size_t comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (char c : text) {
        // A doubled quote inside a quoted field flips this twice and so changes nothing; a line
        // break inside quotes does not end the first line.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        comma += c == ',';
        semicolon += c == ';';
        tab += c == '\t';
    }
    // Ties go to comma first, then to semicolon: one comma and one semicolon give comma, two
    // semicolons and two tabs without a comma give semicolon.
    if (semicolon > comma && semicolon >= tab) return ';';
    if (tab > comma && tab > semicolon) return '\t';
    return ',';
}

bool ParseNumber(const std::string& field, double& value) {
    std::string t = field;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    size_t from = 0;
    while (from < t.size() && t[from] == '\t') ++from;
    double v = 0;
    // Leading spaces are left to ValReal. On failure value keeps what it held.
    if (!pc::ValReal(t.substr(from), v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool IsMissing(const std::string& field) { return field.find_first_not_of(" \t") == std::string::npos; }

bool ReadCsv(const std::string& path, CsvTable& table, Failure& failure) {
    table = CsvTable{};
    table.path = path;
    failure = Failure{path, 1, 1, ""};
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    if (!in || in.bad()) {
        failure.message = "the file cannot be opened for reading";
        return false;
    }
    std::string text = ss.str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a UTF-8 byte order mark
    table.delimiter = DetectDelimiter(text);
    table.lastLineEnded = text.empty() || text.back() == '\n';

    csv_parser p;
    if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        failure.message = "out of memory";
        return false;
    }
    csv_set_delim(&p, static_cast<unsigned char>(table.delimiter));
    // A field's buffer grows by this much at a time (the library's own step
    // is 128 bytes: a long field would be copied over and over).
    csv_set_blk_size(&p, 1 << 16);
    csv_set_space_func(&p, table.delimiter == '\t' ? IsSpace : IsBlank);
    Collector c{&table, 1, {}};
    // Fed a line at a time, so that the callbacks know the line; what the
    // end of the file completes belongs to the last line.
    bool ok = true;
    for (size_t at = 0, line = 1; at < text.size() && ok; ++line) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        c.line = int(line);
        ok = csv_parse(&p, text.data() + at, end - at, OnField, OnRow, &c) == end - at;
        at = end;
    }
    if (ok) ok = csv_fini(&p, OnField, OnRow, &c) == 0;
    if (!ok) {
        failure.line = c.line;
        failure.field = int(c.row.fields.size()) + 1;
        failure.message = csv_error(&p) == CSV_EPARSE
                              ? "a quote out of place: a quoted field must be closed by a quote that is followed by "
                                "the delimiter or the end of the line"
                              : "out of memory";
    }
    csv_free(&p);
    return ok;
}

}  // namespace booktool
