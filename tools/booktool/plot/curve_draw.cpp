/*
 * Draws the picture with PLplot. DrawCurves passes Draw to DrawIsolated, which runs it in a child
 * process on shared pixels. Draw opens the memcairo device, then lays down the title, axes,
 * command marks, curves and legend in that order, so that later parts lie over earlier ones. They
 * share one CurveFrame for the ranges. Code that places data picks its window with plwind first,
 * because errors and wrong answers share the box but not the vertical scale.
 */
#include "tools/booktool/plot/curve_draw.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/booktool/plot/curve_frame.h"
#include "tools/booktool/plot/isolated_draw.h"

namespace booktool {

namespace {

const uint32_t Colours[] = {0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF};
constexpr size_t NColours = sizeof Colours / sizeof Colours[0];
// PenWhite is 0, PLplot's background colour. From PenFirst on the pens come in pairs, a full and a
// pale one for each colour, so the second log has pens 5 and 6.
enum Pen : PLINT { PenWhite, PenBlack, PenGrid, PenFirst };

// The plot box as shares of the page's width and height, from its bottom left.
constexpr double BoxLeft = double(CurveBox.left) / CurveWidth, BoxRight = double(CurveBox.right) / CurveWidth;
// PixelBox counts down from the top and PLplot up from the bottom, hence the subtraction: bottom
// 440 of 500 becomes 0.12 and top 110 becomes 0.78.
constexpr double BoxBottom = 1 - double(CurveBox.bottom) / CurveHeight, BoxTop = 1 - double(CurveBox.top) / CurveHeight;
constexpr size_t LabelChars = 16;  // a command's name above the box, at most
const char* const ZeroMark = "▼";

// PLplot reads '#' as the start of an escape.
std::string Plain(const std::string& s) {
    std::string t;
    // A doubled '#' prints as one, so "a#b" is passed on as "a##b".
    for (char c : s) t += c == '#' ? std::string("##") : std::string(1, c);
    return t;
}

// A long path keeps its end.
std::string Shortened(const std::string& path, size_t most) {
    if (path.size() <= most) return path;
    // Lengths are in bytes. The result can be three bytes longer than most because of the dots,
    // and the loop below may drop a few more bytes to start on a whole character.
    size_t from = path.size() - most;
    while (from < path.size() && (uint8_t(path[from]) & 0xC0) == 0x80) ++from;  // not inside a UTF-8 character
    return "..." + path.substr(from);
}

// PLplot calls this for the labels of the error axis, with data being the CurveFrame that DrawAxes
// registered. The value is a decade, rounded because it comes as a floating number. Labels are
// counted from the bottom edge: with lo = -5 and every = 2, the decades -5, -3 and -1 get one and
// the others an empty text.
void LabelDecade(PLINT, PLFLT v, char* label, PLINT length, PLPointer data) {
    const CurveFrame& f = *static_cast<const CurveFrame*>(data);
    const int d = int(std::lround(v));
    if (f.error.zero && d == f.error.lo) std::snprintf(label, size_t(length), "0");
    else if ((d - f.error.lo) % f.every != 0) label[0] = 0;
    else std::snprintf(label, size_t(length), "10#u%d#d", d);
}

// Each log has two pens: its colour, and the same paler for its wrong
// answers (a little more than half way to white).
void SetPens(size_t logs) {
    // Logs beyond the eighth reuse pens, so the colour map stops growing there. Two logs need 3 +
    // 2 * 2 = 7 pens, 0 to 6.
    const size_t n = std::min(logs, NColours);
    plscmap0n(PLINT(PenFirst + 2 * n));
    plscol0(PenWhite, 255, 255, 255);
    plscol0(PenBlack, 0, 0, 0);
    plscol0(PenGrid, 220, 220, 220);
    // Moves a channel 11/20 of its way to 255, in whole numbers: 31 becomes 31 + 224 * 11 / 20 =
    // 154.
    const auto paler = [](PLINT c) { return c + (255 - c) * 11 / 20; };
    for (size_t i = 0; i < n; ++i) {
        const PLINT r = PLINT(Colours[i] >> 16), g = PLINT(Colours[i] >> 8 & 0xFF), b = PLINT(Colours[i] & 0xFF);
        plscol0(PLINT(PenFirst + 2 * i), r, g, b);
        plscol0(PLINT(PenFirst + 2 * i + 1), paler(r), paler(g), paler(b));
    }
}

// Wraps like CurveColour, so that log 8 draws with the pens of log 0.
PLINT PenOf(size_t log, bool pale = false) { return PLINT(PenFirst + 2 * (log % NColours) + (pale ? 1 : 0)); }

// Draws the box in two windows with the same x range: first the decades of the error, ticked on
// the left, then the wrong answers, ticked on the right.
void DrawAxes(CurveFrame& f) {
    plschr(0, 0.8);
    plwind(f.x0, f.x1, f.error.lo, f.error.hi);
    plcol0(PenGrid);
    plwidth(1);
    // The grid goes first, so that the black frame and ticks lie over it.
    plbox("g", 0, 0, "g", 1, 0);
    plcol0(PenBlack);
    // Only an axis with the option "o" asks this function for its labels. Here that is the left
    // one; the x axis keeps PLplot's own numbers.
    plslabelfunc(LabelDecade, &f);
    plbox(f.logX ? "bcnstl" : "bcnst", 0, 0, "bnstlvo", 1, 0);
    plslabelfunc(nullptr, nullptr);
    plwind(f.x0, f.x1, f.wrongBottom, f.wrongTop);
    plbox("", 0, 0, "cmtv", f.wrongStep, 0);
    const char* unit = f.axis == XAxis::Walks   ? "gradient walks (passes over the book or page)"
                       : f.axis == XAxis::Count ? "operation count"
                                                : "seconds";
    plmtex("b", 3.0, 0.5, 0.5, (std::string(unit) + (f.logX ? ", logarithmic" : "")).c_str());
    plmtex("l", 5.0, 0.5, 0.5, "error of the gradient walks");
    plmtex("r", 4.0, 0.5, 0.5, "wrong answers (pale)");
}

// The points of one run of a log, drawn as a line (a mark for a single one).
void DrawRun(std::vector<PLFLT>& x, std::vector<PLFLT>& y) {
    if (x.size() == 1) plstring(1, x.data(), y.data(), "●");
    if (x.size() > 1) plline(PLINT(x.size()), x.data(), y.data());
    // Emptied so that DrawLog can gather the next run in the same vectors. With nothing gathered,
    // the call draws nothing.
    x.clear();
    y.clear();
}

// Goes over the walks twice, once for each curve, skipping the trials. A change of run ends the
// line, so that separate runs are not joined.
void DrawLog(const CurveFrame& f, const TrainLog& log, size_t n) {
    std::vector<PLFLT> x, y, zx, zy;
    for (const bool errors : {false, true}) {
        // The wrong answers first, pale and thin, so that the errors lie on top.
        plwind(f.x0, f.x1, errors ? f.error.lo : f.wrongBottom, errors ? f.error.hi : f.wrongTop);
        plcol0(PenOf(n, !errors));
        plwidth(errors ? 2 : 1);
        int run = -1;
        for (const LogWalk& w : log.walks) {
            if (!w.gradient) continue;
            if (w.run != run) DrawRun(x, y);
            run = w.run;
            x.push_back(f.X(w));
            y.push_back(errors ? f.Y(w.error) : w.wrong);
            // f.Y puts an error of 0 on the bottom edge. These points are kept aside to get a mark
            // of their own.
            if (errors && w.error == 0) {
                zx.push_back(x.back());
                zy.push_back(y.back());
            }
        }
        DrawRun(x, y);
    }
    // The second pass has left the error window and the log's full pen in force, which the marks
    // need.
    if (!zx.empty()) plstring(PLINT(zx.size()), zx.data(), zy.data(), ZeroMark);
}

// The commands: a dotted line each across the box, and their names above
// it; names that would overlap join the one before them.
void DrawEvents(const CurveFrame& f, const std::vector<TrainLog>& logs) {
    const std::vector<CommandMark> marks = CommandMarks(f, logs);
    plwind(f.x0, f.x1, f.error.lo, f.error.hi);
    const PLINT dot = 600, gap = 1400;  // micrometres
    plstyl(1, &dot, &gap);
    plwidth(1);
    for (const CommandMark& m : marks) {
        // The mark's share of the box is turned back into a value on the x axis, the same at both
        // ends, for an upright line over the full height.
        const PLFLT x[2] = {f.x0 + m.at * (f.x1 - f.x0), x[0]}, y[2] = {PLFLT(f.error.lo), PLFLT(f.error.hi)};
        plcol0(PenOf(m.log));
        plline(2, x, y);
    }
    // Back to solid lines; the pattern would otherwise carry over to the curves.
    pllsty(1);

    plschr(0, 0.7);
    PLFLT def = 0, height = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    plgchr(&def, &height);
    plgspa(&xmin, &xmax, &ymin, &ymax);
    // The names run upward from the box, so neighbours collide by letter height, not by length.
    // Both sizes are in millimetres: letters 3 high over a box 160 wide give 1.2 * 3 / 160 =
    // 0.0225 of its width.
    const double apart = 1.2 * height / ((xmax - xmin) * (BoxRight - BoxLeft));
    for (const CommandLabel& l : CommandLabels(marks, apart, LabelChars)) {
        // Black when the joined commands come from different logs, as no single colour would be
        // true.
        plcol0(l.oneLog ? PenOf(l.log) : PenBlack);
        plmtex("tv", 0.5, l.at, 0.0, Plain(l.text).c_str());
    }
}

void DrawLegend(const CurveFrame& f, const std::vector<TrainLog>& logs) {
    std::vector<std::string> texts;
    std::vector<PLINT> opts, colours, inks, styles;
    std::vector<PLFLT> widths;
    std::vector<const char*> symbols;
    const auto add = [&](std::string text, PLINT ink, PLINT opt, PLINT colour, PLINT style, PLFLT width,
                         const char* symbol) {
        // Paths arrive here already shortened, so that the cut cannot split a doubled '#'.
        texts.push_back(Plain(text));
        inks.push_back(ink);
        opts.push_back(opt);
        colours.push_back(colour);
        styles.push_back(style);
        widths.push_back(width);
        symbols.push_back(symbol);
    };
    for (size_t n = 0; n < logs.size(); ++n)
        add(Shortened(logs[n].path, 40), PenOf(n), PL_LEGEND_LINE, PenOf(n), 1, 2, "");
    // The pale pen of the first log stands as the sample for all logs.
    add("wrong answers: pale", PenBlack, PL_LEGEND_LINE, PenOf(0, true), 1, 1, "");
    if (f.error.zero) add("error 0: bottom edge", PenBlack, PL_LEGEND_SYMBOL, PenBlack, 1, 1, ZeroMark);
    const size_t n = texts.size();
    // Its size in pixels, about: the line and some 6 pixels a character
    // wide, 15 pixels an entry high.
    size_t chars = 0;
    for (const std::string& t : texts) chars = std::max(chars, t.size());
    const double boxWidth = CurveBox.right - CurveBox.left, boxHeight = CurveBox.bottom - CurveBox.top;
    // With three entries, the longest of 43 bytes, this asks for (60 + 258) / 640 = 0.50 of the
    // width and (8 + 45) / 330 = 0.16 of the height.
    const Corner corner = LegendCorner(f, logs, (60 + 6.0 * double(chars)) / boxWidth,
                                       (8 + 15.0 * double(n)) / boxHeight);
    const PLINT position =
        PL_POSITION_INSIDE |
        (corner == Corner::TopRight || corner == Corner::TopLeft ? PL_POSITION_TOP : PL_POSITION_BOTTOM) |
        (corner == Corner::TopRight || corner == Corner::BottomRight ? PL_POSITION_RIGHT : PL_POSITION_LEFT);
    std::vector<const char*> text;
    // The pointers are taken only now that texts has stopped growing; a later push_back could move
    // the strings and leave them dangling.
    for (const std::string& t : texts) text.push_back(t.c_str());
    // No entry is a colour box, so the box arrays are mere fillers, but of full length. one gives
    // a symbol entry a single mark.
    const std::vector<PLINT> none(n, 0), one(n, 1);
    const std::vector<PLFLT> scales(n, 1.0), small(n, 0.7);
    PLFLT width = 0, height = 0;
    plschr(0, 0.7);
    pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX, position, 0.01, 0.01, 0.06, PenWhite,
             PenBlack, 1, 0, 0, PLINT(n), opts.data(), 0.8, 0.75, 1.6, 0.0, inks.data(), text.data(), none.data(),
             none.data(), scales.data(), widths.data(), colours.data(), styles.data(), widths.data(), colours.data(),
             small.data(), one.data(), symbols.data());
}

// plgDevs takes the room in the arrays through n and gives back the number of devices. Draw asks
// before plinit, because PLplot answers an unknown device by asking for another.
bool HasMemoryDevice() {
    const char* menu[128];
    const char* names[128];
    const char** m = menu;
    const char** d = names;
    int n = 128;
    plgDevs(&m, &d, &n);
    for (int i = 0; i < n; ++i)
        if (std::strcmp(names[i], "memcairo") == 0) return true;
    return false;
}

void DrawTitle(const std::vector<TrainLog>& logs) {
    plschr(0, 0.9);
    plcol0(PenBlack);
    // Set 8 letter heights above the box, to leave the space between for the command names.
    plmtex("t", 8.0, 0.0, 0.0, Plain(Shortened(TitleOf(logs), 90)).c_str());
}

// Runs in the drawing's own process.
int Draw(const std::vector<TrainLog>& logs, XAxis axis, bool logX, uint8_t* rgb) {
    if (!HasMemoryDevice()) {
        std::fprintf(stderr, "PLplot has no memcairo device: install its cairo driver (Debian: plplot-driver-cairo)\n");
        // Any status but 0 makes DrawIsolated fail, with the message printed above as part of its
        // err.
        return 2;
    }
    CurveFrame f = FrameOf(logs, axis, logX);
    // The device, its memory and the size of the colour map must be set before plinit, which opens
    // the device with them.
    plsdev("memcairo");
    plsmem(CurveWidth, CurveHeight, rgb);
    SetPens(logs.size());
    plinit();
    pladv(0);
    plvpor(BoxLeft, BoxRight, BoxBottom, BoxTop);
    DrawTitle(logs);
    DrawAxes(f);
    DrawEvents(f, logs);
    for (size_t n = 0; n < logs.size(); ++n) DrawLog(f, logs[n], n);
    DrawLegend(f, logs);
    // Ends the page, on which memcairo hands the picture over to rgb; without it the caller would
    // get no drawing.
    plend();
    return 0;
}

}  // namespace

uint32_t CurveColour(size_t n) { return Colours[n % NColours]; }

// The lambda runs in the child on a copy of this process's memory, so only what it writes to
// pixels comes back. rgb and err are filled by DrawIsolated in the parent.
bool DrawCurves(const std::vector<TrainLog>& logs, XAxis axis, bool logX, std::vector<uint8_t>& rgb, std::string& err) {
    return DrawIsolated(
        CurveWidth, CurveHeight, [&](uint8_t* pixels) { return Draw(logs, axis, logX, pixels); }, rgb, err);
}

}  // namespace booktool
