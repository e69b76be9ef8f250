// A whole training on the breast-cancer example (Size 33, Time 2, the 398
// examples of breast-cancer.pbl): through the library without a screen
// (bfgs::Train with PollsThenEsc) and as headless Teacher trains it from a
// key script (`Enter Enter Enter wait N Esc`), each from loading the files
// to the trained net (Teacher: to its saved map and its end). Both train
// the same net to the same bits; items_per_second is presentations
// (keyboard tests) per second.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "book/book.h"
#include "net/net.h"
#include "problem/keyboard.h"
#include "problem/ptn.h"
#include "training/unattended.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A directory with the example's map, task and training book alone (the
// choosers then take them).
struct Example {
    Example() {
        char tmpl[] = "/tmp/train-bench.XXXXXX";
        dir = mkdtemp(tmpl);
        const fs::path from = fs::path(EXAMPLES_DIR) / "breast-cancer";
        for (const char* f : {"breast-cancer.map", "breast-cancer.ptn", "breast-cancer.pbl"})
            fs::copy_file(from / f, dir / f);
        fs::copy_file(dir / "breast-cancer.map", dir / "fresh.map");
    }
    ~Example() { fs::remove_all(dir); }
    void FreshMap() const {
        fs::copy_file(dir / "fresh.map", dir / "breast-cancer.map", fs::copy_options::overwrite_existing);
    }
    fs::path dir;
};

const Example& TheExample() {
    static const Example e;
    return e;
}

void BM_LibraryTraining(benchmark::State& state) {
    const Example& ex = TheExample();
    const long polls = long(state.range(0));
    long tests = 0;
    for (auto _ : state) {
        net::Net6 net;
        net::Error err = net::BUILDNET(net, (ex.dir / "fresh.map").string());
        probl::TPtn* ptn = probl::TPtn::Load((ex.dir / "breast-cancer.ptn").string(), err);
        vesk::Book book;
        if (!net.X || !ptn ||
            !vesk::GetProblBook(book, (ex.dir / "breast-cancer.pbl").string(), ptn->EntrySize).empty()) {
            state.SkipWithError("the example does not load");
            break;
        }
        probl::PollsThenEsc keys(polls);
        bfgs::Unattended how;
        how.keys = &keys;
        if (bfgs::Train(net, *ptn, book, how)) state.SkipWithError("the training failed");
        benchmark::DoNotOptimize(net.Count);
        tests += keys.Tests();
        ptn->Done();
    }
    state.SetItemsProcessed(tests);
}

void BM_HeadlessTeacher(benchmark::State& state) {
    const Example& ex = TheExample();
    const long polls = long(state.range(0));
    const fs::path keys = ex.dir / "train.keys";
    std::ofstream(keys) << "Enter Enter Enter\nwait " << polls << "\nEsc\n";
    for (auto _ : state) {
        state.PauseTiming();
        ex.FreshMap();
        state.ResumeTiming();
        const std::string bin = TEACHER_BIN, keysArg = keys.string();
        char* argv[] = {const_cast<char*>(bin.c_str()), const_cast<char*>("--keys"), const_cast<char*>(keysArg.c_str()),
                        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, ex.dir.c_str());
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("teacher did not run to its end");
        posix_spawn_file_actions_destroy(&actions);
    }
    // About as many presentations as the library's run (the keyboard is
    // tested once a presentation, and a few times more at the start).
    state.SetItemsProcessed(int64_t(state.iterations()) * polls);
}

BENCHMARK(BM_LibraryTraining)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessTeacher)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
