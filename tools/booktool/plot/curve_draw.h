// The learning curves of training logs, drawn with PLplot in one picture of
// 800 x 500 pixels: per log, the error of its gradient walks on a
// logarithmic axis (left) and its wrong answers, paler, on a linear one
// (right), over the gradient walks, the operation count or the seconds; the
// commands marked by dotted lines and named above the plot; a title and a
// legend naming the logs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/booktool/plot/curve_frame.h"
#include "tools/booktool/plot/train_log.h"

namespace booktool {

constexpr int CurveWidth = 800, CurveHeight = 500;

// The plot box in the picture, in pixels from its top left corner: room on
// the left and right for the two axes, above for the names of the commands.
struct PixelBox {
    int left, top, right, bottom;
};
constexpr PixelBox CurveBox{80, 110, 720, 440};

// The colour of the n-th log's curve (from 0), as 0xRRGGBB; the colours
// repeat after eight logs.
uint32_t CurveColour(size_t n);

// Draws the logs (each with at least one gradient walk) as RGB pixels,
// CurveWidth x CurveHeight, row by row; false with err when PLplot fails.
bool DrawCurves(const std::vector<TrainLog>& logs, XAxis axis, bool logX, std::vector<uint8_t>& rgb, std::string& err);

}  // namespace booktool
