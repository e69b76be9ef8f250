// The blocks of the core and the out-of-memory path of the reader.
#include <gtest/gtest.h>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;

// Loads a map of 64 by 64 weights under a limited heap budget and checks which block is refused
// and what is left behind. An allocation takes two steps: a check that counts 6 bytes a real, then
// the block itself at 8 bytes a real, so a budget between the two passes the first step and fails
// the second. A failure sets Locked on the net, and the allocation routines then give nil until it
// is cleared.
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

TEST_F(Blocks, OutOfMemoryWhileReadingGivesOneMessageAndLeavesNoNetwork) {
    const size_t vec = 64 * sizeof(net::RealType);
    struct Case {
        const char* what;
        size_t budget;
        const char* why;  // the error's What: the first block that failed
    };
    const char* const vectorFails = "no memory for a block of 64 reals";
    const char* const mapFails = "no memory for a block of 4096 reals";
    // The bytes left after the blocks that fit decide the step that fails. With 20000 left, the
    // map's check for 24576 fails; 24676 pass it but can't hold 32768. For a vector, 300 is below
    // the 384 asked for, while 400 passes and falls short of 512.
    const Case cases[] = {
        {"the map does not fit", 14 * vec + 20000, mapFails},
        {"the map passes the check but not the allocation", 14 * vec + 4096 * 6 + 100, mapFails},
        {"the fifth vector does not fit", 4 * vec + 300, vectorFails},
        {"the fifth vector passes the check only", 4 * vec + 400, vectorFails},
        {"the first vector does not fit", 300, vectorFails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left Locked set, and a locked net refuses to load.
        Renew();
        std::string path = BigMap();
        pc::heap::SetBudget(c.budget);
        const net::Error e = net::BUILDNET(net, path);
        pc::heap::SetBudget(pc::heap::Unlimited);
        EXPECT_EQ(e.Message, "   Out of memory!   ");
        EXPECT_EQ(e.What, c.why);
        EXPECT_EQ(e.Path, path);
        EXPECT_EQ(net.X, nullptr);
        EXPECT_TRUE(net.Locked);
        // Vectors allocated before the failing block, 14 of them in the first two cases, must have
        // been given back.
        EXPECT_EQ(pc::heap::Blocks(), 0u);
        EXPECT_EQ(net.SV, nullptr);
        EXPECT_EQ(net.Example, nullptr);
        for (int t = 1; t <= net::MaxTime; ++t) EXPECT_EQ(net.Al[t], nullptr);
        EXPECT_TRUE(net.NetName.empty());
    }
}

TEST_F(Blocks, EnoughMemoryForEverythingLoads) {
    std::string path = BigMap();
    // The exact sum of the blocks, 7168 + 32768 = 39936 bytes, so the load must end with nothing
    // available.
    pc::heap::SetBudget(14 * 64 * sizeof(net::RealType) + 4096 * sizeof(net::RealType));
    EXPECT_EQ(FailureOf(net::BUILDNET(net, path)), "");
    EXPECT_NE(net.X, nullptr);
    EXPECT_EQ(pc::heap::MaxAvail(), 0u);
}

TEST_F(Blocks, NewMapChecksTheRequestAndRefusesWhenLocked) {
    net.Size = 10;
    net.SynapsCount = 100;
    // Later figures are relative to this, so blocks already in use don't matter.
    const size_t used = pc::heap::Used();
    // The check asks for 100 reals of 6 bytes.
    pc::heap::SetBudget(used + 100 * 6 - 1);
    net::SynapsMap m = reinterpret_cast<net::SynapsMap>(&m);  // not nil before the call
    const net::Error refused = net::NewMap(net, m);
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(net.Locked);
    EXPECT_EQ(refused.Message, "   Out of memory!   ");
    EXPECT_EQ(refused.What, "no memory for a block of 100 reals");

    // Locked: nil without a message, whatever memory there is.
    pc::heap::SetBudget(pc::heap::Unlimited);
    net::SignalVector v = reinterpret_cast<net::SignalVector>(&v);
    const net::Error sv = net::NewSV(net, v);
    const net::Error map = net::NewMap(net, m);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(m, nullptr);
    for (const net::Error* e : {&sv, &map}) {
        EXPECT_EQ(e->Message, "");
        EXPECT_EQ(e->What, "the network core refuses to allocate after an earlier failure");
    }

    // Clearing the flag by hand is enough to make allocation work again.
    net.Locked = false;
    EXPECT_EQ(FailureOf(net::NewMap(net, m)), "");
    EXPECT_EQ(FailureOf(net::NewSV(net, v)), "");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(v, nullptr);
    // 100 reals for the map, from SynapsCount, and 10 for the vector, from Size: 880 bytes.
    EXPECT_EQ(pc::heap::Used(), used + 110 * sizeof(net::RealType));
    net::DisposeMap(net, m);
    net::DisposeSV(net, v);
    // Disposing of nil must leave the heap count alone.
    net::DisposeMap(net, static_cast<net::SynapsMap>(nullptr));
    net::DisposeSV(net, static_cast<net::SignalVector>(nullptr));
    EXPECT_EQ(pc::heap::Used(), used);
}

}  // namespace
