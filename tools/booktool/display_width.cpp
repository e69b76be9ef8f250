/*
 * Measures text by decoding one character at a time and asking wcwidth, and pads by that width
 * instead of the byte count. DisplayWidth switches the thread's locale for its loop, so every way
 * out after the switch must restore it.
 */
#include "tools/booktool/display_width.h"

#include <locale.h>
#include <wchar.h>

#include <cstring>

namespace booktool {

namespace {

// The C library's UTF-8 locale for the character classes, made once; the
// program's own locale stays as it is.
locale_t Utf8() {
    static const locale_t l = [] {
        locale_t u = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return u ? u : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t(0));
    }();
    return l;
}

}  // namespace

size_t DisplayWidth(const std::string& utf8) {
    const locale_t l = Utf8();
    // With neither locale at hand the byte count stands in, which is exact for printable ASCII.
    if (!l) return utf8.size();
    const locale_t was = uselocale(l);
    size_t width = 0;
    mbstate_t state;
    std::memset(&state, 0, sizeof state);
    for (size_t at = 0; at < utf8.size();) {
        wchar_t c = 0;
        const size_t n = mbrtowc(&c, utf8.data() + at, utf8.size() - at, &state);
        // Invalid bytes, a character cut off by the end, and a NUL. The state is cleared because
        // an error leaves it unusable, and stepping one byte keeps the loop moving.
        if (n == size_t(-1) || n == size_t(-2) || n == 0) {
            std::memset(&state, 0, sizeof state);
            ++width;
            ++at;
            continue;
        }
        const int w = wcwidth(c);
        width += w < 0 ? 1 : size_t(w);
        at += n;
    }
    uselocale(was);
    return width;
}

std::string PadRight(const std::string& utf8, size_t width) {
    const size_t w = DisplayWidth(utf8);
    return w >= width ? utf8 : utf8 + std::string(width - w, ' ');
}

std::string PadLeft(const std::string& utf8, size_t width) {
    const size_t w = DisplayWidth(utf8);
    return w >= width ? utf8 : std::string(width - w, ' ') + utf8;
}

}  // namespace booktool
