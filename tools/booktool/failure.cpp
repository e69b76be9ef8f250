/*
 * Writes refusals and warnings to standard error and formats the values they quote. Warnings go
 * the way of faults: Warn makes a list of one, WarnAll prefixes each message, and ReportAll sorts,
 * cuts and counts.
 */
#include "tools/booktool/failure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace booktool {

namespace {

// The length of the UTF-8 character that begins with byte c (1 for a byte
// that begins none).
size_t CharLength(uint8_t c) { return c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

std::string Escaped(uint8_t c) {
    switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    return buf;
}

}  // namespace

void Report(const Failure& f) { std::fprintf(stderr, "%s\n", f.Text().c_str()); }

void ReportAll(std::vector<Failure> faults, const char* what) {
    // A stable sort keeps faults at the same place in the order they were found.
    std::stable_sort(faults.begin(), faults.end(), [](const Failure& a, const Failure& b) {
        if (a.file != b.file) return a.file < b.file;
        return a.line != b.line ? a.line < b.line : a.field < b.field;
    });
    for (size_t i = 0; i < faults.size() && i < FaultsShown; ++i) Report(faults[i]);
    if (faults.size() > FaultsShown)
        std::fprintf(stderr, "booktool: %zu more %s not shown (%zu in all)\n", faults.size() - FaultsShown, what,
                     faults.size());
}

void Warn(const Failure& f) { WarnAll({f}); }

void WarnAll(std::vector<Failure> warnings) {
    for (Failure& w : warnings) w.message = "warning: " + w.message;
    ReportAll(std::move(warnings), "warnings");
}

std::string Quote(const std::string& s) {
    std::string q = "\"";
    size_t chars = 0, at = 0;
    for (; at < s.size() && chars < QuotedChars; ++chars) {
        const auto c = uint8_t(s[at]);
        // A lead byte may promise more bytes than are left; the minimum keeps the step inside the
        // text.
        const size_t n = std::min(CharLength(c), s.size() - at);
        if (c < 0x20 || c == 0x7F) q += Escaped(c);
        else q.append(s, at, n);
        at += n;
    }
    if (at >= s.size()) return q + "\"";
    // Reached only when the value was cut. chars already stands at QuotedChars, and the rest is
    // counted without being copied: a text of 45 characters shows 40 and ends in (45 characters).
    for (size_t i = at; i < s.size(); i += CharLength(uint8_t(s[i]))) ++chars;
    return q + "...\" (" + std::to_string(chars) + " characters)";
}

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace booktool
