// Map files written value by value, and a temporary directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace trainingtest {

using Bytes = std::vector<uint8_t>;

// A map in the 6-byte encoding: header Size, Time, Characteristic, Step,
// the weights in synapse order (Size*Size of them), then Count.
Bytes Map6(int size, int time, double c, double step, const std::vector<double>& w, int32_t count);

void WriteFile(const std::string& path, const Bytes& b);
Bytes ReadFile(const std::string& path);

// A fresh directory under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace trainingtest
