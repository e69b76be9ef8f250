// The state of the run that the units and the front ends share (see
// pc/machine_state.h), and the free functions of pc/machine.h and
// pc/front_ends.h over it.
#include "pc/machine_state.h"

#include <sys/stat.h>

#include <thread>

#include "pc/front_ends.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/new_file.h"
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
    replaced_ = false;
}

void SaveState::End() {
    {
        std::lock_guard g(m_);
        name_.clear();
        replaced_ = false;
    }
    changed_.notify_all();
}

// The target is the file being saved when both names lead to one file: the
// save follows a link to the file it replaces, and names it as it likes.
void SaveState::Replaced(const std::string& target) {
    {
        std::lock_guard g(m_);
        if (name_.empty()) return;
        struct stat a, b;
        if (stat(target.c_str(), &a) != 0 || stat(name_.c_str(), &b) != 0) return;
        if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return;
        replaced_ = true;
    }
    changed_.notify_all();
}

// The new files' lock is taken first, as when they tell of a replace.
SaveState::CallOffResult SaveState::CallOff(std::chrono::milliseconds grace) {
    {
        std::unique_lock g(m_);
        changed_.wait_for(g, grace, [&] { return name_.empty() || replaced_; });
    }
    CallOffResult r;
    dos::newFiles().CallOffIf([&] {
        std::lock_guard g(m_);
        r.during = !name_.empty();
        r.saved = replaced_;
        r.file = name_;
        return r.during;
    });
    return r;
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
