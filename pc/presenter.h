// Whole frames for the window. A screen is drawn in several operations, each
// under the drawing lock, so a frame copied between two of them can show a
// row cleared but not yet written. The window therefore shows only frames
// taken where no redraw is under way: when the program tests or waits for
// the keyboard, or when nobody has drawn for a frame's time.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pc {

class Presenter {
public:
    // The program thread, at every test, read and wait of the keyboard:
    // takes a frame if the window has asked for one.
    void AtKeyboard() {
        if (wanted_.load(std::memory_order_acquire)) Take();
    }

    // The window, once per frame period: true with a new whole frame in out
    // (640 x 350 colour numbers). needed: the window wants a new picture
    // although nothing was drawn (text mode blinks). When nothing whole is to
    // be had now, the next keyboard call of the program takes one.
    bool Next(std::vector<uint8_t>& out, bool blinkOn, bool cursorOn, bool needed);

private:
    void Take();

    std::atomic<bool> wanted_{false};
    std::atomic<bool> blinkOn_{true}, cursorOn_{false};
    std::mutex m_;
    std::vector<uint8_t> taken_;
    bool ready_ = false;
    uint32_t lastReleases_ = 0;
    bool looked_ = false;
};

// The machine's one presenter.
Presenter& presenter();

}  // namespace pc
