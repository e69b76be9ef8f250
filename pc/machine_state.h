// The state of the run that the units and the front ends share, one object
// per concern, each reached through its accessor: the run's clock, the
// worker threads, what a close of the window means, and the file being
// saved. They belong to the device side (pc/machine_state.cpp), so that a
// unit can use them without linking the front ends that set them; the free
// functions of pc/machine.h are the interface over them. Each lives until
// the process ends: the window's threads may still ask while it ends.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace pc {

// The time of the run (pc::RunSeconds): real time since the first look at
// the clock (pc::Run looks at once), or virtual time, counted from the
// keyboard's tests and the timer's ticks. The headless front end switches
// it to virtual.
class RunClock {
public:
    double Seconds() const;
    void SetVirtual(bool on) { virtual_.store(on); }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<bool> virtual_{false};
};
RunClock& runClock();

// The worker threads of the example walk (pc::Threads): set by pc::Run
// from --threads, 0 meaning all cores.
class WorkerThreads {
public:
    int Count() const;
    void Set(int n) { n_.store(n); }

private:
    std::atomic<int> n_{0};
};
WorkerThreads& workerThreads();

// What a close of the window, its loss or the end of a key script means
// (pc::SetCloseActsAsEsc: the program sets it), and whether one has asked
// the program to end (the front ends ask, the program takes the request).
class CloseState {
public:
    void SetActsAsEsc(bool on) { actsAsEsc_.store(on); }
    bool ActsAsEsc() const { return actsAsEsc_.load(); }
    bool Requested() const { return requested_.load(); }
    void Request() { requested_.store(true); }
    // pc::TakeClose.
    bool Take();
    // pc::ScriptEndAsClose.
    bool ScriptEnded(bool waiting);

private:
    std::atomic<bool> actsAsEsc_{false};
    std::atomic<bool> requested_{false};
    std::atomic<bool> byScript_{false};  // the request came from the end of a key script
};
CloseState& closeState();

// The file the program saves from pc::BeginSave to pc::EndSave, and
// whether a new file of the run (pc/new_file.h) has replaced it since:
// written by the program's thread, read by the window's when it is closed.
class SaveState {
public:
    void Begin(const std::string& name);
    void End();
    // The file being saved, or empty.
    std::string File() const;

    // A new file of the run was renamed over target (pc::dos::NewFiles
    // tells, under its lock).
    void Replaced(const std::string& target);

    // What CallOff found.
    struct CallOffResult {
        bool during = false;  // a save was in progress: the new files are called off
        bool saved = false;   // its file had been replaced by its new one already
        std::string file;     // the file being saved
    };
    // During a save, gives it up to grace to replace its file or to end,
    // then calls the run's new files off (pc::dos::NewFiles) and tells
    // whether the file was saved: replaced whole by its new file, or not (its
    // new file is gone and the file is as it was before the save). Outside a
    // save, and when the save ends within the grace, nothing is called off:
    // the program goes on to its own end. A save goes on or ends while it is
    // asked, never half-way through.
    CallOffResult CallOff(std::chrono::milliseconds grace);

private:
    mutable std::mutex m_;
    std::condition_variable changed_;  // the save ended or replaced its file
    std::string name_;
    bool replaced_ = false;
};
SaveState& saveState();

}  // namespace pc
