/*
 * Checks the heap wrapper's accounting: a budget limits what GetMem hands out, MaxAvail and Used
 * follow each call, and FreeMem compares the size given with the block's own. The counters belong
 * to the whole process, so the tests compare against values taken at their start.
 */
#include "pc/heap.h"

#include <gtest/gtest.h>

namespace {

class Heap : public ::testing::Test {
protected:
    // The budget outlives a test, so it is lifted here to keep a small limit from reaching the
    // next one.
    void TearDown() override { pc::heap::SetBudget(pc::heap::Unlimited); }
};

TEST_F(Heap, BudgetLimitsTheLargestBlock) {
    pc::heap::SetBudget(1000);
    // Blocks may already be in use. With 0 in use, 600 taken leaves 400: a request for 401 fails
    // and one for 400 uses up the budget.
    size_t before = pc::heap::Used();
    EXPECT_EQ(pc::heap::MaxAvail(), 1000 - before);
    void* a = pc::heap::GetMem(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pc::heap::MaxAvail(), 400 - before);
    EXPECT_EQ(pc::heap::GetMem(401 - before), nullptr);  // one byte too many
    void* b = pc::heap::GetMem(400 - before);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pc::heap::MaxAvail(), 0u);
    EXPECT_EQ(pc::heap::GetMem(1), nullptr);
    pc::heap::FreeMem(a, 600);
    pc::heap::FreeMem(b, 400 - before);
    EXPECT_EQ(pc::heap::MaxAvail(), 1000 - before);
    EXPECT_EQ(pc::heap::Used(), before);
}

TEST_F(Heap, UnlimitedByDefault) {
    EXPECT_EQ(pc::heap::MaxAvail(), pc::heap::Unlimited);
    void* p = pc::heap::GetMem(1 << 20);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pc::heap::MaxAvail(), pc::heap::Unlimited);
    pc::heap::FreeMem(p, 1 << 20);
}

TEST_F(Heap, WrongSizeOrUnknownBlockIsCounted) {
    size_t mismatches = pc::heap::Mismatches(), blocks = pc::heap::Blocks();
    void* p = pc::heap::GetMem(32);
    testing::internal::CaptureStderr();
    pc::heap::FreeMem(p, 16);
    int local = 0;
    pc::heap::FreeMem(&local, 4);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pc::heap::Mismatches(), mismatches + 2);
    EXPECT_NE(err.find("unknown block"), std::string::npos) << err;
    // The block freed with the wrong size is released all the same, so the count returns to its
    // start.
    EXPECT_EQ(pc::heap::Blocks(), blocks);
}

}  // namespace
