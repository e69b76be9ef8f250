// The example walk on Teacher's training screen: hole patterns, weights,
// page mode, the exact error sum and gradient, the error of one
// presentation, and the keyboard (and a close of the machine) during a walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "book/vesk.h"
#include "net/net.h"
#include "pc/heap.h"
#include "problem/ptn.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/key_feeder.h"

namespace {

using namespace probltest;
using net::RealType;
namespace keys = pc::keys;

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override { u.StartTrainingScreen(); }
    void Task(const std::string& text) {
        u.SetPtn(dir, text);
        ASSERT_NE(u.ptn, nullptr);
    }
    void Book(const std::string& text) {
        u.GetBook(dir.Write("b.pbl", text));
        ASSERT_NE(u.book.CurrPage, nullptr);
    }
    // A walk that a first key before it and a further one at the keyboard's
    // test number k break off at presentation k (a walk polls once a
    // presentation): it leaves that presentation's input, error signal and
    // error. False when the walk ended before.
    bool BrokenOffAt(int k, bool gradient) {
        ScriptKeys script;
        script.Key(keys::Esc, k - 1);
        u.walk.keys = &script;
        u.interrupt.Clear();
        u.interrupt.Key(keys::F(5));
        if (gradient) u.walk.TotalG(u.G);
        else u.walk.TotalH();
        u.walk.keys = &u.keys;
        const bool broken = u.interrupt.BreaksOff();
        u.interrupt.Clear();
        return broken;
    }
    // The inputs of every presentation of a walk without backward passes,
    // in order: each from a walk broken off there. The last walk is whole.
    std::vector<std::vector<double>> Presentations() {
        std::vector<std::vector<double>> p;
        for (int k = 1; BrokenOffAt(k, false); ++k) {
            std::vector<double> in;
            for (int i = 0; i < u.net.Size; ++i) in.push_back(u.net.Example[i].value());
            p.push_back(in);
        }
        return p;
    }
    std::vector<uint8_t> GBytes() const {
        std::vector<uint8_t> b(size_t(u.net.Size) * size_t(u.net.Size) * sizeof(RealType));
        std::memcpy(b.data(), u.G, b.size());
        return b;
    }

    TempDir dir;
    TimedKeys k;
    Units u;
};

TEST_F(WalkTest, HolePatternsInLexicographicOrder) {
    u.LoadNet(5, 2, 1.0, {});
    Task("A\nB\n\n* 3 holes\n");
    Book("1 1\n1 2 3\nR\n4 5 6\nL\n");
    u.book.MaxNumbOfHoles = 2;
    const auto p = Presentations();
    const std::vector<std::vector<double>> expected = {
        {1, 2, 3, 0, 0}, {0, 2, 3, 0, 0}, {0, 0, 3, 0, 0}, {0, 2, 0, 0, 0}, {1, 0, 3, 0, 0},
        {1, 0, 0, 0, 0}, {1, 2, 0, 0, 0}, {4, 5, 6, 0, 0}, {0, 5, 6, 0, 0}, {0, 0, 6, 0, 0},
        {0, 5, 0, 0, 0}, {4, 0, 6, 0, 0}, {4, 0, 0, 0, 0}, {4, 5, 0, 0, 0},
    };
    EXPECT_EQ(p, expected);
    EXPECT_EQ(u.walk.tally.ExCount[0], 1);
    EXPECT_EQ(u.walk.tally.ExCount[1], 1);
    EXPECT_EQ(u.walk.CurrEx, nullptr);
    // The whole walk leaves the last example as it was given.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(u.net.Example[i], RealType(4 + i)) << i;
}

TEST_F(WalkTest, EverySubsetWhenHolesAreNotLimited) {
    u.LoadNet(8, 1, 1.0, {});
    // The hole-able entries need not be neighbours: positions 2, 3 and 5.
    Task("A\nB\n\n 1 a\n* 2 b\n 1 c\n* 1 d\n");
    Book("1 1\n1 2 3 4 5\nR\n1 1 1 1 1\nl\n");
    for (int m : {3, 4, 9}) {
        u.book.MaxNumbOfHoles = int16_t(m);
        const auto p = Presentations();
        ASSERT_EQ(p.size(), 16u) << m;
        // The first example's 8 presentations are the 8 subsets of {2, 3, 5}.
        std::set<std::vector<double>> distinct(p.begin(), p.begin() + 8);
        EXPECT_EQ(distinct.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(p[size_t(i)][0], 1);
            EXPECT_EQ(p[size_t(i)][3], 4);
        }
        EXPECT_EQ(u.walk.tally.ExCount[0], 1);
        EXPECT_EQ(u.walk.tally.ExCount[1], 1);
    }
    // Without holes each example once.
    u.book.MaxNumbOfHoles = 0;
    EXPECT_EQ(Presentations().size(), 2u);
}

TEST_F(WalkTest, PageModeEndsWithThePage) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    Book("1 1\n1\nR\n2\nL\n\n2 1\n3\nR\n4\nR\n5\nL\n");
    u.book.PageOn = true;
    auto p = Presentations();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1][0], 2);
    // The chain goes on to the next page, the walk does not.
    EXPECT_EQ(u.walk.CurrEx, u.book.FirstPage->Next->FirstEx);
    vesk::NextPage(u.book);
    p = Presentations();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0][0], 3);
    EXPECT_EQ(p[2][0], 5);
    u.book.PageOn = false;
    EXPECT_EQ(Presentations().size(), 5u);
}

// The walk computed independently: plain doubles in the order of
// operations of the passes (the values stay far from the 6-byte real's
// limits, so the 6-byte arithmetic gives the same bits).
struct Reference {
    int n, time;
    double c;
    std::vector<double> x;  // x[i*n + j]: from j to i

    // al[t] holds the states at step t, counted from 1; al[0] stays zero. Step 1 squashes the
    // input itself, and each later step squashes the weighted sum of the step before. The sum is
    // built as product + s from j = 0 upwards, since another order could round differently and
    // break the exact comparison.
    std::vector<std::vector<double>> Forward(const std::vector<double>& in) const {
        std::vector<std::vector<double>> al(size_t(time) + 1, std::vector<double>(size_t(n)));
        for (int i = 0; i < n; ++i) al[1][size_t(i)] = in[size_t(i)] / (std::fabs(in[size_t(i)]) + c);
        for (int t = 2; t <= time; ++t)
            for (int i = 0; i < n; ++i) {
                double s = 0;
                for (int j = 0; j < n; ++j) s = x[size_t(i * n + j)] * al[size_t(t - 1)][size_t(j)] + s;
                al[size_t(t)][size_t(i)] = s / (std::fabs(s) + c);
            }
        return al;
    }
    // The squashing y = s / (|s| + c) has the derivative c / (|s| + c)^2, which equals (1 - |y|)^2
    // / c. It can therefore be had from the state alone, without keeping s.
    double Slope(double e, double y) const {
        const double m = std::fabs(y) - 1;
        return (e * (m * m)) / c;
    }
    void Backward(const std::vector<std::vector<double>>& al, std::vector<double> e, std::vector<double>& g) const {
        std::vector<double> d(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) d[size_t(i)] = Slope(e[size_t(i)], al[size_t(time)][size_t(i)]);
        // Each round adds the products of the signals at step t and the states at t - 1 to g, then
        // carries the signals back one step. For time = 3 that is g at t = 3, one step back, g at
        // t = 2, and stop: step 1 comes from the input and has no weights behind it.
        for (int t = time;; --t) {
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    g[size_t(i * n + j)] = d[size_t(i)] * al[size_t(t - 1)][size_t(j)] + g[size_t(i * n + j)];
            if (t - 1 < 2) break;
            std::vector<double> w(static_cast<size_t>(n), 0.0);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) w[size_t(i)] = x[size_t(j * n + i)] * d[size_t(j)] + w[size_t(i)];
            for (int i = 0; i < n; ++i) d[size_t(i)] = Slope(w[size_t(i)], al[size_t(t - 1)][size_t(i)]);
        }
    }
};

TEST_F(WalkTest, TotalGIsTheWeightedSumAndItsGradient) {
    Reference ref{4, 3, 0.75, {0.3, -0.2, 0.5, 0.1, -0.4, 0.6, 0.2, -0.3, 0.7, 0.1, -0.5, 0.2, -0.1, 0.4, 0.3, -0.6}};
    u.LoadNet(ref.n, ref.time, ref.c, ref.x);
    // The weights as the map file holds them (39 fraction bits).
    for (int i = 0; i < ref.n * ref.n; ++i) ref.x[size_t(i)] = u.net.X[i].value();
    Task("A\nB\n\n* 2 ab\n");
    Book("1 2\n0.5 -0.25\nR\n1 0.75\nL\n-0.5 2\nL\n");
    u.book.FirstPage->FirstEx->Next->Weight = '3';
    u.book.FirstPage->LastEx->Weight = '0';
    u.book.MaxNumbOfHoles = 1;
    u.book.Cx[1] = 160;  // Blue's target (0.5, -1)

    // Expected: every presentation of every example, in order.
    double S = 0;
    std::vector<double> g(size_t(ref.n * ref.n), 0.0);
    const double target[2][2] = {{-100 * 0.01, 100 * 0.01}, {50 * 0.01, -100 * 0.01}};
    const struct {
        double in0, in1;
        int cls, w;
    } ex[] = {{0.5, -0.25, 0, 1}, {1, 0.75, 1, 3}, {-0.5, 2, 1, 0}};
    int backs = 0, presentations = 0;
    for (const auto& e : ex) {
        for (int hole = 0; hole <= 2; ++hole) {
            std::vector<double> in = {e.in0, e.in1, 0, 0};
            if (hole) in[size_t(hole - 1)] = 0;
            const auto al = ref.Forward(in);
            const double x = al[size_t(ref.time)][2], y = al[size_t(ref.time)][3];
            const double dx = target[e.cls][0] - x, dy = target[e.cls][1] - y;
            const double D = dx * dx + dy * dy;
            S = double(e.w) * (D * D) + S;
            ++presentations;
            if (e.w > 0) {
                ref.Backward(al, {0, 0, dx * (D * e.w), dy * (D * e.w)}, g);
                ++backs;
            }
        }
    }

    const RealType got = u.walk.TotalG(u.G);
    EXPECT_EQ(got.value(), S);
    for (int k2 = 0; k2 < ref.n * ref.n; ++k2) EXPECT_EQ(u.G[k2].value(), g[size_t(k2)]) << k2;
    EXPECT_EQ(presentations, 9);
    // CLRM, the forward passes, the backward passes of the weighted ones.
    EXPECT_EQ(u.net.Count, 1 + presentations * ref.time + backs * (2 * ref.time - 3));
    // The weight-0 example still has its estimate, and it is in the totals.
    const vesk::TExample* zero = u.book.FirstPage->LastEx;
    EXPECT_GT(zero->H.value(), 0);
    const RealType blue = zero->H + u.book.FirstPage->FirstEx->Next->H;
    EXPECT_EQ(u.walk.tally.HTotal[1].value(), blue.value());
    EXPECT_EQ(u.walk.tally.HTotal[0].value(), u.book.FirstPage->FirstEx->H.value());

    // TotalH gives the same sum without touching G.
    const auto g1 = GBytes();
    u.net.Count = 0;
    EXPECT_EQ(u.walk.TotalH().value(), S);
    EXPECT_EQ(GBytes(), g1);
    EXPECT_EQ(u.net.Count, presentations * ref.time);
}

TEST_F(WalkTest, WeightZeroContributesNothing) {
    u.LoadNet(3, 2, 1.0, {0.5, 0.2, -0.3, 0.1, 0.4, 0.2, -0.2, 0.3, 0.6});
    Task("A\nB\n\n 1 a\n");
    Book("1 1\n0.5\nR\n-0.9\nL\n");
    const RealType full = u.walk.TotalH();
    const RealType blueOnly = u.walk.tally.HTotal[1];
    u.book.FirstPage->FirstEx->Weight = '0';
    u.net.Count = 0;
    const RealType s = u.walk.TotalG(u.G);
    EXPECT_EQ(s.value(), blueOnly.value());
    EXPECT_LT(s.value(), full.value());
    EXPECT_EQ(u.net.Count, 1 + 2 * 2 + 1 * 1);  // one backward pass only
    // The gradient is that of the Blue example alone.
    const auto g = GBytes();
    u.book.FirstPage->FirstEx->Weight = '1';
    u.book.FirstPage->LastEx->Weight = '0';
    u.walk.TotalG(u.G);
    EXPECT_NE(GBytes(), g);
}

// The error of a presentation, from a walk broken off at the first
// presentation (of the Red example), with and without backward passes.
TEST_F(WalkTest, OutputOnTheTargetHasNoError) {
    u.LoadNet(4, 1, 1.0, {});
    Task("A\nB\n\n 2 ab\n");
    Book("1 1\n0.3 0.4\nR\n0.1 0.2\nL\n");
    u.book.Cx[0] = u.book.Cy[0] = 110;  // Red's target (0, 0): the outputs of 0 inputs
    for (bool gradient : {false, true}) {
        u.net.ErrVector[0] = 5;
        ASSERT_TRUE(BrokenOffAt(1, gradient));
        EXPECT_EQ(u.walk.HH, RealType(0));
        for (int i = 0; i < u.net.Size; ++i) EXPECT_EQ(u.net.ErrVector[i], RealType(0)) << i;
    }
}

TEST_F(WalkTest, EstimateOfOnePresentation) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    Book("1 1\n3\nR\n1\nL\n");
    // Outputs (0, 0); Red's target (-1, 1): D = 2.
    for (bool gradient : {false, true}) {
        ASSERT_TRUE(BrokenOffAt(1, gradient));
        EXPECT_EQ(u.net.Example[0], RealType(3));
        EXPECT_EQ(u.walk.HH.value(), 4.0);
        EXPECT_EQ(u.net.ErrVector[0].value(), 0.0);
        EXPECT_EQ(u.net.ErrVector[1].value(), -2.0);
        EXPECT_EQ(u.net.ErrVector[2].value(), 2.0);
    }
}

TEST_F(WalkTest, OneKeyLetsTheWalkFinish) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    Book("2 2\n1\nR\n2\nR\n3\nL\n4\nL\n");
    k.Key(keys::F(5), 1);
    const RealType full = u.walk.TotalH();
    EXPECT_EQ(u.interrupt.state(), probl::Interrupt::State::FirstKey);
    EXPECT_EQ(u.interrupt.Key(), keys::F(5));
    const auto rows = ShownRows();
    EXPECT_EQ(rows[24].substr(31, 19), "Wait a bit, please!");
    EXPECT_EQ(rows[23].substr(13, 8), " Errors:");  // the totals
    EXPECT_EQ(u.walk.tally.ExCount[0] + u.walk.tally.ExCount[1], 4);
    EXPECT_EQ(full, u.walk.tally.HTotal[0] + u.walk.tally.HTotal[1]);
    EXPECT_EQ(u.walk.CurrEx, nullptr);
}

TEST_F(WalkTest, SecondKeyBreaksTheWalkOff) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    Book("2 2\n1\nR\n2\nR\n3\nL\n4\nL\n");
    const auto before = ShownRows();
    // Several keys waiting at once count as one press; the last one is kept.
    k.Key(keys::F(1), 0).Key(keys::F(2), 0).Key(keys::Esc, 1);
    u.walk.TotalG(u.G);
    EXPECT_EQ(u.interrupt.state(), probl::Interrupt::State::SecondKey);
    EXPECT_TRUE(u.interrupt.BreaksOff());
    EXPECT_EQ(u.interrupt.Key(), keys::Esc);
    EXPECT_EQ(u.walk.CurrEx, nullptr);
    // Two presentations, no totals; row 24 as it was when the walk started.
    EXPECT_EQ(u.walk.tally.ExCount[0], 1);
    EXPECT_EQ(u.walk.tally.ExCount[1], 0);
    EXPECT_EQ(u.net.Count, 1 + 2 * 1);
    const auto rows = ShownRows();
    EXPECT_EQ(rows[24], before[24]);
    EXPECT_EQ(rows[23], before[23]);
    EXPECT_EQ(k.Pending(), 0u);
}

// A line search that gave up brings no key of its own: the next key is a
// first one, and a key that came before the search gave up still counts.
TEST_F(WalkTest, AKeyAfterAGiveUpIsAFirstKey) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    Book("2 2\n1\nR\n2\nR\n3\nL\n4\nL\n");
    u.interrupt.GiveUp();
    k.Key(keys::F(5), 1);
    u.walk.TotalH();
    EXPECT_EQ(u.interrupt.state(), probl::Interrupt::State::FirstKey);
    EXPECT_EQ(u.walk.tally.ExCount[0] + u.walk.tally.ExCount[1], 4) << "the walk ran to its end";

    u.interrupt.Clear();
    u.interrupt.Key(keys::F(2));
    u.interrupt.GiveUp();
    k.Key(keys::F(5), 1);
    u.walk.TotalH();
    EXPECT_EQ(u.interrupt.state(), probl::Interrupt::State::SecondKey) << "the key before the give-up came first";
    EXPECT_EQ(u.walk.tally.ExCount[0] + u.walk.tally.ExCount[1], 1);
}

// A close of the machine while nothing is pending is a first Esc: the walk
// runs to its end and shows its totals; a key after it breaks the next
// walk off.
TEST_F(WalkTest, CloseIsAFirstEsc) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    Book("2 2\n1\nR\n2\nR\n3\nL\n4\nL\n");
    ScriptKeys script;
    script.CloseAfter(2);
    u.walk.keys = &script;
    u.walk.TotalH();
    EXPECT_EQ(u.interrupt.state(), probl::Interrupt::State::Close);
    EXPECT_TRUE(u.interrupt.Quits());
    EXPECT_EQ(script.tests, 4) << "polled after every presentation";
    EXPECT_EQ(script.closeTakes, 2) << "taken once it is there, asked for while nothing was pending";
    const auto rows = ShownRows();
    EXPECT_EQ(rows[24].substr(31, 19), "Wait a bit, please!");
    EXPECT_EQ(rows[23].substr(13, 8), " Errors:");
    EXPECT_EQ(u.walk.tally.ExCount[0] + u.walk.tally.ExCount[1], 4);

    script.Key(keys::F(2), 1);
    u.walk.TotalH();
    EXPECT_EQ(u.interrupt.state(), probl::Interrupt::State::SecondKey);
    EXPECT_EQ(u.walk.tally.ExCount[0] + u.walk.tally.ExCount[1], 1);
    u.walk.keys = &u.keys;
}

TEST_F(WalkTest, EmptyBookHasNothingToPresent) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    EXPECT_EQ(Messages(u.GetBook(dir.Write("e.pbl", ""))), std::vector<std::string>{vesk::IncorrectPbl});
    ASSERT_EQ(u.book.FirstPage, nullptr);
    for (bool page : {false, true}) {
        u.book.PageOn = page;
        u.net.Count = 0;
        EXPECT_EQ(u.walk.TotalG(u.G), RealType(0));
        EXPECT_EQ(u.walk.TotalH(), RealType(0));
        EXPECT_EQ(u.net.Count, 1);
        EXPECT_EQ(u.walk.CurrEx, nullptr);
    }
}

TEST_F(WalkTest, ClassCounters) {
    u.LoadNet(3, 1, 1.0, {});
    Task("A\nB\n\n 1 a\n");
    Book("3 1\n1\nR\n2\nR\n3\nL\n4\nR\n");
    u.walk.TotalH();
    const auto rows = ShownRows();
    EXPECT_EQ(rows[0].substr(58, 11), "    3:   1 ");
    EXPECT_EQ(testsupport::ShownAttr(0, 60), 12);
    EXPECT_EQ(testsupport::ShownAttr(0, 63), 3);
    EXPECT_EQ(testsupport::ShownAttr(0, 67), 9);
}

}  // namespace
