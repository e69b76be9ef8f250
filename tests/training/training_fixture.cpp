#include "tests/training/training_fixture.h"

#include "net/real6.h"
#include "pc/heap.h"

namespace trainingtest {

void TrainingTest::SetUp() {
    pc::heap::SetBudget(pc::heap::Unlimited);
    walkstub::Reset();
    // The address of G, not its value, so each walk reads what G points to by then.
    walkstub::Direction = &training.G;
    walk.keys = &keys;
    training.stages = &walkstub::Shown;
    training.commands = &commands;
    real6::ClearFault();
}

void TrainingTest::LoadNet(int size, double step) {
    const std::string path = dir_ / "net.map";
    WriteBytes(path, Map6(size, 2, 1.0, step, std::vector<double>(size_t(size * size), 0.0), 0));
    const net::Error e = net::BUILDNET(net, path);
    ASSERT_NE(net.X, nullptr) << e.Text();
    net.Count = 0;
    // Counted with the net loaded, since the net still holds its blocks at TearDown.
    blocksAtStart_ = pc::heap::Blocks();
}

void TrainingTest::TearDown() {
    walkstub::Reset();
    EXPECT_EQ(pc::heap::Blocks(), blocksAtStart_) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), 0u) << "blocks freed with a wrong size";
    pc::heap::SetBudget(pc::heap::Unlimited);
}

}  // namespace trainingtest
