// The training loop with a walk of the tests' own: a quadratic error of the
// four weights of a two-neuron net, or gradients made up to drive the loop
// down a particular path.
#include <gtest/gtest.h>

#include <cmath>

#include "pc/heap.h"
#include "pc/keys.h"
#include "tests/training/training_fixture.h"
#include "tests/training/walk_stub.h"
#include "training/bfgs.h"

namespace {

using trainingtest::TrainingTest;
using walkstub::Vec;
using walkstub::Walk;

// F = sum w_k (x_k - c_k)^2; the walk leaves -1/4 of its gradient.
double Quadratic(const Vec& x, Vec& g) {
    static const double w[4] = {1, 2, 3, 0.5}, c[4] = {0.3, -0.2, 0.1, 0.4};
    double f = 0;
    for (int k = 0; k < 4; ++k) {
        f += w[k] * (x[k] - c[k]) * (x[k] - c[k]);
        g[k] = -0.5 * w[k] * (x[k] - c[k]);
    }
    return f;
}

// The quadratic plus a quartic term: the parabola fits of the line search
// are then inexact and s.g stays away from 0, so every term of the update
// shows in the direction.
double Quartic(const Vec& x, Vec& g) {
    double f = Quadratic(x, g);
    static const double c[4] = {0.3, -0.2, 0.1, 0.4};
    for (int k = 0; k < 4; ++k) {
        const double e = x[k] - c[k];
        f += 5 * e * e * e * e;
        g[k] -= 5 * e * e * e;
    }
    return f;
}

double Dot(const Vec& a, const Vec& b) {
    double s = 0;
    for (size_t k = 0; k < a.size(); ++k) s += a[k] * b[k];
    return s;
}
Vec Sub(const Vec& a, const Vec& b) {
    Vec r(a.size());
    for (size_t k = 0; k < a.size(); ++k) r[k] = a[k] - b[k];
    return r;
}

// H g with H = (I - rho s y^T)(I - rho y s^T) + rho s s^T, as a matrix.
Vec BfgsDirection(const Vec& s, const Vec& y, const Vec& g) {
    const size_t n = s.size();
    const double rho = 1 / Dot(y, s);
    std::vector<Vec> A(n, Vec(n)), B(n, Vec(n)), H(n, Vec(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            A[i][j] = (i == j) - rho * s[i] * y[j];
            B[i][j] = (i == j) - rho * y[i] * s[j];
        }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            double h = rho * s[i] * s[j];
            for (size_t k = 0; k < n; ++k) h += A[i][k] * B[k][j];
            H[i][j] = h;
        }
    Vec d(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) d[i] += H[i][j] * g[j];
    return d;
}

// Ends the training as Esc does when the walk with gradient number `n`
// (from 1) runs.
void EscAtGradientWalk(int n) {
    walkstub::OnWalk = [n, seen = 0](size_t, Walk& w, probl::Interrupt& interrupt) mutable {
        if (w.gradient && ++seen == n) interrupt.Key(pc::keys::Esc);
    };
}

// The walks without gradient that follow the walk with gradient number j
// (from 1), up to the next walk with gradient.
std::vector<Walk> SearchAfter(int j) {
    std::vector<Walk> r;
    int seen = 0;
    for (const Walk& w : walkstub::Walks) {
        if (w.gradient) {
            if (++seen > j) break;
        } else if (seen == j) {
            r.push_back(w);
        }
    }
    return r;
}

class TeachTest : public TrainingTest {
protected:
    void SetUp() override {
        TrainingTest::SetUp();
        LoadNet(2, 0.125);
    }
};

TEST_F(TeachTest, BfgsDirectionsFollowTheUpdateFromTheLastStepAndGradientChange) {
    walkstub::Error = Quartic;
    EscAtGradientWalk(5);
    EXPECT_FALSE(bfgs::Teach(training));

    const auto grads = walkstub::GradientWalks();
    ASSERT_EQ(grads.size(), 5u);
    EXPECT_EQ(grads[0].label, " Gradient 1  ");
    for (int j = 2; j <= 4; ++j) EXPECT_EQ(grads[size_t(j - 1)].label, " Gradient    ");

    // The first search runs along g itself.
    auto first = SearchAfter(1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].g, grads[0].g);

    for (int j = 2; j <= 4; ++j) {
        const Walk& now = grads[size_t(j - 1)];
        const Walk& before = grads[size_t(j - 2)];
        auto search = SearchAfter(j);
        ASSERT_FALSE(search.empty()) << "search " << j;
        EXPECT_EQ(search[0].label, " BFGS        ");
        const Vec step = Sub(now.x, before.x);
        EXPECT_GT(std::fabs(Dot(step, now.g)), 1e-4 * std::sqrt(Dot(step, step) * Dot(now.g, now.g)))
            << "s.g far enough from 0 for the test to see its term";
        const Vec d = BfgsDirection(step, Sub(before.g, now.g), now.g);
        const double scale = std::sqrt(Dot(d, d));
        for (size_t k = 0; k < d.size(); ++k)
            EXPECT_NEAR(search[0].g[k], d[k], 1e-12 * scale) << "search " << j << " entry " << k;
    }
    EXPECT_LT(grads[4].f, grads[1].f);
    EXPECT_EQ(walkstub::ChangeTaskCalls, 1);
    EXPECT_EQ(walkstub::Shown.label, "F i n i s h !");
    EXPECT_EQ(walkstub::Shown.labelAttr, 3);
    EXPECT_FALSE(training.ReachedZero) << "ended by Esc";
    EXPECT_EQ(training.G, nullptr) << "the maps are freed";
}

TEST_F(TeachTest, AnErrorOfZeroAtTheFirstGradientFinishesWithoutASearch) {
    walkstub::Error = [](const Vec&, Vec& g) {
        g.assign(g.size(), 0.25);
        return 0.0;
    };
    EXPECT_FALSE(bfgs::Teach(training));
    ASSERT_EQ(walkstub::Walks.size(), 1u);
    EXPECT_TRUE(walkstub::Walks[0].gradient);
    EXPECT_EQ(walkstub::ChangeTaskCalls, 0);
    EXPECT_EQ(walkstub::Shown.label, "F i n i s h !");
    EXPECT_TRUE(training.ReachedZero) << "the program saves the map then";
}

TEST_F(TeachTest, AnErrorOfZeroAtATrialFinishesTheTraining) {
    // The quadratic's minimum is on the first search's way: a walk there
    // yields exactly 0.
    walkstub::Error = Quadratic;
    walkstub::OnWalk = [](size_t index, Walk& w, probl::Interrupt&) {
        if (index == 2) w.f = 0;
    };
    bfgs::Teach(training);
    ASSERT_EQ(walkstub::Walks.size(), 3u) << "no further walk after the error of 0";
    EXPECT_FALSE(walkstub::Walks[2].gradient);
    EXPECT_EQ(walkstub::Shown.label, "F i n i s h !");
    EXPECT_TRUE(training.ReachedZero);
}

struct RestartCase {
    const char* name;
    Vec secondGradient;  // what the walk with gradient number 2 leaves
};

class TeachRestart : public TeachTest, public ::testing::WithParamInterface<RestartCase> {};

// The first search runs along (0.1, 0, 0, 0) to the first weight at 0.15;
// the second gradient is made up so that the update cannot be formed.
TEST_P(TeachRestart, BackToAGradientStepWhenTheUpdateCannotBeFormed) {
    walkstub::Error = [](const Vec& x, Vec& g) {
        g = Vec{0.1, 0, 0, 0};
        return (x[0] - 0.15) * (x[0] - 0.15) + 1;
    };
    const Vec second = GetParam().secondGradient;
    walkstub::OnWalk = [second, seen = 0](size_t, Walk& w, probl::Interrupt& interrupt) mutable {
        if (!w.gradient) return;
        ++seen;
        if (seen == 2 && !second.empty()) w.g = second;
        if (seen == 4) interrupt.Key(pc::keys::Esc);
    };
    bfgs::Teach(training);
    const auto grads = walkstub::GradientWalks();
    ASSERT_EQ(grads.size(), 4u);
    EXPECT_EQ(grads[1].label, " Gradient    ");
    EXPECT_EQ(grads[1].x[0], SearchAfter(1).back().x[0]) << "the second gradient at the searched point";
    EXPECT_TRUE(SearchAfter(2).empty()) << "no quasi-Newton search";
    EXPECT_EQ(grads[2].label, " Gradient 1  ") << "a fresh gradient step";
    EXPECT_EQ(grads[2].x, grads[1].x);
    EXPECT_FALSE(SearchAfter(3).empty()) << "training goes on";
    EXPECT_EQ(walkstub::Shown.label, "F i n i s h !");
}

INSTANTIATE_TEST_SUITE_P(Updates, TeachRestart,
                         ::testing::Values(RestartCase{"GradientUnchangedSoYDotSIsZero", {}},
                                           RestartCase{"YDotYBeyondTheRange", {0, 1e25, 0, 0}},
                                           RestartCase{"RhoTimesYDotYBeyondTheRange", {0, 3e18, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeachTest, StepCarriesOverBetweenSearchesAndIsNotSaved) {
    const std::string path = dir_ / "net.map";
    const auto before = trainingtest::ReadBytes(path);
    walkstub::Error = Quadratic;
    std::vector<double> stepAtGradient;
    walkstub::OnWalk = [&](size_t, Walk& w, probl::Interrupt& interrupt) {
        if (!w.gradient) return;
        stepAtGradient.push_back(net.Step.value());
        if (stepAtGradient.size() == 4) interrupt.Key(pc::keys::Esc);
    };
    walkstub::OnChangeTask = [this](probl::Interrupt&) { EXPECT_FALSE(net::SAVENET(net, net.fNet)); };
    bfgs::Teach(training);

    ASSERT_EQ(stepAtGradient.size(), 4u);
    EXPECT_EQ(stepAtGradient[0], 0.125) << "the first step comes from the map";
    const auto grads = walkstub::GradientWalks();
    for (int j = 1; j <= 3; ++j) {
        // Each search starts with the step in force when its gradient was taken.
        const Walk& g = grads[size_t(j - 1)];
        const Walk trial = SearchAfter(j).at(0);
        size_t k = 0;
        for (size_t i = 1; i < 4; ++i)
            if (std::fabs(trial.g[i]) > std::fabs(trial.g[k])) k = i;
        const double t0 = (trial.x[k] - g.x[k]) / trial.g[k];
        EXPECT_NEAR(t0, stepAtGradient[size_t(j - 1)], 1e-9 * stepAtGradient[size_t(j - 1)]) << "search " << j;
        // After the search, Step is the step it reported (its last trial here).
        EXPECT_NE(stepAtGradient[size_t(j)], stepAtGradient[size_t(j - 1)]) << "search " << j;
    }
    const auto after = trainingtest::ReadBytes(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 24, after.begin())) << "header as read";
    EXPECT_NE(after, before) << "the weights were saved";
}

TEST_F(TeachTest, ANonPositiveReportedStepLeavesStepAlone) {
    // A parabola too flat to fit: the search reports D <= 0.
    walkstub::Error = [](const Vec& x, Vec& g) {
        g = Vec{1, 0, 0, 0};
        return 1 + 1e-12 * (x[0] - 0.15) * (x[0] - 0.15);
    };
    std::vector<double> steps;
    walkstub::OnWalk = [&](size_t, Walk& w, probl::Interrupt& interrupt) {
        if (!w.gradient) return;
        steps.push_back(net.Step.value());
        if (steps.size() == 2) interrupt.Key(pc::keys::Esc);
    };
    bfgs::Teach(training);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(SearchAfter(1).size(), 2u);
    EXPECT_EQ(steps[1], 0.125);
}

struct KeyCase {
    const char* name;
    int atGradientWalk;  // the walk with gradient (from 1) during which the key comes
    bool second;         // a further key (it breaks the walk off) rather than a first one
    bool searchAfterIt;  // the search after that walk still runs
};

class TeachKeys : public TeachTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TeachKeys, KeysSendTheLoopToRestartThroughTheDispatcher) {
    const KeyCase c = GetParam();
    walkstub::Error = Quadratic;
    int served = 0, seen = 0;
    walkstub::OnWalk = [&](size_t, Walk& w, probl::Interrupt& interrupt) {
        if (!w.gradient) return;
        ++seen;
        if (seen == c.atGradientWalk) {
            if (c.second) walkstub::FurtherKey(interrupt, pc::keys::F(2));
            else interrupt.Key(pc::keys::F(2));
        }
        if (seen == c.atGradientWalk + 1) interrupt.Key(pc::keys::Esc);
    };
    walkstub::OnChangeTask = [&](probl::Interrupt& interrupt) {
        ++served;
        if (!interrupt.Quits()) interrupt.SetKey(0);
    };
    bfgs::Teach(training);
    const auto grads = walkstub::GradientWalks();
    ASSERT_EQ(grads.size(), size_t(c.atGradientWalk + 1));
    EXPECT_EQ(served, 2) << "the key, then Esc";
    EXPECT_EQ(!SearchAfter(c.atGradientWalk).empty(), c.searchAfterIt);
    EXPECT_EQ(grads.back().label, " Gradient 1  ") << "served, then a fresh gradient step";
    if (c.searchAfterIt) {
        // The loop waited for the search to end: its gradient is taken at
        // the point the search settled on.
        EXPECT_EQ(grads.back().x, walkstub::Values(net, net.X));
    } else {
        EXPECT_EQ(grads.back().x, grads[size_t(c.atGradientWalk - 1)].x);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, TeachKeys,
                         ::testing::Values(KeyCase{"KeyDuringFirstGradient", 1, false, false},
                                           KeyCase{"FurtherKeyDuringFirstGradient", 1, true, false},
                                           KeyCase{"KeyDuringLaterGradientWaitsForTheSearch", 2, false, true},
                                           KeyCase{"FurtherKeyDuringLaterGradient", 2, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeachTest, ShortOfMemoryForTheMapsReturnsWithoutTraining) {
    LoadNet(64, 0.125);
    const size_t map = size_t(net.Size) * size_t(net.Size) * sizeof(net::RealType);
    pc::heap::SetBudget(pc::heap::Used() + 2 * map + 4000);  // room for two maps, not three
    walkstub::Error = Quadratic;
    training.ReachedZero = true;  // from an earlier training
    const net::Error e = bfgs::Teach(training);
    EXPECT_EQ(e.Message, "   Out of memory!   ") << "returned for the program to show";
    EXPECT_FALSE(training.ReachedZero);
    EXPECT_TRUE(walkstub::Walks.empty());
    EXPECT_EQ(walkstub::Shown.label, "") << "no stage shown";
    EXPECT_EQ(training.G, nullptr);
    EXPECT_EQ(training.GOld, nullptr);
    EXPECT_EQ(training.XOld, nullptr);
}

TEST_F(TeachTest, SetUpClearsTheInterruptAndDrainsWaitingKeys) {
    walkstub::FurtherKey(training.interrupt, pc::keys::Esc);
    keys.keys = {pc::keys::Esc, pc::keys::Enter};
    walkstub::Error = [](const Vec&, Vec& g) {
        g.assign(g.size(), 0);
        return 0.0;
    };
    bfgs::Teach(training);
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_EQ(walkstub::ChangeTaskCalls, 0) << "nothing left over from before is served";
    EXPECT_EQ(walkstub::Walks.size(), 1u);
    EXPECT_TRUE(training.ReachedZero);
}

// Without a key dispatcher (a training through the library alone) a key
// ends the training as Esc does, after the walk and the search it came in.
TEST_F(TeachTest, WithoutCommandsAKeyEndsTheTrainingAsEsc) {
    training.commands = nullptr;
    walkstub::Error = Quadratic;
    walkstub::OnWalk = [](size_t, Walk& w, probl::Interrupt& interrupt) {
        if (w.gradient && walkstub::GradientWalks().size() == 1) interrupt.Key(pc::keys::F(2));
    };
    EXPECT_FALSE(bfgs::Teach(training));
    const auto grads = walkstub::GradientWalks();
    ASSERT_EQ(grads.size(), 2u) << "the walk the key came in and the next one";
    EXPECT_FALSE(SearchAfter(2).empty()) << "the search after the key's walk ran";
    EXPECT_TRUE(training.interrupt.Quits());
    EXPECT_EQ(walkstub::Shown.label, "F i n i s h !");
    EXPECT_FALSE(training.ReachedZero);
}

}  // namespace
