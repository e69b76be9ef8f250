// The forward and backward passes: responses, counts, the exact order of
// operations, and the gradient against finite differences of the error.
#include "net/passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "net/net.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;
using net::RealType;
using Vec = std::vector<RealType>;

// Numbers in [-range, range), the same in every run.
struct Numbers {
    // The state must not be zero: shifts and exclusive ors would keep it at zero forever.
    uint64_t s = 88172645463325252ull;
    double Next(double range) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The top 53 bits over 2^53 give [0, 1) without rounding; doubling and taking 1 off moves
        // that to [-1, 1).
        return (double(s >> 11) / 9007199254740992.0 * 2 - 1) * range;
    }
};

// Keeps a gradient map beside the net of the base fixture. G is allocated and disposed through
// that net, so it must go before the net is renewed, reloaded or ended.
class Passes : public NetTest {
protected:
    // Loads a network with weights drawn in [-w, w) and allocates the
    // gradient map G of its size.
    void Load(int size, int time, double c, double w) {
        // Comes first, while the net still has the sizes G was made with. G may be null here, as
        // when Load follows Fresh.
        FreeG();
        MapBytes m = SixHeader(size, time, c, 1);
        // The weights follow the header row by row, size * size of them, 6 bytes each.
        for (int k = 0; k < size * size; ++k) m.Six(num_.Next(w));
        WriteBytes(dir_ / "p.map", m.b);
        ASSERT_EQ(FailureOf(net::BUILDNET(net, dir_ / "p.map")), "");
        ASSERT_NE(net.X, nullptr);
        ASSERT_EQ(FailureOf(net::NewMap(net, G)), "");
        ASSERT_NE(G, nullptr);
        // Back only adds to G, so a new map has to be cleared before the first presentation.
        net::CLRM(net, G);
        // The tests compare Count with exact numbers, so it starts from zero whatever loading left
        // in it.
        net.Count = 0;
    }
    // G goes with the sizes of the net it was made for.
    void FreeG() {
        net::DisposeMap(net, G);
        G = nullptr;
    }
    // A new net, without G.
    void Fresh() {
        FreeG();
        Renew();
    }
    void TearDown() override {
        // Must run before the base class ends the net and checks that no block is left on the
        // heap; G would be counted as one.
        FreeG();
        NetTest::TearDown();
    }
    void FillExample(double range) {
        for (int i = 0; i < net.Size; ++i) net.Example[i] = num_.Next(range);
    }
    static Vec Copy(const RealType* p, int n) { return Vec(p, p + n); }
    // Comparing these doubles with == is as strict as comparing bits, because a real is never a
    // NaN or a negative zero.
    static std::vector<double> Values(const Vec& v) {
        std::vector<double> out;
        for (RealType r : v) out.push_back(r.value());
        return out;
    }
    Numbers num_;
    net::SynapsMap G = nullptr;  // the gradient map, the training's
};

// The passes written out step by step, entries numbered from 1.
struct Reference {
    int n;
    RealType c;
    const RealType* X;  // X(k), k = 1..n*n
    // Weights lie by rows: the one from entry j to entry i is X((i - 1) * n + j). With n = 3, from
    // 1 to 2 is X(4).
    RealType x(int k) const { return X[k - 1]; }
    // The result stays between -1 and 1. With c = 0.5, a sum of 0.5 gives 0.5 / (0.5 + 0.5) = 0.5.
    static RealType f(RealType s, RealType c) { return s / (real6::Abs(s) + c); }
    RealType slope(RealType e, RealType y) const {
        // The derivative of f is c / (|s| + c)^2, which equals (1 - |y|)^2 / c, so the sum itself
        // is not needed. The sign of m vanishes in the square. With c = 0.5 and y = 0.5 the factor
        // is 0.25 / 0.5 = 0.5.
        RealType m = real6::Abs(y) - 1;
        return (e * (m * m)) / c;
    }
    void Forw(std::vector<Vec>& al, int time, const Vec& in) const {
        // Entry 0 is never used; the extra vector lets al[t] be the state at time t.
        al.assign(size_t(time) + 1, Vec(size_t(n)));
        // Time 1 squashes the input directly, without weights.
        for (int i = 1; i <= n; ++i) al[1][i - 1] = f(in[i - 1], c);
        for (int t = 2; t <= time; ++t) {
            // k is set once per time step and runs on through the rows, so it reaches n * n at the
            // end.
            int k = 1;
            for (int i = 1; i <= n; ++i) {
                RealType out = 0;
                // The product is formed first and then added to the running sum, from j = 1 up.
                // Rounding, flushing to zero and saturation happen at each operation, so another
                // order could give other bits.
                for (int j = 1; j <= n; ++j, ++k) out = x(k) * al[t - 1][j - 1] + out;
                al[t][i - 1] = out;
            }
            for (int i = 1; i <= n; ++i) al[t][i - 1] = f(al[t][i - 1], c);
        }
    }
    void AccumG(Vec& g, const Vec& d, const Vec& y) const {
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                int k = (i - 1) * n + j;
                g[k - 1] = d[i - 1] * y[j - 1] + g[k - 1];
            }
    }
    void Back(Vec& g, const std::vector<Vec>& al, int time, const Vec& e) const {
        Vec d(static_cast<size_t>(n)), work(static_cast<size_t>(n));
        // The signal at the last time comes from the caller's error; at earlier times it comes
        // from the product with the weights below.
        for (int i = 1; i <= n; ++i) d[i - 1] = slope(e[i - 1], al[time][i - 1]);
        AccumG(g, d, al[time - 1]);
        // Stops at 2 because no weights lead into time 1. With Time 10 there are eight of these
        // steps and nine additions to g; with Time 2 the loop does not run.
        for (int t = time - 1; t >= 2; --t) {
            for (int i = 1; i <= n; ++i) {
                work[i - 1] = 0;
                // The transposed product: it walks down column i, where the forward pass walks
                // along row i. Work is separate because each entry needs the whole of the old d.
                for (int j = 1; j <= n; ++j) work[i - 1] = x((j - 1) * n + i) * d[j - 1] + work[i - 1];
            }
            for (int i = 1; i <= n; ++i) d[i - 1] = slope(work[i - 1], al[t][i - 1]);
            AccumG(g, d, al[t - 1]);
        }
    }
};

TEST_F(Passes, ResponseOfTheInputAlone) {
    Load(4, 1, 0.5, 1);
    // With c = 0.5 the last input gives 1e12 / (1e12 + 0.5), about 5e-13 short of 1: near enough
    // for the tolerance, yet still below 1.
    const double in[] = {0, 0.5, -0.5, 1e12};
    for (int i = 0; i < 4; ++i) net.Example[i] = in[i];
    net::Forw(net, net.SV, net.Example);
    EXPECT_EQ(net.Count, 1);
    EXPECT_EQ(net.Al[1][0].value(), 0.0);
    EXPECT_EQ(net.Al[1][1].value(), 0.5);
    EXPECT_EQ(net.Al[1][2].value(), -0.5);
    EXPECT_NEAR(net.Al[1][3].value(), 1.0, 1e-12);
    EXPECT_LT(net.Al[1][3].value(), 1.0);
    EXPECT_EQ(Values(Copy(net.SV, 4)), Values(Copy(net.Al[1], 4)));
    // With Time 1 the answer does not depend on the weights, and Back
    // leaves G and Count as they were.
    for (int k = 0; k < 16; ++k) net.X[k] = 1;
    net::Forw(net, net.SV, net.Example);
    EXPECT_EQ(net.SV[1].value(), 0.5);
    // A non-zero error signal, so that a G left at zero shows that Back added nothing.
    net.ErrVector[3] = 1;
    net::Back(net, net.SV, net.ErrVector, G);
    EXPECT_EQ(net.Count, 2);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(G[k].value(), 0.0);
}

TEST_F(Passes, CountsOfEachOperation) {
    for (int time : {2, 3, 10}) {
        SCOPED_TRACE(time);
        Fresh();
        Load(3, time, 1, 0.5);
        FillExample(1);
        net::Forw(net, net.SV, net.Example);
        EXPECT_EQ(net.Count, time);
        net::Back(net, net.SV, net.ErrVector, G);
        // Back accounts for 2 * time - 3: time - 1 additions to the gradient and time - 2 steps
        // back. For Time 3 that is 2 + 1, on top of the 3 of Forw.
        EXPECT_EQ(net.Count, time + 2 * time - 3);
        net.Count = 0;
        net::FW(net, net.SV, net.Example);
        net::BK(net, net.SV, net.SV, net.Example);
        net::AccumG(net, G, net.SV, net.Example);
        // One each for FW, BK and AccumG. The three calls that follow must leave the number alone.
        EXPECT_EQ(net.Count, 3);
        net::Squash(net, net.SV, net.SV);
        net::SquashSlope(net, net.SV, net.Example, net.SV);
        net::BackT(net, net.Example, net.SV);
        EXPECT_EQ(net.Count, 3);
    }
}

TEST_F(Passes, TimeTwoAddsTheOuterProductOfTheSlopeAndTheInputResponse) {
    Load(3, 2, 0.25, 1);
    FillExample(2);
    for (int k = 0; k < 9; ++k) G[k] = 0.125 * k;  // G is only added to
    net::Forw(net, net.SV, net.Example);
    const double e[] = {0.3, -0.7, 0.05};
    for (int i = 0; i < 3; ++i) net.ErrVector[i] = e[i];
    net::Back(net, net.SV, net.ErrVector, G);
    EXPECT_EQ(net.Count, 3);
    for (int i = 0; i < 3; ++i) {
        // Written as 1 - |y| where Reference takes |y| - 1; the square is the same.
        RealType m = 1 - real6::Abs(net.Al[2][i]);
        RealType d = (RealType(e[i]) * (m * m)) / RealType(0.25);
        // With Time 2 there is no step further back, so SV, lent to Back as its work vector, still
        // holds the slope of the last time.
        EXPECT_EQ(net.SV[i].value(), d.value()) << i;
        for (int j = 0; j < 3; ++j) {
            const RealType want = d * net.Al[1][j] + RealType(0.125 * (i * 3 + j));
            EXPECT_EQ(G[i * 3 + j].value(), want.value()) << i << j;
        }
    }
}

TEST_F(Passes, BitForBitTheStatedOrderOfOperations) {
    for (int size : {2, 7, 64}) {
        SCOPED_TRACE(size);
        Fresh();
        Load(size, 10, 0.3, 1.5);
        FillExample(3);
        // G starts from small non-zero values, so the order in which products join an existing
        // entry is tested too.
        Vec g0(static_cast<size_t>(size * size));
        for (auto& v : g0) v = num_.Next(0.01);
        for (int k = 0; k < size * size; ++k) G[k] = g0[size_t(k)];
        Vec e(static_cast<size_t>(size));
        for (auto& v : e) v = num_.Next(1);
        for (int i = 0; i < size; ++i) net.ErrVector[i] = e[size_t(i)];

        // Reads the net's own weights through a pointer, so they must stay unchanged until both
        // results are compared.
        Reference ref{size, net.Characteristic, net.X};
        std::vector<Vec> al;
        ref.Forw(al, 10, Copy(net.Example, size));
        Vec g = g0;
        ref.Back(g, al, 10, e);

        net::Forw(net, net.SV, net.Example);
        for (int t = 1; t <= 10; ++t) ASSERT_EQ(Values(Copy(net.Al[t], size)), Values(al[size_t(t)])) << t;
        EXPECT_EQ(Values(Copy(net.SV, size)), Values(al[10]));
        net::Back(net, net.SV, net.ErrVector, G);
        EXPECT_EQ(Values(Copy(G, size * size)), Values(g));

        // The kernels on private buffers give the same bits, and leave the
        // net alone.
        std::vector<Vec> mine(11, Vec(static_cast<size_t>(size)));
        // Entry 0 stays null, as times count from 1.
        RealType* al2[net::MaxTime + 1] = {};
        for (int t = 1; t <= 10; ++t) al2[t] = mine[size_t(t)].data();
        const size_t sz = static_cast<size_t>(size);
        // g2 starts from g0 again and not from G, which already holds the first result.
        Vec out(sz), d(sz), work(sz), g2 = g0;
        // The kernels are not given the net, so they have no Count to raise; the check below pins
        // that down.
        int32_t count = net.Count;
        net::kernel::Forw(size, 10, net.Characteristic, net.X, al2, out.data(), net.Example);
        net::kernel::Back(size, 10, net.Characteristic, net.X, al2, d.data(), e.data(), work.data(), g2.data());
        EXPECT_EQ(net.Count, count);
        EXPECT_EQ(Values(out), Values(al[10]));
        EXPECT_EQ(Values(g2), Values(g));
    }
}

// Back into a map of the caller's gives the kernel's bits and fault, and
// leaves G alone.
TEST_F(Passes, BackIntoTheCallersMapGivesTheBitsOfTheKernel) {
    struct Case {
        int size, time;
        double c, w, in, err;  // characteristic, ranges of the weights, the input and the error signal
        bool fault;
    } cases[] = {{2, 2, 0.3, 1.5, 3, 1, false},
                 {7, 10, 0.3, 1.5, 3, 1, false},
                 {64, 5, 0.2, 1, 5, 1, false},
                 // Sums of the order of c keep the states off +-1: the slopes overflow.
                 {8, 4, 1e-36, 1e-36, 1e-36, 1e30, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        Fresh();
        Load(k.size, k.time, k.c, k.w);
        const int n = k.size;
        const size_t sz = size_t(n);
        FillExample(k.in);
        Vec e(sz), g0(sz * sz);
        for (auto& v : e) v = num_.Next(k.err);
        for (auto& v : g0) v = num_.Next(0.01);
        const RealType c = net.Characteristic;
        const RealType* x = net.X;

        std::vector<Vec> states(size_t(k.time) + 1, Vec(sz));
        RealType* al[net::MaxTime + 1] = {};
        for (int t = 1; t <= k.time; ++t) al[t] = states[size_t(t)].data();
        Vec out(sz), d(sz), work(sz), g = g0;
        net::kernel::Forw(n, k.time, c, x, al, out.data(), net.Example);
        // Forw may have raised the flag as well. Clearing it here makes the next check speak of
        // Back alone.
        real6::ClearFault();
        net::kernel::Back(n, k.time, c, x, al, d.data(), e.data(), work.data(), g.data());
        // In the last case an error near 1e30 over a characteristic of 1e-36 is near 1e66, far
        // beyond the largest real of about 1.7e38.
        ASSERT_EQ(real6::Faulted(), k.fault);

        for (int i = 0; i < n; ++i) net.ErrVector[i] = e[size_t(i)];
        for (int k2 = 0; k2 < n * n; ++k2) G[k2] = 0;
        // Starts from the same values as the kernel's g, since the pass adds to what it finds.
        Vec grad = g0;
        net::Forw(net, net.SV, net.Example);
        net::Back(net, net.SV, net.ErrVector, grad.data());
        EXPECT_EQ(Values(grad), Values(g));
        EXPECT_EQ(Values(Copy(G, n * n)), Values(Vec(sz * sz, RealType(0))));
        // The flag is sticky and would carry over from the faulting case into later work on this
        // thread.
        real6::ClearFault();
    }
}

TEST_F(Passes, ResultsBeyondTheRangeSaturateAsInTheRealArithmetic) {
    // Huge weights overflow the sums, a tiny characteristic the slopes.
    for (double c : {1.0, 1e-36}) {
        SCOPED_TRACE(c);
        Fresh();
        // The weights reach almost to the largest real, so two products of the same sign with
        // states near 1 are enough to overflow a sum.
        Load(8, 4, c, 1.6e38);
        FillExample(1e30);
        Vec e(8);
        for (auto& v : e) v = num_.Next(1e30);
        for (int i = 0; i < 8; ++i) net.ErrVector[i] = e[size_t(i)];

        real6::ClearFault();
        Reference ref{8, net.Characteristic, net.X};
        std::vector<Vec> al;
        ref.Forw(al, 4, Copy(net.Example, 8));
        Vec g(64, RealType(0));
        ref.Back(g, al, 4, e);
        EXPECT_TRUE(real6::Faulted());

        // Reference has raised the flag by now; without this the checks below would pass whatever
        // the net did.
        real6::ClearFault();
        net::Forw(net, net.SV, net.Example);
        EXPECT_TRUE(real6::Faulted());
        net::Back(net, net.SV, net.ErrVector, G);
        // The flag is still up from Forw, and Back must not take it down.
        EXPECT_TRUE(real6::Faulted());
        real6::ClearFault();
        for (int t = 1; t <= 4; ++t) EXPECT_EQ(Values(Copy(net.Al[t], 8)), Values(al[size_t(t)])) << t;
        EXPECT_EQ(Values(Copy(G, 64)), Values(g));
        // The transposed product saturates where the Real sums do.
        net::BackT(net, net.ErrVector, net.SV);
        bool saturated = false;
        for (int i = 0; i < 8; ++i) {
            RealType s = 0;
            // Each partial sum is limited at once, and a later term of the other sign then starts
            // from the limit. The expected value therefore depends on the order of j.
            for (int j = 0; j < 8; ++j) s = net.X[j * 8 + i] * e[size_t(j)] + s;
            EXPECT_EQ(net.SV[i].value(), s.value()) << i;
            saturated |= std::fabs(s.value()) == real6::MaxValue;
        }
        // At least one entry must end at the limit, else the comparison would not have touched
        // saturation.
        EXPECT_TRUE(saturated);
        real6::ClearFault();
    }
}

TEST_F(Passes, InRangePassesLeaveTheFaultFlagClear) {
    Load(16, 10, 0.2, 1);
    FillExample(5);
    for (int i = 0; i < 16; ++i) net.ErrVector[i] = num_.Next(1);
    // Cleared after loading and filling, so the result speaks of the two passes only.
    real6::ClearFault();
    net::Forw(net, net.SV, net.Example);
    net::Back(net, net.SV, net.ErrVector, G);
    EXPECT_FALSE(real6::Faulted());
}

TEST_F(Passes, BackStepWithOneVectorForSignalAndResult) {
    Load(6, 3, 0.5, 1);
    Vec e(6), y(6);
    for (int i = 0; i < 6; ++i) {
        e[size_t(i)] = num_.Next(1);
        // States are kept within 0.99 of zero, like squashed ones, so the slopes do not vanish.
        y[size_t(i)] = num_.Next(0.99);
    }
    // The copy is taken before either call. If BK read an entry of the signal after writing the
    // result over it, same would differ from d.
    Vec d(6), same = e;
    net::BK(net, d.data(), e.data(), y.data());
    net::BK(net, same.data(), same.data(), y.data());
    EXPECT_EQ(Values(same), Values(d));
    EXPECT_EQ(net.Count, 2);
}

// The error of one presentation: the squared distance of the two outputs
// from a target; the error signal is -1/4 of its derivative.
double Error(const RealType* out, int n, const double target[2]) {
    // The outputs are the last two entries of the state, hence n must be at least 2.
    double a = out[n - 2].value() - target[0], b = out[n - 1].value() - target[1];
    return a * a + b * b;
}

TEST_F(Passes, GradientMatchesFiniteDifferencesOfTheError) {
    const double target[2] = {0.3, -0.2};
    for (int time : {2, 3, 5, 10}) {
        SCOPED_TRACE(time);
        Fresh();
        const int n = 5;
        Load(n, time, 0.5, 1.2);
        FillExample(2);
        net::Forw(net, net.SV, net.Example);
        for (int i = 0; i < n; ++i) net.ErrVector[i] = 0;
        // The derivative of the squared distance is 2 * (out - target), and -1/4 of it is -(out -
        // target) / 2. An output of 0.5 against 0.3 gives -0.1.
        for (int o = 0; o < 2; ++o) net.ErrVector[n - 2 + o] = -(net.Al[time][n - 2 + o].value() - target[o]) / 2;
        // Runs before the weights are nudged, because each Forw in the loop below overwrites the
        // states that Back reads.
        net::Back(net, net.SV, net.ErrVector, G);

        const double h = 1e-6;
        for (int k = 0; k < n * n; ++k) {
            RealType keep = net.X[k];
            net.X[k] = keep.value() + h;
            net::Forw(net, net.SV, net.Example);
            double up = Error(net.SV, n, target);
            net.X[k] = keep.value() - h;
            net::Forw(net, net.SV, net.Example);
            double down = Error(net.SV, n, target);
            // Puts back the saved value; adding h again could leave a rounding error in the weight
            // for the synapses that follow.
            net.X[k] = keep;
            // A central difference, whose own error shrinks with h squared. The factor -0.25
            // matches the scale of the error signal.
            double expected = -0.25 * (up - down) / (2 * h);
            // The absolute part covers gradients close to zero, where a relative tolerance alone
            // would leave no room for rounding.
            EXPECT_NEAR(G[k].value(), expected, 1e-7 + 1e-6 * std::fabs(expected)) << "synapse " << k;
        }
        // Some gradient must be there for the check to mean anything.
        double norm = 0;
        for (int k = 0; k < n * n; ++k) norm += std::fabs(G[k].value());
        EXPECT_GT(norm, 1e-3);
    }
}

TEST_F(Passes, TwoExamplesAddTheirGradients) {
    Load(4, 4, 0.7, 1);
    const double e[] = {0, 0, 0.5, -0.25};
    auto present = [&](const std::vector<double>& in) {
        for (int i = 0; i < 4; ++i) net.Example[i] = in[size_t(i)];
        // Back works on the states left by the latest Forw, so each example needs its own forward
        // pass right before it.
        net::Forw(net, net.SV, net.Example);
        for (int i = 0; i < 4; ++i) net.ErrVector[i] = e[i];
        net::Back(net, net.SV, net.ErrVector, G);
    };
    const std::vector<double> a = {1, -2, 0.5, 0}, b = {-0.3, 0.1, 2, -1};
    present(a);
    // A copy, because the map is cleared before the second example is measured alone.
    Vec ga = Copy(G, 16);
    net::CLRM(net, G);
    present(b);
    Vec gb = Copy(G, 16);
    net::CLRM(net, G);
    present(a);
    present(b);
    // Near and not equal: the second example's products are added onto the first sum one at a
    // time, which can round differently from adding two finished sums.
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(G[k].value(), ga[size_t(k)].value() + gb[size_t(k)].value(), 1e-15);
}

}  // namespace
