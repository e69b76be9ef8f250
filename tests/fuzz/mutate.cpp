/*
 * Makes one random test case at a time: a map, a pattern text and a book text taken from pools of
 * samples and damaged, plus a key script and sometimes a heap limit. Draw copies the samples, lets
 * MutateMap and MutateText work on the copies in place, and then has the keys written. Maps are
 * changed as binary reals in either of two encodings, texts by number, line or byte. The random
 * source is passed by reference through the helpers, so adding or moving a draw changes what
 * follows from it.
 */
#include "tests/fuzz/mutate.h"

#include <cstring>

#include "net/real6.h"

namespace teacherfuzz {

namespace {

// Values at the edges of what the readers accept.
const char* const EdgeNumbers[] = {"0",      "-0",         "1",    "-1",     "2",    "3",     "5",     "10",    "11",
                                   "20",     "21",         "63",   "64",     "65",   "255",   "256",   "32767", "32768",
                                   "-32769", "2147483648", "1e38", "1.7e38", "1e39", "-1e39", "1e-39", "1e-45", "0.5",
                                   "2.5",    "1e",         ".",    "-",      "+1",   "$FF",   "nan",   "inf",   ""};

// Used for header values and weights alike. 64 and 65 stand on both sides of the largest size
// ToSixBytes accepts, and 1e-39 is below the normal range of a single.
const double EdgeValues[] = {0, -0.0, 1, 2, 2.5, 5, 10, 11, 64, 65, 100, 128, 1e-39, -1, 0.0001, 1e30, 1e38};

// A lone e inside a word passes too, so ReplaceNumber can also put a number into a name.
bool IsNumberChar(uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e'; }

// Each line keeps its newline, and a last line without one is kept as it is, so Join gives back
// exactly the same bytes. Empty text gives no lines.
std::vector<Bytes> Lines(const Bytes& text) {
    std::vector<Bytes> out(1);
    for (uint8_t c : text) {
        out.back().push_back(c);
        if (c == '\n') out.emplace_back();
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

Bytes Join(const std::vector<Bytes>& lines) {
    Bytes out;
    for (const Bytes& l : lines) out.insert(out.end(), l.begin(), l.end());
    return out;
}

void ReplaceNumber(Random& r, Bytes& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if (IsNumberChar(text[i]) && (i == 0 || !IsNumberChar(text[i - 1]))) starts.push_back(i);
    if (starts.empty()) return;
    // The run is replaced whole: in "x 12.5", a is 2 and b stops at 6, so four characters go.
    size_t a = starts[Below(r, starts.size())], b = a;
    while (b < text.size() && IsNumberChar(text[b])) ++b;
    const char* v = EdgeNumbers[Below(r, std::size(EdgeNumbers))];
    text.erase(text.begin() + long(a), text.begin() + long(b));
    text.insert(text.begin() + long(a), v, v + std::strlen(v));
}

void ChangeLines(Random& r, Bytes& text, const std::vector<Bytes>& pool) {
    std::vector<Bytes> lines = Lines(text);
    size_t n = lines.size();
    switch (Below(r, 4)) {
    case 0:  // drop one
        if (n) lines.erase(lines.begin() + long(Below(r, n)));
        break;
    case 1:  // double one, up to a few hundred times
        if (n) {
            Bytes l = lines[Below(r, n)];
            // Three times in four a single copy, otherwise 1 to 300.
            size_t times = Below(r, 4) == 0 ? 1 + Below(r, 300) : 1;
            lines.insert(lines.begin() + long(Below(r, n + 1)), times, l);
        }
        break;
    case 2:  // swap two
        // The same index may be drawn twice, which leaves the text as it was.
        if (n > 1) std::swap(lines[Below(r, n)], lines[Below(r, n)]);
        break;
    default:  // one from another file of the pool
        if (!pool.empty()) {
            std::vector<Bytes> other = Lines(pool[Below(r, pool.size())]);
            if (!other.empty()) lines.insert(lines.begin() + long(Below(r, n + 1)), other[Below(r, other.size())]);
        }
    }
    text = Join(lines);
}

void ChangeBytes(Random& r, Bytes& b) {
    const uint8_t special[] = {0, '\r', '\n', ' ', '\t', 0x1A, 0x7F, 0x80, 0xFF, '*', 'R', 'L'};
    switch (Below(r, 5)) {
    case 0:  // flip a bit
        if (!b.empty()) b[Below(r, b.size())] ^= uint8_t(1u << Below(r, 8));
        break;
    case 1:  // set a byte
        if (!b.empty()) b[Below(r, b.size())] = Below(r, 2) ? special[Below(r, std::size(special))] : uint8_t(r());
        break;
    case 2:  // insert one
        b.insert(b.begin() + long(Below(r, b.size() + 1)), special[Below(r, std::size(special))]);
        break;
    case 3:  // cut the end
        // The new length runs from 0 to the present size, so the result may be empty or unchanged.
        b.resize(Below(r, b.size() + 1));
        break;
    default:  // drop a piece
        if (!b.empty()) {
            size_t a = Below(r, b.size());
            // Takes 1 to 16 bytes, stopped at the end: with 10 bytes, a = 8 and a draw of 5,
            // min(10, 14) removes just the last two.
            b.erase(b.begin() + long(a), b.begin() + long(std::min(b.size(), a + 1 + Below(r, 16))));
        }
    }
}

// The map's encoding as its first bytes tell it: 4 for single, 6 for
// 6-byte reals, 0 for neither.
int RealBytes(const Bytes& map) {
    if (map.size() < 4) return 0;
    // The words are little-endian. A small whole number as a single has a zero low word (2.0 is 00
    // 00 00 40), while a 6-byte real starts with its exponent byte, 129 for 1 up to 135 for 64,
    // followed here by zeros.
    unsigned w1 = map[0] | map[1] << 8, w2 = map[2] | map[3] << 8;
    if (w1 == 0) return 4;
    if (w1 >= 129 && w1 <= 135 && w2 == 0) return 6;
    return 0;
}

// Overwrites in place and never lengthens the map; a value reaching past the end is cut there.
void PutValue(Bytes& map, size_t at, int realBytes, double v) {
    uint8_t b[6];
    if (realBytes == 6) {
        real6::ToBytes(real6::Real(v), b);
    } else {
        float f = float(v);
        std::memcpy(b, &f, 4);
    }
    for (int i = 0; i < realBytes && at + size_t(i) < map.size(); ++i) map[at + size_t(i)] = b[i];
}

// A single map rewritten in the 6-byte encoding, the weights converted on
// the bits; the count and any bytes after it kept.
void ToSixBytes(Bytes& map) {
    if (RealBytes(map) != 4 || map.size() < 16) return;
    Bytes out;
    size_t i = 0;
    float size;
    std::memcpy(&size, map.data(), 4);
    // A size outside 2 to 64, or a NaN, counts no weights, so just the four header values are
    // converted. Size 5 gives 4 + 25 = 29 reals, 116 bytes becoming 174.
    size_t reals = 4 + (size >= 2 && size <= 64 ? size_t(size) * size_t(size) : 0);
    for (; i < reals && i * 4 + 4 <= map.size(); ++i) {
        uint8_t r[6];
        real6::SingleToReal(map.data() + i * 4, r);
        out.insert(out.end(), r, r + 6);
    }
    // i stopped at the first single not converted, so this copies the rest unchanged, including a
    // partial single when the map is short.
    out.insert(out.end(), map.begin() + long(i * 4), map.end());
    map = out;
}

}  // namespace

// Plain byte damage has two chances in six. The cases that place a value need a known encoding and
// otherwise leave the map alone.
void MutateMap(Random& r, Bytes& map) {
    const int rb = RealBytes(map);
    switch (Below(r, 6)) {
    case 0:
    case 1: ChangeBytes(r, map); break;
    case 2:  // a header value: Size, Time, Characteristic or Step
        if (rb) PutValue(map, size_t(rb) * Below(r, 4), rb, EdgeValues[Below(r, std::size(EdgeValues))]);
        break;
    case 3:  // a weight
        // More than five reals' worth of bytes keeps the range given to Below at one or more. For
        // 116 bytes of singles it is (116 - 16) / 4 = 25, so the offsets run from 16 to 112.
        if (rb && map.size() > size_t(rb) * 5)
            PutValue(map, size_t(rb) * (4 + Below(r, (map.size() - size_t(rb) * 4) / size_t(rb))), rb,
                     EdgeValues[Below(r, std::size(EdgeValues))] * (Below(r, 2) ? 1 : -1));
        break;
    case 4: {  // bytes after the map, up to a megabyte
        size_t n = Below(r, 3) == 0 ? Below(r, 1 << 20) : Below(r, 64);
        for (size_t i = 0; i < n; ++i) map.push_back(uint8_t(r()));
        break;
    }
    default: ToSixBytes(map);
    }
}

void MutateText(Random& r, Bytes& text, const std::vector<Bytes>& pool) {
    switch (Below(r, 3)) {
    case 0: ReplaceNumber(r, text); break;
    case 1: ChangeLines(r, text, pool); break;
    default: ChangeBytes(r, text);
    }
    // Doubled lines can make the text grow in each round of Draw, so the length is limited after
    // each change.
    if (text.size() > MaxText) text.resize(MaxText);
}

namespace {

const Bytes& Pick(Random& r, const std::vector<Bytes>& pool) {
    static const Bytes none;
    if (pool.empty()) return none;
    // Favours the first sample: with four in the pool it comes up 3/4 + 1/16 of the time.
    return Below(r, 4) ? pool[0] : pool[Below(r, pool.size())];
}

// The keys after the chosen ones: Enter and Esc behind waits, which end a
// command, a prompt or a box, end training (Esc saves) or give up in a
// chooser, until the program has ended.
std::string Ending() {
    std::string k;
    for (int i = 0; i < 12; ++i) k += "wait 20 Enter wait 20 Esc\n";
    return k + "\"n\" Enter Esc\n";
}

const char* const RandomKeys[] = {"Enter", "Esc",   "Tab",       "Space",  "Up",     "Down",  "Left",  "Right",
                                  "PgUp",  "PgDn",  "Home",      "End",    "F1",     "F2",    "F3",    "F4",
                                  "F5",    "F6",    "F7",        "F8",     "\"y\"",  "\"n\"", "\"0\"", "\"3\"",
                                  "\"9\"", "\"-\"", "Backspace", "wait 5", "wait 30"};

std::string Keys(Random& r) {
    std::string k = "Enter Enter Enter\n";
    switch (Below(r, 3)) {
    case 0:  // train a little
        k += "wait-text \" Count =\"\nwait " + std::to_string(1 + Below(r, 60)) + "\nEsc\n";
        break;
    case 1:  // the commands of the training screen
        k += "wait-text \" Count =\"\n"
             "wait 10 F8 wait 10 F5 wait 10 F2\n"
             "wait 10 F4 \"5\" Down \"0\" Enter\n"
             "wait 10 F7 \"1\" Enter\n"
             "wait 10 F6 \"y\" \"3\" Enter\n"
             "wait 10 F3 Right Up Tab Left Enter\n"
             "wait 10 F1 Enter\n"
             "wait 10 Esc\n";
        break;
    default:  // anything
        // 5 to 44 entries, drawn with repeats; unlike the other two scripts, this one does not
        // wait for the count to appear.
        for (uint64_t n = 5 + Below(r, 40); n > 0; --n)
            k += std::string(RandomKeys[Below(r, std::size(RandomKeys))]) + " ";
        k += "\n";
    }
    return k + Ending();
}

}  // namespace

Inputs Draw(Random& r, const Pools& pools) {
    Inputs in;
    in.map = Pick(r, pools.maps);
    in.ptn = Pick(r, pools.ptns);
    in.pbl = Pick(r, pools.pbls);
    // Starting at 1 means at least one file is chosen; 5, for example, picks the map and the book.
    // The choice holds for the one to three rounds below, so their changes pile up on the same
    // files.
    uint64_t which = 1 + Below(r, 7);  // bit 0 map, bit 1 pattern, bit 2 book
    for (uint64_t n = 1 + Below(r, 3); n > 0; --n) {
        if (which & 1) MutateMap(r, in.map);
        if (which & 2) MutateText(r, in.ptn, pools.ptns);
        if (which & 4) MutateText(r, in.pbl, pools.pbls);
    }
    in.keys = Keys(r);
    // One case in eight gets a heap budget; the others keep the value Inputs starts with.
    if (Below(r, 8) == 0) {
        const long budgets[] = {4000, 16000, 40000, 100000, 250000};
        in.heap = budgets[Below(r, std::size(budgets))];
    }
    return in;
}

}  // namespace teacherfuzz
