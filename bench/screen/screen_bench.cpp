// Speed of the screen layer's drawing in graphics mode: a full-screen
// redraw on a page switch, a full-row text run, clearing the whole screen
// with and without a glyph, a framed window, and saving and restoring a
// message box's rectangle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/program.h"
#include "screen/tograph.h"

namespace {

using namespace tograph;

// A 14-line font with some bits in every glyph, in a temporary program
// directory.
std::string MakeProgramDir() {
    char tmpl[] = "/tmp/screen_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return {};
    std::string font = {14, 0};
    for (unsigned y = 0; y < 14; ++y)
        for (unsigned ch = 0; ch < 256; ++ch) font.push_back(char((ch * 0x3B) ^ (y * 0x2D) ^ 0xA5));
    std::ofstream(std::string(tmpl) + "/ega.fnt", std::ios::binary).write(font.data(), std::streamsize(font.size()));
    return tmpl;
}

// Fills a page with text in runs of 10 cells of changing attributes.
void FillPage(uint8_t pg, uint8_t seed) {
    std::string row(80, ' ');
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) row[size_t(c)] = char('A' + (r + c + seed) % 26);
        TPgWriteString(row, pg, uint8_t(r), 0, 0x07);
        for (int c = 0; c < 80; c += 10)
            TPgChangeAttr(10, pg, uint8_t(r), uint8_t(c), uint8_t(0x10 + (r * 8 + c + seed) % 0xE0));
    }
}

void BM_PageSwitchRedraw(benchmark::State& state) {
    FillPage(0, 0);
    FillPage(1, 7);
    for (auto _ : state) {
        TSetPage(1);
        TSetPage(0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);  // full-screen redraws
}
BENCHMARK(BM_PageSwitchRedraw);

void BM_FullRowRun(benchmark::State& state) {
    const std::string row(80, 'x');
    uint8_t r = 0;
    for (auto _ : state) {
        TWriteString(row, r, 0, 0x1E);
        r = uint8_t((r + 1) % 25);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 80);  // cells
}
BENCHMARK(BM_FullRowRun);

void BM_ClearScreen(benchmark::State& state) {
    const char ch = state.range(0) ? '\xB0' : ' ';
    for (auto _ : state) TPgClearWindow(0, 0, 0, 25, 80, 0x17, ch);
    state.SetLabel(state.range(0) ? "glyph" : "blank");
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);  // cells
}
BENCHMARK(BM_ClearScreen)->Arg(0)->Arg(1);

void BM_FrameWindow(benchmark::State& state) {
    for (auto _ : state) TPgFrameWindow(0, 5, 10, 15, 41, 0x17, Frame_1_11, " Help ", 0x1F, 0x1E, 0x11);
}
BENCHMARK(BM_FrameWindow);

void BM_SaveRestoreBox(benchmark::State& state) {
    FillPage(0, 3);
    for (auto _ : state) {
        void* p = nullptr;
        TSaveWindow(7, 31, 12, 49, p, true);
        TRestoreWindow(7, 31, 12, 49, p, true);
    }
}
BENCHMARK(BM_SaveRestoreBox);

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = MakeProgramDir();
    if (dir.empty()) return 1;
    pc::SetProgramPath(dir + "/bench");
    Init();
    TSetGraphMode(GraphMode);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TSetCRTMode(CrtMode);
    TDoneFont();
    std::filesystem::remove_all(dir);
    return 0;
}
