// The training screen with the real problem units: a font in a temporary
// program directory, the units started as Teacher starts them, graphics
// mode, a net of 5 neurons, a pattern of 3 entries (the first two hole-able)
// and a book of two pages: page 1 holds 5 Red and 2 Blue examples, page 2
// one of each; the statistics of a walk, a training log, and what the key
// commands work on (the desk) with the interrupt that hands them a key.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "net/net.h"
#include "pc/machine.h"
#include "problem/interrupt.h"
#include "problem/ptn.h"
#include "problem/task.h"
#include "problem/train_log.h"
#include "tests/support/key_feeder.h"
#include "tests/training/map_files.h"

namespace trainingtest {

extern const char* const TaskPtn;
extern const char* const TaskBook;

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The weights of X, and of the map file as saved (6-byte encoding).
    std::vector<double> Weights() const;
    std::vector<double> SavedWeights() const;
    int32_t SavedCount() const;
    // The weight digits of the book's examples, in book order.
    std::string WeightDigits() const;
    // The messages shown in message boxes while keys were read (the box's
    // text row), in order.
    std::vector<std::string> Messages() const;

    std::unique_ptr<testsupport::KeyFeeder> feeder_;
    TempDir dir_;
    std::string mapPath_, ptnPath_, pblPath_;
    std::string startDir_;
    net::Net6 net;
    probl::TPtn* ptn = nullptr;
    vesk::Book book;
    vesk::Tally tally;
    probl::trainlog::Log log{pc::RunSeconds, "probe"};
    probl::Desk desk{net, book, nullptr, tally, log};
    probl::Interrupt interrupt;
};

}  // namespace trainingtest
