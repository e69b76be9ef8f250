// A block's pairs added at once (Updater::AddBlock from BlockPairs) against
// the same pairs added one by one (Updater::Add): the same G, bit for bit,
// and the same faults, for every part of G and split, for whole blocks and
// their first presentations, with weights that let the products run plain
// and weights and starts of G that make them run checked.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "net/blocked.h"
#include "net/checked.h"

namespace {

using net::RealType;

// One block of presentations after its forward and backward pass, the source of the states and
// error signals that the pairs are made of. A Pair holds pointers into block, so a Passed has to
// outlive the pairs taken from it.
struct Passed {
    Passed(int n, int time, int count, double scale, std::mt19937& g) : w(std::make_unique<net::block::Weights>()) {
        std::uniform_real_distribution<double> u(-1, 1);
        std::vector<RealType> x(size_t(n) * size_t(n));
        for (RealType& v : x) v = RealType(scale * u(g));
        w->Pack(n, x.data());
        block.Shape(n, time, count);
        for (int b = 0; b < count; ++b) {
            for (int i = 0; i < n; ++i) block.In(b)[i] = RealType(u(g));
            // Of 12 presentations, 1, 5 and 9 have no backward pass and give no pairs, so the list
            // of pairs skips places within the block.
            block.SetBack(b, b % 4 != 1);
        }
        net::block::Forw(*w, RealType(0.35), block, count, nullptr, nullptr, 2);
        for (int b = 0; b < count; ++b) {
            // Forw was asked for only the last 2 rows of the last state and may leave +0 in the
            // others, so the error signal has to be 0 on those rows. Err must be filled before
            // Back reads it.
            for (int i = 0; i < n; ++i) block.Err(b)[i] = RealType(0);
            block.Err(b)[n - 2] = RealType(0.3 * u(g));
            block.Err(b)[n - 1] = RealType(0.3 * u(g));
        }
        net::block::Back(*w, RealType(0.35), block, count);
    }
    std::unique_ptr<net::block::Weights> w;
    net::block::Block block;
};

TEST(BlockPairs, AddedAtOnceAsOneByOne) {
    std::mt19937 g(9);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : {3, 8, 13, 33, 64})
        for (int time : {2, 3, 10})
            for (double scale : {0.3, 1e-30}) {
                SCOPED_TRACE("n " + std::to_string(n) + " time " + std::to_string(time) + " scale " +
                             std::to_string(scale));
                const int count = 12;
                const Passed p(n, time, count, scale, g);
                // The shorter list stops after presentation 6 and is the beginning of the longer
                // one: at time 10 it holds 5 * 9 = 45 pairs against 9 * 9 = 81. AddBlock gets the
                // BlockPairs of all 12 presentations in both cases.
                for (int upto : {count, count - 5}) {
                    std::vector<net::block::Pair> pairs;
                    // Within a presentation t falls from time to 2, the order of the one-by-one
                    // update; the rounded sums in G depend on it. The 0 at the end of each Pair
                    // sends its faults to the single byte fa or fb.
                    for (int b = 0; b < upto; ++b)
                        if (p.block.HasBack(b))
                            for (int t = time; t >= 2; --t)
                                pairs.push_back(net::block::Pair{p.block.D(b, t), p.block.Al(b, t - 1),
                                                                 p.block.DRange(b, t), p.block.AlRange(b, t - 1), 0});
                    net::block::BlockPairs all;
                    all.Of(p.block, count);
                    for (int start = 0; start < 3; ++start) {
                        // G from +0, from ordinary values, from values no proof takes.
                        std::vector<RealType> g0(size_t(n) * size_t(n));
                        for (RealType& v : g0)
                            v = start == 0 ? RealType(0) : RealType(start == 1 ? u(g) : 0x1p-100 * u(g));
                        for (const net::block::Part part : {net::block::Part{0, n}, net::block::Part{0, std::min(n, 6)},
                                                            net::block::Part{n / 2, n}}) {
                            // The first row of the panel that holds output row n - 2: with panels
                            // of 6 rows, n = 64 gives 62 / 6 * 6 = 60. For the part of rows 0 to 5
                            // the clamp below turns that into 6, the end of the part.
                            const int outputs = std::max(0, n - 2) / net::block::PanelRows * net::block::PanelRows;
                            std::vector<RealType> ga = g0, gb = g0;
                            uint8_t fa = 0, fb = 0;
                            net::block::Updater a(n, part, ga.data(), &fa), b(n, part, gb.data(), &fb);
                            a.Split(std::clamp(outputs, part.r0, part.r1));
                            b.Split(std::clamp(outputs, part.r0, part.r1));
                            for (const net::block::Pair& q : pairs) a.Add(q);
                            a.Flush();
                            b.AddBlock(all, pairs.data(), int(pairs.size()));
                            b.Flush();
                            // All of G is compared, not just the part, so a write outside it by
                            // one of the two shows as well.
                            for (size_t i = 0; i < ga.size(); ++i)
                                ASSERT_EQ(std::bit_cast<uint64_t>(ga[i].value()),
                                          std::bit_cast<uint64_t>(gb[i].value()))
                                    << "entry " << i;
                            EXPECT_EQ(fa, fb);
                        }
                    }
                }
            }
}

}  // namespace
