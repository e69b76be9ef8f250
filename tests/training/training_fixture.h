// The set-up of the tests that link the walk stand-in: a loaded net with the
// screen in text mode.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "net/net.h"
#include "tests/support/key_feeder.h"
#include "tests/training/map_files.h"

namespace trainingtest {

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
