// Whole-program runs of build/bin/teacher: headless, driven by key scripts,
// in a temporary directory holding the example's map, pattern file and
// problem book (one of each, so Enter picks it in each chooser).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/generator/e2e_support.h"

namespace teacherrun {

using e2e::Frame;

// Offsets in a single-encoded map of 5 neurons (the example's).
constexpr size_t HeaderBytes = 16, WeightBytes = 25 * 4, CountOffset = HeaderBytes + WeightBytes;

int32_t CountOf(const e2e::Bytes& map, size_t at);
e2e::Bytes Slice(const e2e::Bytes& b, size_t from, size_t n);
// The key name n times, each followed by a blank.
std::string Repeat(const std::string& key, int n);

class TeacherRun : public ::testing::Test {
protected:
    void SetUp() override;
    e2e::RunResult Run(const std::string& script, const std::vector<std::string>& prefix = {});
    e2e::Bytes Map() const { return e2e::ReadBytes(work_ / "separable.map"); }
    // Every run ends in text mode.
    void ExpectTextModeAtTheEnd(const e2e::RunResult& r);

    e2e::TempDir work_, scratch_;
    e2e::Bytes original_;
};

}  // namespace teacherrun
