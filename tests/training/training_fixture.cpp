/*
 * Gives each test a cleared text screen, an unlimited heap budget and reset walk hooks, then
 * checks the heap afterwards. A test calls LoadNet itself after SetUp, and the block count taken
 * there is the baseline for TearDown.
 */
#include "tests/training/training_fixture.h"

#include "net/real6.h"
#include "pc/heap.h"
#include "problem/state.h"
#include "screen/tograph.h"
#include "tests/training/walk_stub.h"

namespace trainingtest {

void TrainingTest::SetUp() {
    static bool screenReady = false;
    if (!screenReady) {
        tograph::Init();
        screenReady = true;
    }
    tograph::TClearWindow(0, 0, 25, 80, 7);
    pc::heap::SetBudget(pc::heap::Unlimited);
    feeder_ = std::make_unique<testsupport::KeyFeeder>();
    walkstub::Reset();
    // The walk's flags as at program start (the stand-in walk has no
    // blocks of the unit to give back).
    probl::state = probl::State{};
    real6::ClearFault();
}

void TrainingTest::LoadNet(int size, double step) {
    const std::string path = dir_ / "net.map";
    WriteBytes(path, Map6(size, 2, 1.0, step, std::vector<double>(size_t(size * size), 0.0), 0));
    net::BUILDNET(path);
    ASSERT_NE(net::state.X, nullptr);
    net::state.Count = 0;
    blocksAtStart_ = pc::heap::Blocks();
}

void TrainingTest::TearDown() {
    feeder_.reset();
    walkstub::Reset();
    // Must come before net::Done: the baseline was taken with the net already loaded, so releasing
    // the net first would make the counts differ.
    EXPECT_EQ(pc::heap::Blocks(), blocksAtStart_) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), 0u) << "blocks freed with a wrong size";
    pc::heap::SetBudget(pc::heap::Unlimited);
    net::Done();
}

}  // namespace trainingtest
