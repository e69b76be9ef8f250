// Shared set-up of the training tests: map files written value by value, a
// temporary directory, and a loaded net with the screen in text mode.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/net.h"
#include "tests/support/key_feeder.h"

namespace trainingtest {

using Bytes = std::vector<uint8_t>;

// A map in the 6-byte encoding: header Size, Time, Characteristic, Step,
// the weights in synapse order (Size*Size of them), then Count.
Bytes Map6(int size, int time, double c, double step, const std::vector<double>& w, int32_t count);
// The same in the single encoding.
Bytes MapSingle(int size, int time, float c, float step, const std::vector<float>& w, int32_t count);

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

// Text mode, an empty key feeder, the walk stand-in reset and a net of
// `size` neurons with all weights 0 loaded from a map in a temporary
// directory.
class TrainingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void LoadNet(int size, double step);

    std::unique_ptr<testsupport::KeyFeeder> feeder_;
    TempDir dir_;
    size_t blocksAtStart_ = 0;
};

}  // namespace trainingtest
