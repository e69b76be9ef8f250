/*
 * Runs booktool's command line inside the test process and returns its status with both output
 * streams as strings. The run is framed by a change of working directory and by readings of the
 * emulated heap; the directory is put back and the readings are compared before the result is
 * handed out, so two runs must not overlap in time. The other helpers read back what a run left on
 * disk and build the text of a small map.
 */
#include "tests/booktool/booktool_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "pc/heap.h"
#include "pc/program.h"
#include "tests/training/map_files.h"
#include "tools/booktool/commands.h"

namespace booktooltest {

Run Booktool(const std::string& dir, const std::vector<std::string>& args) {
    // The font for --png lies beside the built program.
    pc::SetProgramPath(BOOKTOOL_BIN);
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    std::vector<std::string> words = {"booktool"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv holds pointers into words, so words must not change until Main returns.
    for (std::string& w : words) argv.push_back(w.data());
    Run r;
    const size_t used = pc::heap::Used(), blocks = pc::heap::Blocks(), mismatches = pc::heap::Mismatches();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.status = booktool::Main(int(argv.size()), argv.data());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(chdir(here), 0);
    // Every block of the emulated heap given back, with its own size.
    EXPECT_EQ(pc::heap::Used(), used);
    EXPECT_EQ(pc::heap::Blocks(), blocks);
    EXPECT_EQ(pc::heap::Mismatches(), mismatches);
    return r;
}

std::string Text(const std::string& path) {
    const testsupport::Bytes b = testsupport::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

std::string SixByteMap(int n, int time, double c, std::vector<double> weights) {
    // Weights beyond n*n are cut off.
    weights.resize(size_t(n * n), 0.0);
    const testsupport::Bytes b = trainingtest::Map6(n, time, c, 0.0001, weights, 0);
    return std::string(b.begin(), b.end());
}

}  // namespace booktooltest
