/*
 * Works out where everything stands, without drawing. FrameOf fixes the ranges of the axes, with
 * ErrorAxisOf for the decades of the error. The functions after it take the finished CurveFrame
 * and place commands and legend through its X, Y and Across, as shares of the box. CommandLabels
 * needs the marks sorted from left to right, as CommandMarks returns them.
 */
#include "tools/booktool/plot/curve_frame.h"

#include <algorithm>
#include <cmath>

namespace booktool {

namespace {

// 1, 2 or 5 times a power of ten: the smallest of them at least v.
double NiceStep(double v) {
    // v must be above 0; FrameOf passes at least 1/8. For 0.125 the power is 0.1 and the result
    // 0.2; for 7 none of the three is enough and the result is 10.
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= v) return m * p;
    return 10 * p;
}

}  // namespace

ErrorAxis ErrorAxisOf(const std::vector<TrainLog>& logs) {
    double least = HUGE_VAL, most = 0;
    bool zero = false;
    for (const TrainLog& log : logs)
        for (const LogWalk& w : log.walks)
            if (w.gradient) {
                zero = zero || w.error == 0;
                if (w.error > 0) least = std::min(least, w.error), most = std::max(most, w.error);
            }
    ErrorAxis a;
    // Without a positive error the default decades -1 to 1 stay.
    if (most > 0) {
        a.lo = int(std::floor(std::log10(least)));
        // Errors from 0.003 to 0.4 give -3 to 0. When all are exactly 0.1 both ends would be -1,
        // so the axis is held to at least one decade; its height is a divisor in LegendCorner.
        a.hi = std::max(int(std::ceil(std::log10(most))), a.lo + 1);
    }
    a.zero = zero;
    if (zero) --a.lo;
    return a;
}

const char* XAxisName(XAxis x) { return x == XAxis::Walks ? "walks" : x == XAxis::Count ? "count" : "seconds"; }

double CurveFrame::Y(double e) const { return e > 0 ? std::log10(e) : error.lo; }

double CurveFrame::X(double seconds, double count, double walk) const {
    const double x = axis == XAxis::Walks ? walk : axis == XAxis::Count ? count : seconds;
    // A value of 0 has no logarithm and is lifted to the least positive one.
    return logX ? std::log10(std::max(x, least)) : x;
}

std::string TitleOf(const std::vector<TrainLog>& logs) {
    std::string names;
    for (const TrainLog& log : logs) {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path.
        const std::string name = log.path.substr(log.path.rfind('/') + 1);
        names += (names.empty() ? "" : ", ") + name;
    }
    return (logs.size() == 1 ? "Learning curve of " : "Learning curves of ") + names;
}

CurveFrame FrameOf(const std::vector<TrainLog>& logs, XAxis axis, bool logX) {
    CurveFrame f;
    f.axis = axis;
    f.least = HUGE_VAL;
    for (const TrainLog& log : logs) {
        for (const LogWalk& w : log.walks)
            if (w.gradient && f.X(w) > 0) f.least = std::min(f.least, f.X(w));
        for (const LogEvent& e : log.events)
            if (f.X(e) > 0) f.least = std::min(f.least, f.X(e));
    }
    if (!(f.least < HUGE_VAL)) f.least = 1;
    // Switched on only after least is found: until here X gave plain values, and from here on it
    // gives decades that depend on least.
    f.logX = logX;
    f.error = ErrorAxisOf(logs);
    // Keeps the labels to about ten: 10 decades give 19 / 10 = 1, 11 give 20 / 10 = 2.
    f.every = std::max(1, (f.error.hi - f.error.lo + 9) / 10);
    // wrong starts at 1, so that the axis has a height even when no answer was wrong.
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, wrong = 1;
    const auto take = [&](double x) { x0 = std::min(x0, x), x1 = std::max(x1, x); };
    for (const TrainLog& log : logs) {
        for (const LogWalk& w : log.walks)
            if (w.gradient) {
                take(f.X(w));
                wrong = std::max(wrong, w.wrong);
            }
        for (const LogEvent& e : log.events) take(f.X(e));
    }
    // When every x is the same, a margin of 1 keeps the width above 0, by which Across divides.
    const double margin = x1 > x0 ? (x1 - x0) * 0.01 : 1;
    f.x0 = x0 - margin;
    f.x1 = x1 + margin;
    // At most 40 wrong answers give a step of 5, a top of ceil(42 / 5) * 5 = 45 and a bottom edge
    // of -1.35.
    f.wrongStep = NiceStep(wrong / 8);
    f.wrongTop = std::ceil(wrong * 1.05 / f.wrongStep) * f.wrongStep;
    f.wrongBottom = -0.03 * f.wrongTop;
    return f;
}

std::vector<CommandMark> CommandMarks(const CurveFrame& f, const std::vector<TrainLog>& logs) {
    std::vector<CommandMark> marks;
    for (size_t n = 0; n < logs.size(); ++n)
        for (const LogEvent& e : logs[n].events) marks.push_back(CommandMark{f.Across(f.X(e)), n, e.text});
    // Stable, so that commands at the same place stay in the order of the logs and of their
    // events.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const CommandMark& a, const CommandMark& b) { return a.at < b.at; });
    return marks;
}

std::vector<CommandLabel> CommandLabels(const std::vector<CommandMark>& marks, double apart, size_t chars) {
    std::vector<CommandLabel> labels;
    for (size_t i = 0; i < marks.size();) {
        // Measured from the first mark of the label, not from the one before, so a chain of close
        // commands cannot grow without end. apart must be above 0: otherwise not even the first
        // mark is near, and the outer loop stays where it is.
        const auto near = [&](size_t k) { return k < marks.size() && marks[k].at - marks[i].at < apart; };
        CommandLabel l{marks[i].at, "", true, marks[i].log};
        size_t j = i;
        while (near(j)) {
            // Only neighbours with the same text are counted together: save, save, quit, save
            // becomes "save x2, quit, save".
            size_t same = 1;
            while (near(j + same) && marks[j + same].text == marks[j].text) ++same;
            l.text += (l.text.empty() ? "" : ", ") + marks[j].text + (same > 1 ? " x" + std::to_string(same) : "");
            for (size_t k = j; k < j + same; ++k) l.oneLog = l.oneLog && marks[k].log == l.log;
            j += same;
        }
        // The dots count towards the limit, so 16 leaves 13 bytes of text; chars must be at least
        // 3.
        if (l.text.size() > chars) l.text = l.text.substr(0, chars - 3) + "...";
        labels.push_back(l);
        i = j;
    }
    return labels;
}

Corner LegendCorner(const CurveFrame& f, const std::vector<TrainLog>& logs, double width, double height) {
    const Corner corners[] = {Corner::TopRight, Corner::BottomLeft, Corner::TopLeft, Corner::BottomRight};
    size_t hidden[4] = {};
    for (const TrainLog& log : logs)
        for (const LogWalk& w : log.walks) {
            if (!w.gradient) continue;
            const double u = f.Across(f.X(w));
            // Both curves count, each as a height on its own axis, 0 at the bottom edge and 1 at
            // the top.
            for (const double v : {(f.Y(w.error) - f.error.lo) / (f.error.hi - f.error.lo),
                                   (w.wrong - f.wrongBottom) / (f.wrongTop - f.wrongBottom)})
                for (int c = 0; c < 4; ++c) {
                    const bool right = corners[c] == Corner::TopRight || corners[c] == Corner::BottomRight;
                    const bool top = corners[c] == Corner::TopRight || corners[c] == Corner::TopLeft;
                    // Adds 1 when the point lies under a legend in this corner. For a legend of
                    // 0.5 x 0.16, a point at u = 0.8, v = 0.9 counts against the top right only.
                    hidden[c] += (right ? u > 1 - width : u < width) && (top ? v > 1 - height : v < height);
                }
        }
    // min_element returns the first of equal counts, so the order of corners settles a tie.
    return corners[std::min_element(hidden, hidden + 4) - hidden];
}

}  // namespace booktool
