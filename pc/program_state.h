// The state of the program environment (pc/program.h), one object per
// concern, each reached through its accessor: how the run ends, and where
// the program lives. Owned by the program environment (pc/program.cpp);
// the front ends install the end's hooks. Each lives until the process
// ends.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "pc/program.h"

namespace pc {

// How the run ends: the exit status the machine puts over the program's
// code (a key script that ran out: 3, work left unsaved: 1, an internal
// fault: 70), the line that goes to standard error once the termination
// handlers have put the display back, and the front end's hooks.
class RunEnd {
public:
    // The exit status for the program's code.
    int StatusFor(int code) const;
    // 3, unless another status was put over the code already.
    void KeysRanOut();
    // 1 with the line, over the 3 of a key script but not over a fault.
    void Unsaved(const std::string& line);
    // Marks the first fault and returns true; false for a fault while
    // ending after one.
    bool FirstFault() { return !faulted_.exchange(true); }
    // 70 with the fault's text, over anything else. The text is copied into
    // a buffer of its own without an allocation: it may live on a stack that
    // Halt never returns to.
    void Fault(const char* what);

    void SetFinalizer(Finalizer f) { finalizer_ = f; }
    void SetEndHook(EndHook h) { endHook_ = h; }
    // The last step of Halt: the line, the end hook, the heap report of a
    // debug build, then the finalizer, or the end of the process.
    [[noreturn]] void Finish(int status);

private:
    std::atomic<int> status_{-1};  // -1: the program's code holds
    std::atomic<bool> faulted_{false};
    char faultText_[256] = {};
    const char* fault_ = nullptr;
    std::string unsavedLine_;
    Finalizer finalizer_ = nullptr;
    EndHook endHook_ = nullptr;
};
RunEnd& runEnd();

// Where the program lives: the directory the machine started in, recorded
// at the first look (pc::Run looks at once), and the program file's path.
class ProgramPlace {
public:
    const std::string& StartDirectory();
    std::string Path();
    void SetPath(const std::string& path);

private:
    std::once_flag startOnce_;
    std::string start_;
    std::mutex pathMutex_;
    std::string path_;
};
ProgramPlace& programPlace();

}  // namespace pc
