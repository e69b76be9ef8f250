// The set-up of the tests that link the walk stand-in: a net, an empty
// book, the walk over them (the stand-in's) with a keyboard of queued keys,
// and a training on it with the stand-ins of its stages and key dispatcher.
#pragma once
#include <gtest/gtest.h>

#include "book/book.h"
#include "net/net.h"
#include "problem/walk.h"
#include "tests/training/map_files.h"
#include "tests/training/walk_stub.h"
#include "training/bfgs.h"

namespace trainingtest {

class TrainingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A net of `size` neurons with all weights 0 loaded from a map in a
    // temporary directory.
    void LoadNet(int size, double step);

    TempDir dir_;
    size_t blocksAtStart_ = 0;
    net::Net6 net;
    vesk::Book book;
    walkstub::QueuedKeys keys;
    probl::Walk walk{net, book};
    bfgs::Training training{walk};
    walkstub::Commands commands;
};

}  // namespace trainingtest
