#include "pc/machine.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "pc/adapter.h"
#include "pc/fault.h"
#include "pc/front_ends.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/keywords.h"
#include "pc/program.h"

namespace pc {

namespace {
std::atomic<int> threads{0};
std::atomic<bool> closeAsEsc{false};
std::atomic<bool> closeRequested{false};
std::atomic<bool> closedByScript{false};
std::mutex savingMutex;
std::string saving;
std::unique_ptr<ScreenLog> screenLog;
}  // namespace

int Threads() {
    int n = threads.load();
    if (n > 0) return n;
    unsigned hw = std::thread::hardware_concurrency();
    return hw ? int(hw) : 1;
}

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

std::unique_ptr<ScriptSource> StartKeyScript(const Options& o, const char* programName) {
    std::vector<ScriptItem> items;
    std::string err;
    if (!o.keys.empty() && !LoadKeyScript(o.keys, items, err)) {
        std::fprintf(stderr, "%s: %s\n", programName, err.c_str());
        return nullptr;
    }
    ScriptHooks hooks;
    hooks.keyRead = [](uint16_t, const std::string& name) {
        if (ScreenLog* log = ActiveScreenLog()) log->Frame("key " + name);
    };
    return std::make_unique<ScriptSource>(std::move(items), std::move(hooks));
}

int Run(int argc, char** argv, const char* programName, void (*programMain)()) {
    StartDirectory();  // recorded before the program can change it
    Options o;
    int rc = ParseOptions(argc, argv, programName, o);
    if (rc >= 0) return rc;
    if (o.heapGiven) heap::SetBudget(o.heap);
    threads.store(o.threads);
    std::unique_ptr<ScriptSource> script;
    bool scripted = !o.keys.empty() || o.video == Options::Headless;
    if (scripted && !(script = StartKeyScript(o, programName))) return 1;
    if (!StartScreenLog(o, programName)) return 1;
    InstallFaultHandlers();
    if (o.video == Options::Headless) RunHeadless(std::move(script), programMain);
    return RunWindow(o, std::move(script), programName, programMain);
}

void RunHeadless(std::unique_ptr<ScriptSource> script, void (*programMain)()) {
    // Time is virtual: no tick thread; the script's ticks run on this thread.
    static std::unique_ptr<ScriptSource> source;
    source = std::move(script);
    keyboard().setSource(source.get());
    RunProgram(programMain);
}

}  // namespace pc
