// The blocks of the core and the out-of-memory path of the reader.
#include <gtest/gtest.h>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;

// Runs the loader and the block allocators under a capped heap, then checks the pointers, Locked,
// the messages and the heap's own accounting together. The cases rest on a gap: the check counts 6
// bytes a real while the block takes 8, so a request can pass the one and fail the other.
class Blocks : public NetTest {
protected:
    // A 6-byte map of Size 64 and Time 10: 14 vectors of 64 reals and a map
    // of 4096; the checks ask for 384 and 24576 bytes, the blocks hold 512
    // and 32768.
    std::string BigMap() {
        MapBytes m = SixHeader(64, 10, 1, 1);
        for (int k = 0; k < 4096; ++k) m.Six(0.25);
        WriteBytes(dir_ / "big.map", m.b);
        return dir_ / "big.map";
    }
};

TEST_F(Blocks, OutOfMemoryWhileReadingShowsOneMessageAndLeavesNoNetwork) {
    const size_t vec = 64 * sizeof(net::RealType);
    struct Case {
        const char* what;
        size_t budget;
    };
    // Vectors are taken before the map, so each budget picks the step that fails. With 400 bytes
    // left after four vectors the check for 384 passes and the block of 512 fails. For the map,
    // 20000 left is under the 24576 checked, while 24676 is over it but under 32768.
    const Case cases[] = {
        {"the map does not fit", 14 * vec + 20000},
        {"the map passes the check but not the allocation", 14 * vec + 4096 * 6 + 100},
        {"the fifth vector does not fit", 4 * vec + 300},
        {"the fifth vector passes the check only", 4 * vec + 400},
        {"the first vector does not fit", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNet();
        FreshKeys();
        std::string path = BigMap();
        pc::heap::SetBudget(c.budget);
        net::BUILDNET(path);
        pc::heap::SetBudget(pc::heap::Unlimited);
        EXPECT_EQ(Messages(), std::vector<std::string>{"   Out of memory!   "});
        EXPECT_EQ(net::state.X, nullptr);
        EXPECT_TRUE(net::state.Locked);
        // The vectors obtained before the failing step must be given back too, not just forgotten.
        EXPECT_EQ(pc::heap::Blocks(), 0u);
        EXPECT_EQ(net::state.SV, nullptr);
        EXPECT_EQ(net::state.Example, nullptr);
        for (int t = 1; t <= net::MaxTime; ++t) EXPECT_EQ(net::state.Al[t], nullptr);
        EXPECT_TRUE(net::state.NetName.empty());
    }
}

TEST_F(Blocks, EnoughMemoryForEverythingLoads) {
    std::string path = BigMap();
    // Exactly 7168 + 32768 = 39936 bytes, so a MaxAvail of 0 afterwards shows that the load took
    // these blocks and no more.
    pc::heap::SetBudget(14 * 64 * sizeof(net::RealType) + 4096 * sizeof(net::RealType));
    net::BUILDNET(path);
    EXPECT_NE(net::state.X, nullptr);
    EXPECT_EQ(MessagesShown(), 0);
    EXPECT_EQ(pc::heap::MaxAvail(), 0u);
}

TEST_F(Blocks, NewMapChecksTheRequestAndRefusesWhenLocked) {
    net::state.Size = 10;
    net::state.SynapsCount = 100;
    const size_t used = pc::heap::Used();
    // The check asks for 100 reals of 6 bytes.
    pc::heap::SetBudget(used + 100 * 6 - 1);
    net::SynapsMap m = reinterpret_cast<net::SynapsMap>(&m);  // not nil before the call
    net::NewMap(m);
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(net::state.Locked);
    EXPECT_EQ(Messages(), std::vector<std::string>{"   Out of memory!   "});

    // Locked: nil without a message, whatever memory there is.
    pc::heap::SetBudget(pc::heap::Unlimited);
    net::SignalVector v = reinterpret_cast<net::SignalVector>(&v);
    net::NewSV(v);
    net::NewMap(m);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(MessagesShown(), 1);

    // Locked outlasts the shortage, so it has to be cleared by hand before the allocators work
    // again.
    net::state.Locked = false;
    net::NewMap(m);
    net::NewSV(v);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(pc::heap::Used(), used + 110 * sizeof(net::RealType));
    net::DisposeMap(m);
    net::DisposeSV(v);
    net::DisposeMap(nullptr);
    net::DisposeSV(nullptr);
    EXPECT_EQ(pc::heap::Used(), used);
}

}  // namespace
