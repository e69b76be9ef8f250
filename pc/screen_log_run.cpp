// The screen log of this run: opened from the options, it takes a frame
// before every mode switch and at the end of the run; the front ends add
// one for every key they hand over.
#include <cstdio>

#include "pc/adapter.h"
#include "pc/front_ends.h"
#include "pc/program.h"

namespace pc {

namespace {
std::unique_ptr<ScreenLog> screenLog;
}  // namespace

ScreenLog* ActiveScreenLog() { return screenLog.get(); }

bool StartScreenLog(const Options& o, const char* programName) {
    if (o.screenLog.empty()) return true;
    std::string err;
    screenLog = ScreenLog::Open(o.screenLog, err);
    if (!screenLog) {
        std::fprintf(stderr, "%s: %s\n", programName, err.c_str());
        return false;
    }
    adapter().beforeModeSwitch = [](uint8_t mode) { screenLog->Frame("mode " + std::to_string(mode)); };
    SetEndHook([](int) { screenLog->Frame("end"); });
    return true;
}

}  // namespace pc
