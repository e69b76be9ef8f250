// A fuzz target's seed corpus run through the target once, outside the
// fuzzer: each file of the directory is one input, and the target's own
// checks stop the process at the first fault. A directory without a seed,
// or a seed larger than seeds are kept, fails.
//   NAME_seeds tests/fuzz/corpus/NAME
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
// Seeds are small: the fuzzer grows its inputs from them.
constexpr size_t MaxSeedBytes = 4096;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string dir = argv[1];
    std::vector<fs::path> seeds;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) seeds.push_back(e.path());
    std::sort(seeds.begin(), seeds.end());
    if (seeds.empty()) {
        std::fprintf(stderr, "%s: no seed in %s\n", argv[0], dir.c_str());
        return 1;
    }
    for (const fs::path& p : seeds) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() > MaxSeedBytes) {
            std::fprintf(stderr, "%s: %zu bytes; a seed has %zu at most\n", p.c_str(), bytes.size(), MaxSeedBytes);
            return 1;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu seeds of %s passed the target's checks\n", seeds.size(), dir.c_str());
    return 0;
}
