// The state of the run that the units and the front ends share (worker
// threads, what a close of the window means, the file being saved). It
// belongs to the device side, so that a unit can use it without linking the
// front ends that set it.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "pc/front_ends.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/timer.h"

namespace pc {

namespace {
std::atomic<int> threads{0};
std::atomic<bool> closeAsEsc{false};
std::atomic<bool> closeRequested{false};
std::atomic<bool> closedByScript{false};
std::atomic<bool> virtualTime{false};
std::mutex savingMutex;
std::string saving;
}  // namespace

double RunSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    if (virtualTime.load())
        return double(keyboard().tests) * VirtualSecondsPerTest + double(BiosTickCount()) * SecondsPerTick;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SetVirtualTime(bool on) { virtualTime.store(on); }

int Threads() {
    int n = threads.load();
    if (n > 0) return n;
    unsigned hw = std::thread::hardware_concurrency();
    return hw ? int(hw) : 1;
}

void SetThreads(int n) { threads.store(n); }

void SetCloseActsAsEsc(bool on) { closeAsEsc.store(on); }
bool CloseActsAsEsc() { return closeAsEsc.load(); }

bool CloseRequested() { return closeRequested.load(); }
void RequestClose() { closeRequested.store(true); }

bool TakeClose() {
    if (!closeRequested.load()) return false;
    if (closedByScript.load()) KeysEndedAsClose();
    return true;
}

bool ScriptEndAsClose(bool waiting) {
    if (!CloseActsAsEsc()) return false;
    closedByScript.store(true);
    RequestClose();
    if (waiting) KeysEndedAsClose();
    return true;
}

void BeginSave(const std::string& name) {
    std::lock_guard g(savingMutex);
    saving = name;
}

void EndSave() {
    std::lock_guard g(savingMutex);
    saving.clear();
}

std::string FileBeingSaved() {
    std::lock_guard g(savingMutex);
    return saving;
}

}  // namespace pc
