// A lock that the drawing side holds while it changes the screen, that the
// timer tick only ever tries (it never waits), and that the window presenter
// takes to copy a consistent frame.
#pragma once
#include <atomic>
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
    void unlock() noexcept { flag_.store(false, std::memory_order_release); }
    bool held() const noexcept { return flag_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{false};
};

}  // namespace pc
