#include "tests/booktool/booktool_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "net/real6.h"
#include "pc/program.h"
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
    for (std::string& w : words) argv.push_back(w.data());
    Run r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.status = booktool::Main(int(argv.size()), argv.data());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(chdir(here), 0);
    return r;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

std::string SixByteMap(int n, int time, double c, const std::vector<double>& weights) {
    std::string b;
    const auto put = [&b](double v) {
        uint8_t x[6];
        real6::ToBytes(real6::Real(v), x);
        b.append(reinterpret_cast<const char*>(x), 6);
    };
    put(n);
    put(time);
    put(c);
    put(0.0001);
    for (int k = 0; k < n * n; ++k) put(size_t(k) < weights.size() ? weights[size_t(k)] : 0.0);
    b.append(4, '\0');
    return b;
}

}  // namespace booktooltest
