// The step-size control on error functions of the tests' own: the net has
// 4 weights, the search starts at X0 = 0 along G = (1, 0, 0, 0), so a trial
// at step t puts the first weight at t clipped to [-1, 1].
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "pc/heap.h"
#include "pc/keys.h"
#include "tests/training/training_fixture.h"
#include "tests/training/walk_stub.h"
#include "training/bfgs.h"

namespace {

using trainingtest::TrainingTest;
using walkstub::Vec;
using State = probl::Interrupt::State;

// Everything a test looks at after one search, copied out of the net, the stub and the training so
// that later changes there cannot reach the checks.
struct Result {
    double t = 0, F = 0;
    Vec x;
    int32_t count = 0;
    std::vector<walkstub::Walk> walks;
    std::string label;  // the stage shown after the search
    uint8_t labelAttr = 0;
    State state = State::None;  // of the training's interrupt
    // The steps tried, read back from the first weight.
    std::vector<double> Steps() const {
        // The stub records clipped weights, so a step above 1 reads back as 1 here: a trial at
        // 2.43 gives 1.
        std::vector<double> s;
        for (const auto& w : walks) s.push_back(w.x[0]);
        return s;
    }
    double BestTrialError(double F0) const {
        double b = F0;
        for (const auto& w : walks) b = std::min(b, w.f);
        return b;
    }
};

class LineSearchTest : public TrainingTest {
protected:
    void SetUp() override {
        TrainingTest::SetUp();
        LoadNet(2, 0.1);
        net::NewMap(net, X0);
        net::NewMap(net, training.G);
        for (int k = 0; k < 4; ++k) X0[k] = training.G[k] = net.X[k] = 0;
        training.G[0] = 1;
        // Counted with X0 and G already allocated; TearDown takes these two blocks off again once
        // it has freed them.
        blocksAtStart_ = pc::heap::Blocks();
    }
    void TearDown() override {
        net::DisposeMap(net, X0);
        net::DisposeMap(net, training.G);
        training.G = nullptr;
        blocksAtStart_ -= 2;
        TrainingTest::TearDown();
    }

    // Searches with the error f of the first weight from the step t0.
    Result Run(std::function<double(double)> f, double t0, double eps = bfgs::SearchEps) {
        walkstub::Error = [f](const Vec& x, Vec&) { return f(x[0]); };
        net.Count = 0;
        net::RealType t, F;
        // F0 comes straight from f(0) and not from a walk, so the recorded walks are the search's
        // trials alone, and the counter cleared above holds just the search's own operations.
        bfgs::LineSearch(training, X0, t0, f(0), eps, t, F);
        Result r;
        r.t = t.value();
        r.F = F.value();
        r.x = walkstub::Values(net, net.X);
        r.count = net.Count;
        r.walks = walkstub::Walks;
        r.label = walkstub::Shown.label;
        r.labelAttr = walkstub::Shown.labelAttr;
        r.state = training.interrupt.state();
        return r;
    }

    net::SynapsMap X0 = nullptr;
};

double Clip(double v) { return std::clamp(v, -1.0, 1.0); }

// The search kept its last trial point: no return to the best point.
void ExpectLastTrialKept(const Result& r) {
    ASSERT_FALSE(r.walks.empty());
    const auto& last = r.walks.back();
    EXPECT_EQ(r.x, last.x);
    EXPECT_EQ(r.F, last.f);
    EXPECT_EQ(r.count, 3 * int(r.walks.size())) << "each trial: LCM, TRNCM and the trial itself";
}

// The search went back to its best point, recomputed from X0 and tbest.
void ExpectBestPoint(const Result& r, double F0, double tbest) {
    // Going back costs two map operations but no further walk, so the error must come from the
    // trial remembered as best. After two trials the counter thus stands at 3 * 2 + 2 = 8.
    EXPECT_EQ(r.F, r.BestTrialError(F0));
    EXPECT_EQ(r.x, (Vec{Clip(tbest), 0, 0, 0}));
    EXPECT_EQ(r.count, 3 * int(r.walks.size()) + 2) << "the return adds LCM and TRNCM";
}

TEST_F(LineSearchTest, FirstGrowthBracketsAndParabolaFindsTheVertex) {
    // The errors are 1.0225 at 0, 1.0025 at 0.1 and 1.0225 at 0.3: the first step improves, so the
    // search triples it, and the rise at 0.3 closes the bracket. The error is itself a parabola,
    // so the first fit hits 0.15 up to rounding.
    Result r = Run([](double x) { return (x - 0.15) * (x - 0.15) + 1; }, 0.1);
    auto s = r.Steps();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0], 0.1);
    EXPECT_NEAR(s[1], 0.3, 1e-15);
    EXPECT_NEAR(s[2], 0.15, 1e-12) << "vertex of the parabola through 0, t0, 3 t0";
    EXPECT_EQ(r.walks[1].label, "Increase Step ");
    EXPECT_EQ(r.walks[1].labelAttr, 3);
    for (size_t i = 2; i < r.walks.size(); ++i) EXPECT_EQ(r.walks[i].label, "  Parabola   ");
    EXPECT_LE(r.walks.size(), 3u + 4u);
    EXPECT_NEAR(r.t, 0.15, 1e-12);
    EXPECT_EQ(r.state, State::None);
    ExpectLastTrialKept(r);
    EXPECT_EQ(r.label, "  Parabola   ");
}

TEST_F(LineSearchTest, FirstShrinkBracketsThroughZeroAThirdAndT0) {
    // The error rises from 1.01 at 0 to 1.04 at 0.3, so the step is divided by three; 1.0 at 0.1
    // lies below both ends and makes the bracket.
    Result r = Run([](double x) { return (x - 0.1) * (x - 0.1) + 1; }, 0.3);
    auto s = r.Steps();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0], 0.3);
    EXPECT_NEAR(s[1], 0.1, 1e-15);
    EXPECT_NEAR(s[2], 0.1, 1e-12) << "vertex of the parabola through 0, t0/3, t0";
    EXPECT_EQ(r.walks[1].label, "Decrease Step ");
    EXPECT_EQ(r.walks[2].label, "  Parabola   ");
    EXPECT_NEAR(r.t, 0.1, 1e-12);
    ExpectLastTrialKept(r);
}

TEST_F(LineSearchTest, EqualErrorsAtTwoGrowthStepsKeepGrowing) {
    // Flat at 1 between 0.05 and 0.5, rising behind it.
    auto f = [](double x) { return x < 0.05 ? 2 - 20 * x : (x <= 0.5 ? 1.0 : 1 + (x - 0.5)); };
    // The errors are 2 at 0, 1 at 0.1 and 0.3, and 1.4 at 0.9, the first real rise. The last three
    // steps form the bracket, and as 0.1 and 0.3 have equal errors the vertex lies halfway, at
    // 0.2.
    Result r = Run(f, 0.1);
    auto s = r.Steps();
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s[0], 0.1);
    EXPECT_NEAR(s[1], 0.3, 1e-15);
    EXPECT_NEAR(s[2], 0.9, 1e-15) << "the equal error at 0.3 is no bracket";
    EXPECT_EQ(r.walks[2].label, "Increase Step ");
    EXPECT_EQ(r.walks[3].label, "  Parabola   ");
    EXPECT_NEAR(s[3], 0.2, 1e-12) << "vertex through 0.1, 0.3, 0.9";
}

TEST_F(LineSearchTest, AnErrorOfExactlyZeroEndsAtThatPoint) {
    // The error is 0.5 at 0.1 and reaches 0 at 0.3, where the search stops without waiting for a
    // rise or fitting a parabola.
    Result r = Run([](double x) { return std::max(0.0, 1 - 5 * x); }, 0.1);
    ASSERT_EQ(r.walks.size(), 2u);
    EXPECT_EQ(r.F, 0.0);
    EXPECT_NEAR(r.t, 0.3, 1e-15);
    EXPECT_EQ(r.x[0], r.walks[1].x[0]);
    EXPECT_EQ(r.state, State::None);
    ExpectLastTrialKept(r);
}

TEST_F(LineSearchTest, ZeroStepEndsAtOnceWithATinyFirstStep) {
    // The error rises at once, which calls for a shorter step, but 1e-13 is already below the
    // bound of 1e-12. The search gives up with the weights at X0, although it reports t0 as its
    // step.
    Result r = Run([](double x) { return 1 + x; }, 1e-13);
    ASSERT_EQ(r.walks.size(), 1u);
    EXPECT_EQ(r.label, "  Zero Step  ");
    EXPECT_EQ(r.labelAttr, 14);
    EXPECT_EQ(r.state, State::GaveUp);
    EXPECT_EQ(r.t, 1e-13) << "reports t0";
    EXPECT_EQ(r.F, 1.0) << "reports F0";
    ExpectBestPoint(r, 1.0, 0.0);
}

TEST_F(LineSearchTest, ZeroStepAfterShrinkingBelowTheBound) {
    Result r = Run([](double x) { return 1 + x; }, 0.01);
    auto s = r.Steps();
    // After 20 shrinks the step is 0.01 / 3^20, about 2.9e-12 and still allowed; the 21st brings
    // it to about 9.6e-13, which ends the search.
    ASSERT_EQ(s.size(), 22u) << "t0 and 21 shrinks until the middle step is below 1e-12";
    for (size_t k = 1; k < s.size(); ++k) EXPECT_NEAR(s[k], s[k - 1] / 3, s[k] * 1e-12);
    EXPECT_LT(s.back() * 3, 1e-12 * 3);
    EXPECT_EQ(r.walks[1].label, "Decrease Step ");
    EXPECT_EQ(r.label, "  Zero Step  ");
    EXPECT_EQ(r.state, State::GaveUp);
    EXPECT_EQ(r.t, 0.01);
    ExpectBestPoint(r, 1.0, 0.0);
}

TEST_F(LineSearchTest, InfinitStepWhenTheWeightsAreClipped) {
    // Falls until the first weight reaches the bound 1, flat behind it.
    Result r = Run([](double x) { return 2 - x; }, 0.01);
    auto s = r.Steps();
    // Growth goes on because the equal errors behind the bound are no rise. With 22 growths the
    // middle step of the last three is 0.01 * 3^21, about 1.05e8, the first above 1e8.
    ASSERT_EQ(s.size(), 23u) << "t0 and 22 growths until the middle step exceeds 1e8";
    EXPECT_EQ(r.label, "InfinitStep  ");
    EXPECT_EQ(r.labelAttr, 14);
    EXPECT_EQ(r.state, State::GaveUp);
    EXPECT_GT(r.t, 3e8) << "the last trial step";
    EXPECT_NEAR(r.t, 0.01 * std::pow(3.0, 22), 1e-3);
    EXPECT_EQ(r.F, 1.0);
    // The best step is the first one that reached the bound (2.43); the
    // point recomputed from it is clipped.
    ExpectBestPoint(r, 2.0, 1.0);
}

TEST_F(LineSearchTest, AFlatParabolaEndsTheSearchAndReportsD) {
    auto f = [](double x) { return 1 + 1e-12 * (x - 0.15) * (x - 0.15); };
    // The errors at 0 and 0.3 exceed the one at 0.1 by about 2e-14, enough in double precision for
    // a bracket but too little curvature for a fit. The returned t is then no step, while the
    // weights go back to the best trial at 0.1.
    Result r = Run(f, 0.1);
    ASSERT_EQ(r.walks.size(), 2u) << "no vertex is tried";
    EXPECT_LE(r.t, 0.0);
    EXPECT_LT(std::fabs(r.t), 1e-10);
    EXPECT_EQ(r.state, State::None);
    EXPECT_EQ(r.label, "  Parabola   ");
    ExpectBestPoint(r, f(0), 0.1);
}

TEST_F(LineSearchTest, TheParabolaStageStopsAfterFourFits) {
    // With Eps 0 the convergence test never passes.
    auto f = [](double x) { return std::fabs(x - 0.17) + 1; };
    // The first vertex lies near 0.165; the kink at 0.17 is no parabola, and with Eps 0 the limit
    // of four fits ends the search, after 2 + 4 trials.
    Result r = Run(f, 0.1, 0.0);
    ASSERT_EQ(r.walks.size(), 2u + 4u);
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(r.walks[i].label, "  Parabola   ");
    EXPECT_EQ(r.t, r.walks.back().x[0]) << "the last vertex";
}

TEST_F(LineSearchTest, AnEarlierTrialBetterThanTheLastVertexIsRestored) {
    // A quartic: the second vertex converges but lies worse than the first.
    auto f = [](double x) { return 100 * std::pow(x - 0.17, 4) + 1; };
    Result r = Run(f, 0.1);
    ASSERT_EQ(r.walks.size(), 4u);
    ASSERT_GT(r.walks.back().f, r.BestTrialError(f(0)));
    double tbest = 0, Fbest = f(0);
    for (const auto& w : r.walks)
        if (w.f < Fbest) Fbest = w.f, tbest = w.x[0];
    EXPECT_EQ(r.t, r.walks.back().x[0]) << "still the last vertex";
    ExpectBestPoint(r, f(0), tbest);
}

struct InterruptCase {
    const char* name;
    size_t at;            // the walk during which the further key comes
    double tInterrupted;  // its step
    double tbest;
};

class LineSearchInterrupt : public LineSearchTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(LineSearchInterrupt, AFurtherKeyEndsAtTheBestPoint) {
    const InterruptCase& c = GetParam();
    walkstub::OnWalk = [&](size_t i, walkstub::Walk& w, probl::Interrupt& interrupt) {
        if (i == c.at) {
            walkstub::FurtherKey(interrupt, pc::keys::F(2));
            // Halving gives about 0.501 or 0.511, below the error of each complete point, so a
            // search that took the partial sum for a real error would choose the interrupted step
            // as its best.
            w.f /= 2;  // the broken-off walk's partial sum
        }
    };
    auto f = [](double x) { return (x - 0.15) * (x - 0.15) + 1; };
    Result r = Run(f, 0.1);
    ASSERT_EQ(r.walks.size(), c.at + 1);
    EXPECT_EQ(r.state, State::SecondKey);
    // t names the step that was broken off, while the weights stand at the best complete point
    // before it.
    EXPECT_NEAR(r.t, c.tInterrupted, 1e-15);
    EXPECT_EQ(r.x, (Vec{c.tbest, 0, 0, 0}));
    EXPECT_EQ(r.F, f(c.tbest)) << "Fbest, not the partial sum";
    EXPECT_EQ(r.count, 3 * int(c.at + 1) + 2);
}

INSTANTIATE_TEST_SUITE_P(Trials, LineSearchInterrupt,
                         ::testing::Values(InterruptCase{"FirstTrial", 0, 0.1, 0.0},
                                           InterruptCase{"GrowthTrial", 1, 0.3, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineSearchTest, TryStepMovesAlongGClipsAndCountsOne) {
    // With step 1 the sums are -1, 0, 1 and 2; the last is clipped to 1. The error's factors 1,
    // 10, 100 and 1000 keep the weights apart in the sum, so 1099 shows that the walk saw the
    // clipped weights in order.
    for (int k = 0; k < 4; ++k) X0[k] = 0.5, training.G[k] = k - 1.5;  // -1.5 .. 1.5
    walkstub::Error = [](const Vec& x, Vec&) { return x[0] + 10 * x[1] + 100 * x[2] + 1000 * x[3]; };
    net.Count = 0;
    net::RealType F = bfgs::TryStep(training, X0, 1.0);
    EXPECT_EQ(walkstub::Values(net, net.X), (Vec{-1, 0, 1, 1}));
    EXPECT_EQ(F.value(), -1 + 0 + 100 + 1000);
    EXPECT_EQ(net.Count, 3);
    EXPECT_EQ(walkstub::Values(net, X0), (Vec{0.5, 0.5, 0.5, 0.5})) << "X0 unchanged";
    ASSERT_EQ(walkstub::Walks.size(), 1u);
    EXPECT_FALSE(walkstub::Walks[0].gradient) << "a walk without gradient";
}

}  // namespace
