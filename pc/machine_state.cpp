// The state of the run that the units and the front ends share (see
// pc/machine_state.h), and the free functions of pc/machine.h and
// pc/front_ends.h over it.
#include "pc/machine_state.h"

#include <thread>

#include "pc/front_ends.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/timer.h"

namespace pc {

double RunClock::Seconds() const {
    if (virtual_.load())
        return double(keyboard().tests) * VirtualSecondsPerTest + double(BiosTickCount()) * SecondsPerTick;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

RunClock& runClock() {
    static RunClock* c = new RunClock;
    return *c;
}

int WorkerThreads::Count() const {
    int n = n_.load();
    if (n > 0) return n;
    unsigned hw = std::thread::hardware_concurrency();
    return hw ? int(hw) : 1;
}

WorkerThreads& workerThreads() {
    static WorkerThreads* w = new WorkerThreads;
    return *w;
}

bool CloseState::Take() {
    if (!requested_.load()) return false;
    if (byScript_.load()) KeysEndedAsClose();
    return true;
}

bool CloseState::ScriptEnded(bool waiting) {
    if (!ActsAsEsc()) return false;
    byScript_.store(true);
    Request();
    if (waiting) KeysEndedAsClose();
    return true;
}

CloseState& closeState() {
    static CloseState* c = new CloseState;
    return *c;
}

void SaveState::Begin(const std::string& name) {
    std::lock_guard g(m_);
    name_ = name;
}

void SaveState::End() {
    std::lock_guard g(m_);
    name_.clear();
}

std::string SaveState::File() const {
    std::lock_guard g(m_);
    return name_;
}

SaveState& saveState() {
    static SaveState* s = new SaveState;
    return *s;
}

double RunSeconds() { return runClock().Seconds(); }
void SetVirtualTime(bool on) { runClock().SetVirtual(on); }

int Threads() { return workerThreads().Count(); }
void SetThreads(int n) { workerThreads().Set(n); }

void SetCloseActsAsEsc(bool on) { closeState().SetActsAsEsc(on); }
bool CloseActsAsEsc() { return closeState().ActsAsEsc(); }
bool CloseRequested() { return closeState().Requested(); }
void RequestClose() { closeState().Request(); }
bool TakeClose() { return closeState().Take(); }
bool ScriptEndAsClose(bool waiting) { return closeState().ScriptEnded(waiting); }

void BeginSave(const std::string& name) { saveState().Begin(name); }
void EndSave() { saveState().End(); }
std::string FileBeingSaved() { return saveState().File(); }

}  // namespace pc
