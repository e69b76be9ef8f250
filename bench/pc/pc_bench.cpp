// Speed of the machine's own work: rendering a frame for the window, a
// screen-log frame, PNG snapshots and key script parsing.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/adapter.h"
#include "pc/key_script.h"
#include "pc/screen_log.h"
#include "pc/snapshot.h"

namespace {

// Writes 2000 character and attribute pairs. With i even, the characters run from 32 to 230, so no
// control codes appear, and the attributes pass through every value from 0 to 254: at i = 256 the
// cell gets character 88 and attribute 1.
void fillText() {
    pc::Adapter& a = pc::adapter();
    a.SetMode(3);
    uint8_t* t = a.TextMemory();
    for (int i = 0; i < 4000; i += 2) {
        t[i] = uint8_t(32 + i % 200);
        t[i + 1] = uint8_t(i % 255);
    }
}

void BM_RenderText(benchmark::State& state) {
    fillText();
    // The buffer is made before the loop, so its allocation is not timed.
    std::vector<uint8_t> out(640 * 350);
    for (auto _ : state) {
        pc::adapter().Render(out.data(), true, true);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RenderText);

void BM_RenderGraphics(benchmark::State& state) {
    // Nothing is drawn after the mode is set, so the timed frame is whatever SetMode leaves in the
    // adapter.
    pc::adapter().SetMode(16);
    std::vector<uint8_t> out(640 * 350);
    for (auto _ : state) {
        pc::adapter().Render(out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RenderGraphics);

void BM_ScreenLogFrame(benchmark::State& state) {
    fillText();
    for (auto _ : state) {
        std::string s = pc::ScreenLog::Format(1, "key Enter", 3, 0, pc::adapter().ShownCells());
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_ScreenLogFrame);

void BM_SnapshotPng(benchmark::State& state) {
    fillText();
    std::string err;
    // Each pass writes to the same path, so the time includes the file output as well as the
    // encoding.
    for (auto _ : state) benchmark::DoNotOptimize(pc::WriteSnapshot("/tmp/pc_bench_snap.png", err));
    std::remove("/tmp/pc_bench_snap.png");
}
BENCHMARK(BM_SnapshotPng);

void BM_ParseKeyScript(benchmark::State& state) {
    std::string script;
    for (int i = 0; i < 1000; ++i) script += "Enter \"some text Жё\" wait 3 wait-text \"Ok\" F1 # comment\n";
    std::vector<pc::ScriptItem> items;
    std::string err;
    for (auto _ : state) benchmark::DoNotOptimize(pc::ParseKeyScript(script, items, err));
    // Throughput is counted in bytes of script, not in lines or items.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_ParseKeyScript);

}  // namespace

BENCHMARK_MAIN();
