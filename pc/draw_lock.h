// A lock that the drawing side holds while it changes the screen, that the
// timer tick only ever tries (it never waits), and that the window presenter
// takes to copy a frame. It counts its releases, so that the presenter can
// tell whether anyone drew between two of its looks.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

namespace pc {

class DrawLock {
public:
    void lock() noexcept {
        while (flag_.exchange(true, std::memory_order_acquire)) {
            while (flag_.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    bool try_lock() noexcept { return !flag_.exchange(true, std::memory_order_acquire); }
    // Only the holder writes the count, so no read-modify-write is needed.
    void unlock() noexcept {
        releases_.store(releases_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        flag_.store(false, std::memory_order_release);
    }
    // Releases without counting: for those that only look at the screen.
    void UnlockQuiet() noexcept { flag_.store(false, std::memory_order_release); }
    bool Held() const noexcept { return flag_.load(std::memory_order_relaxed); }
    // How often the lock was released after drawing.
    uint32_t Releases() const noexcept { return releases_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{false};
    std::atomic<uint32_t> releases_{0};
};

}  // namespace pc
