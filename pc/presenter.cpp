/*
 * Hands whole frames to the window by two routes. Next renders the screen itself when the drawing
 * lock's release count has not moved between two calls; otherwise it leaves a request that Take
 * meets on the program thread, for a later Next to collect.
 */
#include "pc/presenter.h"

#include "pc/adapter.h"

namespace pc {

void Presenter::Take() {
    Adapter& a = adapter();
    std::lock_guard g(m_);
    taken_.resize(size_t(ScreenWidth) * ScreenHeight);
    a.busy.lock();
    a.dirty.store(false, std::memory_order_relaxed);
    a.Render(taken_.data(), blinkOn_.load(std::memory_order_relaxed), cursorOn_.load(std::memory_order_relaxed));
    a.busy.UnlockQuiet();
    ready_ = true;
    wanted_.store(false, std::memory_order_release);
}

bool Presenter::Next(std::vector<uint8_t>& out, bool blinkOn, bool cursorOn, bool needed) {
    {
        std::lock_guard g(m_);
        if (ready_) {
            out.swap(taken_);
            ready_ = false;
            return true;
        }
    }
    Adapter& a = adapter();
    // Nobody drew since the last look, a frame period ago: the screen is
    // between two redraws (the program computes or waits for a key).
    const uint32_t releases = a.busy.Releases();
    const bool idle = looked_ && releases == lastReleases_;
    lastReleases_ = releases;
    looked_ = true;
    if (!needed && !a.dirty.load(std::memory_order_relaxed)) return false;
    if (idle && a.busy.try_lock()) {
        // Another thread may have drawn between the first reading of the count and try_lock, so
        // the count is compared again under the lock.
        const bool still = a.busy.Releases() == releases;
        if (still) {
            out.resize(size_t(ScreenWidth) * ScreenHeight);
            a.dirty.store(false, std::memory_order_relaxed);
            a.Render(out.data(), blinkOn, cursorOn);
        }
        a.busy.UnlockQuiet();
        if (still) return true;
    }
    // Both phases are stored before the release store of wanted_, so Take, entered after the
    // acquire load in AtKeyboard, sees them.
    blinkOn_.store(blinkOn, std::memory_order_relaxed);
    cursorOn_.store(cursorOn, std::memory_order_relaxed);
    wanted_.store(true, std::memory_order_release);
    return false;
}

Presenter& presenter() {
    static Presenter p;
    return p;
}

}  // namespace pc
