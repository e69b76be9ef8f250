// The layout of the learning-curve picture, worked out before anything is
// drawn: the ranges of the axes, where each walk and command stands, which
// commands share a name above the plot, and the corner for the legend.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tools/booktool/plot/train_log.h"

namespace booktool {

// The error axis: the decades 10^lo to 10^hi around the positive errors of
// the gradient walks. An error of exactly 0, which no logarithmic axis
// holds, is drawn on the bottom edge, a decade below the smallest positive
// error, and the edge is labelled 0 (zero is then true).
struct ErrorAxis {
    int lo = -1, hi = 1;
    bool zero = false;
};
ErrorAxis ErrorAxisOf(const std::vector<TrainLog>& logs);

// What the x axis counts: the gradient walks (passes over the book or the
// page), the operation counter, or the seconds.
enum class XAxis { Walks, Count, Seconds };
const char* XAxisName(XAxis x);

// The axes: x over the walks, the count or the seconds of the gradient
// walks and the commands, linear or logarithmic (in decades, a value of 0
// at the least positive one), with a margin of 1 % on each side; the error
// axis (in decades); the wrong answers from 0, which stands a little above
// the bottom edge so that a curve at 0 stays in sight.
struct CurveFrame {
    XAxis axis = XAxis::Walks;
    bool logX = false;
    double least = 1;  // the least positive x, for a logarithmic axis
    double x0 = 0, x1 = 1;
    ErrorAxis error;
    int every = 1;                       // decades between labels of the error axis
    double wrongTop = 1, wrongStep = 1;  // the top of the wrong-answers axis, its tick step
    double wrongBottom = -0.03;          // the bottom edge on that axis, below 0

    // Where a walk or a command stands on the x axis.
    double X(double seconds, double count, double walk) const;
    double X(const LogWalk& w) const { return X(w.seconds, w.count, w.walk); }
    double X(const LogEvent& e) const { return X(e.seconds, e.count, e.walk); }
    // Where an error stands on the error axis: its decade.
    double Y(double error) const;
    // x as a share of the box's width.
    double Across(double x) const { return (x - x0) / (x1 - x0); }
};
CurveFrame FrameOf(const std::vector<TrainLog>& logs, XAxis axis, bool logX);

// The title of the picture: the logs' names.
std::string TitleOf(const std::vector<TrainLog>& logs);

// A command where it stands (a share of the box's width), of which log.
struct CommandMark {
    double at;
    size_t log;
    std::string text;
};
// The commands of all logs from left to right.
std::vector<CommandMark> CommandMarks(const CurveFrame& f, const std::vector<TrainLog>& logs);

// A name above the plot: the commands closer to the first of them than
// apart (a share of the box's width) joined ("save, quit"; a repeated one
// as "save x3"), cut to chars characters.
struct CommandLabel {
    double at;
    std::string text;
    bool oneLog;  // all of log
    size_t log;
};
std::vector<CommandLabel> CommandLabels(const std::vector<CommandMark>& marks, double apart, size_t chars);

// The corner of the box for a legend of width x height (shares of the box):
// where it hides the fewest points of the curves, the first of the emptiest
// in the order of the enumeration.
enum class Corner { TopRight, BottomLeft, TopLeft, BottomRight };
Corner LegendCorner(const CurveFrame& f, const std::vector<TrainLog>& logs, double width, double height);

}  // namespace booktool
