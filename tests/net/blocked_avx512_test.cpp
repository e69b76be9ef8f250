// The 512-bit form of the blocked kernels (net/forms.h) against the base
// form, and the AVX2 form against the base form, in one process: the same
// bits, ranges and faults from the squash and slope steps, the forward and
// backward passes, the last state and the gradient's updates, for sizes
// that end their rows on every kind of tile (16, 8 and 4 columns and the
// last 1 to 3), weights that let the plain products run and weights that
// make them run checked. Skipped where the processor (or NET_FORM) does not
// allow the form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "net/blocked.h"
#include "net/blocked_elements.h"
#include "net/checked.h"
#include "net/forms.h"

namespace {

using net::Form;
using net::RealType;
using net::block::Range;
using net::checked::V;

// 31 splits into 16 + 8 + 4 + 3 columns, 57 into 3 * 16 + 8 + 1 and 64 into sixteens alone, while
// 2 and 3 do not fill even a tile of 4.
const std::vector<int> Sizes = {2, 3, 5, 7, 8, 12, 15, 16, 17, 23, 24, 28, 31, 33, 40, 47, 57, 63, 64};

// Whether this machine and environment run form f.
bool Runs(Form f) { return net::WidestForm() >= f; }

// As bits, -0 and +0 differ, which == on doubles would take as equal.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// The lower ends have to agree even where hi is infinite and the range can prove nothing.
void ExpectSameRange(const Range& a, const Range& b) {
    EXPECT_EQ(Bits(a.lo), Bits(b.lo));
    EXPECT_EQ(Bits(a.hi), Bits(b.hi));
}

// Values that meet every test of the plain and checked steps, and ordinary
// ones.
const double Max = real6::MaxValue, Min = real6::MinValue;
// NaN is not among them: a comparison of bits would include its payload, which may follow either
// operand. Max and Min have to stay defined above this vector, which is filled from them.
const std::vector<double> Specials = {0.0,
                                      -0.0,
                                      Min,
                                      -Min,
                                      Min / 2,
                                      0x1p-1074,
                                      1.0,
                                      -1.0,
                                      1 - 0x1p-53,
                                      0.75,
                                      -0.3,
                                      2.5,
                                      1e20,
                                      Max,
                                      -Max,
                                      Max * 1.0001,
                                      std::numeric_limits<double>::infinity()};

// n values: ordinary ones in (-1, 1), or with special ones among them.
std::vector<double> Values(std::mt19937& g, int n, bool specials) {
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> v(static_cast<size_t>(n));
    // About one entry in four is special. With specials off, the && stops before g() % 4, so g is
    // drawn from only through u.
    for (double& x : v) x = specials && g() % 4 == 0 ? Specials[g() % Specials.size()] : u(g);
    return v;
}

// The squash and slope of three vectors in form f and in the base form.
void CompareElements(Form f) {
    // Each comparison seeds its own generator, so the AVX-512 and the AVX2 test work on the same
    // numbers, whichever of them runs.
    std::mt19937 g(11);
    for (int n : Sizes)
        for (double c : {0.35, 1.0, 3.0, 1e-36, Min, 1e38}) {
            for (bool specials : {false, true}) {
                SCOPED_TRACE("n " + std::to_string(n) + " c " + std::to_string(c) + (specials ? " specials" : ""));
                // The vectors go through one call together, but each has its own range and its own
                // fault word.
                constexpr int Count = 3;
                std::vector<double> in[Count], e[Count], y[Count], out[2][Count];
                const double* ins[Count];
                const double *es[Count], *ys[Count];
                double* outs[2][Count];
                for (int m = 0; m < Count; ++m) {
                    in[m] = Values(g, n, specials);
                    e[m] = Values(g, n, specials);
                    y[m] = Values(g, n, specials);
                    ins[m] = in[m].data();
                    es[m] = e[m].data();
                    ys[m] = y[m].data();
                    for (int k = 0; k < 2; ++k) {
                        // Both outputs start from the same filler, so an entry that only one form
                        // leaves unwritten shows as a 7 against a result. The pointer is taken
                        // after assign, which may move the storage.
                        out[k][m].assign(size_t(n), 7.0);
                        outs[k][m] = out[k][m].data();
                    }
                }
                for (bool slope : {false, true}) {
                    Range ranges[2][Count];
                    // Cleared for each step, so that a fault of the squash does not count for the
                    // slope after it.
                    uint64_t bad[2][Count] = {};
                    for (int k = 0; k < 2; ++k) {
                        const Form form = k ? f : Form::Base;
                        if (slope) net::block::Slope(n, c, Count, outs[k], es, ys, ranges[k], bad[k], form);
                        else net::block::Squash(n, c, Count, outs[k], ins, ranges[k], bad[k], form);
                    }
                    for (int m = 0; m < Count; ++m) {
                        for (int i = 0; i < n; ++i) ASSERT_EQ(Bits(out[0][m][size_t(i)]), Bits(out[1][m][size_t(i)]));
                        ExpectSameRange(ranges[0][m], ranges[1][m]);
                        // Only whether a fault was seen has to agree; the bits that report it may
                        // differ between the forms.
                        EXPECT_EQ(bad[0][m] != 0, bad[1][m] != 0);
                    }
                }
            }
        }
}

// One block of presentations passed with the weights of one form.
struct Passed {
    // Runs every pass in order, each on what the one before left in block. Forw, Back and
    // LastState are given no form of their own, only the weights built for f; AccumG does not see
    // the weights and has to be told f itself.
    Passed(Form f, int n, int time, int count, const std::vector<double>& x, const std::vector<double>& in,
           const std::vector<double>& err, double c, int outputs)
        : w(std::make_unique<net::block::Weights>(f)) {
        std::vector<RealType> weights(x.begin(), x.end());
        w->Pack(n, weights.data());
        block.Shape(n, time, count);
        for (int b = 0; b < count; ++b) {
            // V gives the doubles behind the Reals, so the inputs are copied in as they are.
            // Presentations 3, 8, 13 and so on get no backward pass.
            std::copy(in.begin() + b * n, in.begin() + (b + 1) * n, V(block.In(b)));
            block.SetBack(b, b % 5 != 3);
        }
        net::block::Forw(*w, RealType(c), block, count, nullptr, nullptr, outputs);
        for (int b = 0; b < count; ++b) std::copy(err.begin() + b * n, err.begin() + (b + 1) * n, V(block.Err(b)));
        net::block::Back(*w, RealType(c), block, count);
        grad.assign(size_t(n) * size_t(n), RealType(0));
        faults.assign(size_t(count), 0);
        // Adds the pairs of the whole block to all rows of a G that starts at +0, with one fault
        // byte for each presentation.
        net::block::AccumG(block, count, net::block::Part{0, n}, grad.data(), faults.data(), nullptr, f);
        last.assign(size_t(n), RealType(0));
        // With outputs 2 Forw may have left out rows of the last state; LastState gives all of
        // them, here for the last presentation of the block.
        net::block::LastState(*w, RealType(c), block, count - 1, last.data());
    }
    std::unique_ptr<net::block::Weights> w;
    net::block::Block block;
    std::vector<RealType> grad, last;
    std::vector<uint8_t> faults;
};

// A failed ASSERT leaves only this function: the caller goes on with its next comparison. Matrices
// are compared as vectors of n * n entries.
void ExpectSameVector(int n, const RealType* a, const RealType* b) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(Bits(V(a)[i]), Bits(V(b)[i])) << "entry " << i;
}

void ComparePasses(Form f) {
    std::mt19937 g(5);
    for (int n : Sizes)
        for (int time : {1, 2, 4})
            for (double scale : {0.3, 1e-30}) {
                SCOPED_TRACE("n " + std::to_string(n) + " time " + std::to_string(time) + " scale " +
                             std::to_string(scale));
                // No multiple of PanelRows: with panels of 6 rows it is 17, two full sixes and 5
                // presentations left over.
                const int count = 2 * net::block::PanelRows + 5;
                std::uniform_real_distribution<double> u(-1, 1);
                std::vector<double> x(size_t(n) * size_t(n)), in(size_t(n) * size_t(count)), err(in.size());
                for (double& v : x) v = scale * u(g);
                for (double& v : in) v = g() % 7 == 0 ? 0.0 : u(g);
                for (double& v : err) v = 0.1 * u(g);
                // 0 asks Forw for every row of the last state, 2 for its last two rows only.
                for (int outputs : {0, 2}) {
                    const Passed a(Form::Base, n, time, count, x, in, err, 0.35, outputs);
                    const Passed b(f, n, time, count, x, in, err, 0.35, outputs);
                    for (int p = 0; p < count; ++p) {
                        for (int t = 1; t <= time; ++t) {
                            // At t = time and outputs 2 this includes the rows before the outputs,
                            // so both forms have to leave the same values there.
                            ExpectSameVector(n, a.block.Al(p, t), b.block.Al(p, t));
                            ExpectSameRange(a.block.AlRange(p, t), b.block.AlRange(p, t));
                        }
                        for (int t = 2; t <= time; ++t) {
                            // Without a backward pass there are no error signals to compare. At
                            // time 1 the loop does not run at all, since d starts at t = 2.
                            if (!a.block.HasBack(p)) continue;
                            ExpectSameVector(n, a.block.D(p, t), b.block.D(p, t));
                            ExpectSameRange(a.block.DRange(p, t), b.block.DRange(p, t));
                        }
                        EXPECT_EQ(a.block.Fault(p), b.block.Fault(p));
                        EXPECT_EQ(a.faults[size_t(p)], b.faults[size_t(p)]);
                    }
                    ExpectSameVector(n * n, a.grad.data(), b.grad.data());
                    ExpectSameVector(n, a.last.data(), b.last.data());
                }
            }
}

// Updates of parts of a G that starts with values of every kind (some of
// which make the update run checked), with a split.
void CompareUpdates(Form f) {
    std::mt19937 g(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : Sizes) {
        SCOPED_TRACE("n " + std::to_string(n));
        constexpr int Pairs = 40;
        // Sized once and not grown afterwards: the pairs keep raw pointers into these vectors
        // until the last Flush.
        std::vector<std::vector<RealType>> d(Pairs), y(Pairs);
        std::vector<net::block::Pair> pairs;
        for (int p = 0; p < Pairs; ++p) {
            // Pairs 4, 13, 22 and 31 have special values in d, so stretches of ordinary pairs lie
            // before, between and after them. The y are ordinary throughout.
            const std::vector<double> dv = Values(g, n, p % 9 == 4), yv = Values(g, n, false);
            d[size_t(p)].assign(dv.begin(), dv.end());
            y[size_t(p)].assign(yv.begin(), yv.end());
            // The last field, p, is the place of the pair's fault byte in fa and fb, which
            // therefore hold Pairs entries.
            pairs.push_back(net::block::Pair{d[size_t(p)].data(), y[size_t(p)].data(),
                                             net::block::RangeOf(n, d[size_t(p)].data()),
                                             net::block::RangeOf(n, y[size_t(p)].data()), p});
        }
        std::vector<RealType> start(size_t(n) * size_t(n));
        for (size_t i = 0; i < start.size(); ++i) start[i] = RealType(i % 11 == 0 ? 0x1p-100 : 0.5 * u(g));
        // The second part need not begin at a multiple of PanelRows: for n = 64 it starts at row
        // 21. For n = 2 it is the whole of G again, as 2 / 3 is 0.
        for (net::block::Part part : {net::block::Part{0, n}, net::block::Part{n / 3, n}}) {
            std::vector<RealType> ga = start, gb = start;
            std::vector<uint8_t> fa(Pairs), fb(Pairs);
            net::block::Updater ua(n, part, ga.data(), fa.data(), nullptr, Form::Base);
            net::block::Updater ub(n, part, gb.data(), fb.data(), nullptr, f);
            // One panel's height below the start of the part, or its end if that comes first: with
            // panels of 6 rows, 27 for the part from row 21, and 2 for n = 2.
            const int split = std::min(part.r1, part.r0 + net::block::PanelRows);
            ua.Split(split);
            ub.Split(split);
            for (const net::block::Pair& p : pairs) {
                ua.Add(p);
                ub.Add(p);
            }
            // Pairs may still be waiting in an Updater, so G and the fault bytes are read only
            // after both are flushed.
            ua.Flush();
            ub.Flush();
            // Includes the rows before the part, which neither form may change differently from
            // the other.
            ExpectSameVector(n * n, ga.data(), gb.data());
            EXPECT_EQ(fa, fb);
        }
    }
}

// Checks only where PanelOf places the weights and runs no 512-bit code, so it is not skipped on
// any machine.
TEST(BlockedForms, PanelsOfSixteenColumnsHoldEveryWeightOnce) {
    for (int n : Sizes) {
        std::vector<int> seen(size_t(n) * size_t(n));
        for (int col = 0; col < n; ++col) {
            const net::block::tile::ColumnPanel at = net::block::tile::PanelOf(n, col, 16);
            ASSERT_LE(at.first, col);
            ASSERT_LT(col, at.first + at.width);
            // The panels before this one hold at.first * n weights; inside it each row k takes
            // at.width places. For n = 16, row 2 of column 3 is at 0 + 2 * 16 + 3 = 35.
            for (int k = 0; k < n; ++k) ++seen[size_t(at.first * n + k * at.width + (col - at.first))];
        }
        // There are as many counts as places, so a place used twice would leave another at 0.
        for (int s : seen) EXPECT_EQ(s, 1) << "n " << n;
    }
}

// The comparison in form f, skipped where it does not run.
void InForm(Form f, void (*compare)(Form)) {
    // GTEST_SKIP returns from this function, so compare is not reached and no instruction the
    // processor lacks is executed. The tests below have nothing after this call that would still
    // run.
    if (!Runs(f)) GTEST_SKIP() << net::FormName(f) << " does not run here";
    compare(f);
}

TEST(BlockedForms, Avx512SquashAndSlopeGiveTheBaseBits) { InForm(Form::Avx512, CompareElements); }
TEST(BlockedForms, Avx512PassesGiveTheBaseBits) { InForm(Form::Avx512, ComparePasses); }
TEST(BlockedForms, Avx512UpdatesGiveTheBaseBits) { InForm(Form::Avx512, CompareUpdates); }
// Runs asks for at least the form, so a machine that allows AVX-512 runs these as well.
TEST(BlockedForms, Avx2SquashAndSlopeGiveTheBaseBits) { InForm(Form::Avx2, CompareElements); }
TEST(BlockedForms, Avx2PassesGiveTheBaseBits) { InForm(Form::Avx2, ComparePasses); }
TEST(BlockedForms, Avx2UpdatesGiveTheBaseBits) { InForm(Form::Avx2, CompareUpdates); }

}  // namespace
