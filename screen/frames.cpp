// Saved rectangles, framed windows with title and shadow, and the message
// box through which every failure is reported.
#include <algorithm>
#include <mutex>
#include <vector>

#include "pc/heap.h"
#include "pc/program.h"
#include "screen/internal.h"

namespace tograph {

using namespace internal;

namespace {
size_t SavedBytes(int rows, int cols) { return rows > 0 && cols > 0 ? size_t(rows) * size_t(cols) * 2 : 0; }

// The pixels of a rectangle of cells on the graphics screen. Cells put back
// are drawn from their characters alone; the lines and bars that stood
// there need the pixels themselves. Held outside the emulated heap: a
// message box needs no more of it than its cells.
class SavedPixels {
public:
    // In graphics mode the rectangle's pixels; in text mode none.
    SavedPixels(int yLo, int xLo, int yHi, int xHi) {
        if (screen.CurrVM != GraphMode) return;
        const int h = screen.BytePerChar;
        x0_ = xLo * 8, y0_ = yLo * h, x1_ = xHi * 8, y1_ = yHi * h;
        std::lock_guard g(DrawBusy);
        const uint8_t* p = pc::adapter().Pixels();
        for (int y = y0_; y < y1_; ++y)
            pixels_.insert(pixels_.end(), p + y * pc::ScreenWidth + x0_, p + y * pc::ScreenWidth + x1_);
    }

    // Puts them back as they were, a run of one colour at a time.
    void Restore() const {
        if (pixels_.empty() || screen.CurrVM != GraphMode) return;
        std::lock_guard g(DrawBusy);
        drawn.Begin();
        pc::Adapter& a = pc::adapter();
        const int w = x1_ - x0_;
        for (int y = y0_; y < y1_; ++y) {
            const uint8_t* line = pixels_.data() + size_t(y - y0_) * size_t(w);
            for (int i = 0; i < w;) {
                int j = i + 1;
                while (j < w && line[j] == line[i]) ++j;
                a.FillSpan(y, x0_ + i, x0_ + j, line[i]);
                i = j;
            }
        }
        // The cells there may no longer stand as their characters draw them.
        drawn.Cover(x0_, y0_, x1_, y1_);
        drawn.End();
    }

private:
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    std::vector<uint8_t> pixels_;
};
}  // namespace

void TSaveWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, void*& P, bool Alloc) {
    const int rows = YHi - YLo, cols = XHi - XLo;
    const size_t size = SavedBytes(rows, cols);
    if (Alloc) {
        P = pc::heap::MaxAvail() >= size ? pc::heap::GetMem(size) : nullptr;
        if (!P) return;
    }
    if (size) ReadCellBlock(P, uint16_t(screen.CurrPg), YLo, XLo, uint16_t(rows), uint16_t(cols));
}

void TRestoreWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, void* P, bool Free) {
    if (!P) return;
    const int rows = YHi - YLo, cols = XHi - XLo;
    const size_t size = SavedBytes(rows, cols);
    if (size) WriteCellBlock(P, uint16_t(screen.CurrPg), YLo, XLo, uint16_t(rows), uint16_t(cols));
    if (Free) pc::heap::FreeMem(P, size);
}

void TPgFrameWindow(uint8_t Pg, uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint16_t WinAttr,
                    const std::string& Frame, const std::string& Header, uint8_t FrameAttr, uint8_t HeaderAttr,
                    uint8_t Shadow) {
    const int sr = Shadow >> 4, sc = Shadow & 15;
    const int right = XHi - sc, bottom = YHi - sr;  // the window: rows YLo..bottom-1, columns XLo..right-1
    std::lock_guard g(DrawBusy);

    // The shadow first, so that the frame never lies under it.
    if (Shadow != 0) {
        for (int row = YHi - 1; row >= YHi - sr; --row) ChangeAttr(Pg, row, XLo + sc, XHi - sc - XLo, 8);
        for (int row = YLo + sr; row <= YHi - sr - 1; ++row) ChangeAttr(Pg, row, XHi - sc, sc, 8);
    }

    // A frame string needs its six characters; a shorter one draws no frame.
    const bool framed = Frame.size() >= 6;
    // A title wider than the room between the corners is cut to it.
    const std::string title = Header.substr(0, size_t(std::max(right - XLo - 2, 0)));
    const int hs = XLo + (XHi - XLo - int(title.size())) / 2;
    const int he = hs + int(title.size());

    if (WinAttr < 256) {
        if (framed) ClearRect(Pg, YLo + 1, XLo + 1, bottom - 1, right - 1, uint8_t(WinAttr), uint8_t(screen.FilChar));
        else ClearRect(Pg, YLo, XLo, bottom, right, uint8_t(WinAttr), uint8_t(screen.FilChar));
    }
    if (!framed) return;

    const auto at = [&](size_t pos) { return uint8_t(Frame[pos - 1]); };
    FillCells(Pg, YLo, XLo, at(2), 1, FrameAttr);
    FillCells(Pg, bottom - 1, XLo, at(3), 1, FrameAttr);
    FillCells(Pg, YLo, right - 1, at(4), 1, FrameAttr);
    FillCells(Pg, bottom - 1, right - 1, at(5), 1, FrameAttr);
    FillCells(Pg, YLo, XLo + 1, at(1), hs - 1 - XLo, FrameAttr);
    FillCells(Pg, YLo, he, at(1), right - 1 - he, FrameAttr);
    FillCells(Pg, bottom - 1, XLo + 1, at(1), right - 2 - XLo, FrameAttr);
    if (!title.empty()) WriteCells(Pg, YLo, hs, title.data(), int(title.size()), HeaderAttr);
    for (int row = YLo + 1; row <= bottom - 2; ++row) {
        FillCells(Pg, row, XLo, at(6), 1, FrameAttr);
        FillCells(Pg, row, right - 1, at(6), 1, FrameAttr);
    }
}

void TFrameWindow(uint8_t YLo, uint8_t XLo, uint8_t YHi, uint8_t XHi, uint16_t WinAttr, const std::string& Frame,
                  const std::string& Header, uint8_t FrameAttr, uint8_t HeaderAttr, uint8_t Shadow) {
    TPgFrameWindow(uint8_t(screen.CurrPg), YLo, XLo, YHi, XHi, WinAttr, Frame, Header, FrameAttr, HeaderAttr, Shadow);
}

void ErrMess(const std::string& S) {
    // The box must fit the 80 columns: a longer message is cut.
    const std::string msg = S.substr(0, 76);
    const int w = std::max(int(msg.size()), 14);
    const int l = (80 - w) / 2, r = l + w;
    const uint8_t left = uint8_t(l - 2), past = uint8_t(r + 2);
    void* saved = nullptr;
    TSaveWindow(7, left, 12, past, saved, true);
    if (!saved) {
        // Nothing to put the screen back from: show the box on a blank text
        // screen and end the program after the key.
        TSetCRTMode(CrtMode);
        TBlinkOnOff(true);
    }
    const SavedPixels pixels(7, left, 12, past);
    TPgFrameWindow(uint8_t(screen.CurrPg), 7, left, 12, past, 0x4E, Frame_1_11, "", 0x4E, 0x4E, 0);
    TWriteString(msg, 9, uint8_t(l), 0x4E);
    TWriteString("Press any key.", 11, uint8_t(r - 13), 0x47);
    if (!saved) TWriteString(" + OUT OF MEMORY ! ", 10, uint8_t(l), 0xCE);
    TReadKeyWord();
    if (!saved) pc::Halt(0);
    TRestoreWindow(7, left, 12, past, saved, true);
    pixels.Restore();
}

}  // namespace tograph
