// The walk on the blocked kernels, on one thread and on several, against
// the plain walk of one presentation at a time: the same sum, the same
// gradient bytes, the same Count, signal vectors, statistics, screen, fault
// flag and keyboard use, also when a second key breaks the walk off; over a
// table of nets, books and keys, with values near the 6-byte real's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "book/vesk.h"
#include "net/net.h"
#include "pc/adapter.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "problem/ptn.h"
#include "problem/walk.h"
#include "problem/walk_batch.h"
#include "screen/tograph.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/key_feeder.h"

namespace {

using namespace probltest;
using net::RealType;
namespace keys = pc::keys;

template <class T>
std::vector<uint8_t> Bytes(const T* p, size_t n) {
    std::vector<uint8_t> b(n * sizeof(T));
    std::memcpy(b.data(), p, b.size());
    return b;
}

// Everything a walk leaves behind.
struct Outcome {
    std::vector<uint8_t> sum, g, al, err, sv, example, hh, examples, stats, pixels, cells;
    int32_t count = 0;
    bool fault = false, keyPressed = false, changeFlag = false;
    uint16_t lastKey = 0;
    int tests = 0;
    size_t pending = 0;
    std::vector<std::vector<std::string>> screens;
};

// A key schedule: (key, tests of the keyboard before it shows).
using Schedule = std::vector<std::pair<uint16_t, int>>;

// How the weights of a net or the entries of a book are drawn: uniformly
// from [-scale, scale], or (exponents) with a random sign and a magnitude
// 2^e * [1, 2) for a whole e in [lo, hi].
struct Values {
    double scale = 1.0;
    bool exponents = false;
    int lo = 0, hi = 0;
    bool cancel = false;  // weights only: neighbours nearly cancel
    double Draw(std::mt19937& rng) const {
        std::uniform_real_distribution<double> u(-1, 1);
        if (!exponents) return scale * u(rng);
        const int e = lo + int(rng() % unsigned(hi - lo + 1));
        const double m = 1 + std::fabs(u(rng));
        return (u(rng) < 0 ? -1 : 1) * std::ldexp(std::min(m, 1.9), e);
    }
};
constexpr Values Exponents(int lo, int hi, bool cancel = false) { return {1.0, true, lo, hi, cancel}; }

class ParallelWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::heap::SetBudget(pc::heap::Unlimited);
        StartScreen(true);
        ResetUnits();
        probl::Init();
    }
    void TearDown() override { ResetUnits(); }

    // A net of n neurons with weights drawn from [-scale, scale].
    void Net(int n, int time, double c, double scale) { Net(n, time, c, Values{scale}); }
    void Net(int n, int time, double c, const Values& values) {
        std::mt19937 rng(7);
        std::vector<double> w(size_t(n * n));
        for (size_t k = 0; k < w.size(); ++k) {
            w[k] = values.Draw(rng);
            // Neighbours of opposite sign and the same size or almost (in
            // the last bits a map keeps): their products cancel, or nearly.
            if (values.cancel && k % 2 == 1) w[k] = -w[k - 1] * (1 + std::ldexp(double(rng() % 8), -38));
        }
        LoadNet(n, time, c, w);
    }
    // A task of `entries` entries, the first `holes` of them hole-able, and a
    // book of `pages` pages with examples of mixed weights.
    void TaskAndBook(int entries, int holes, int pages, const Values& inputs = Values{1.0}) {
        SetPtn(dir, "A\nB\n\n* " + std::to_string(holes) + " h\nx " + std::to_string(entries - holes) + "\n");
        ASSERT_NE(probl::state.Ptn, nullptr);
        std::mt19937 rng(11);
        std::string text;
        for (int p = 0; p < pages; ++p) {
            const int red = 1 + p % 3, blue = 2 + p % 2;
            text += std::to_string(red) + " " + std::to_string(blue) + "\n";
            for (int k = 0, r = 0, b = 0; k < red + blue; ++k) {
                for (int i = 0; i < entries; ++i) {
                    char v[32];
                    std::snprintf(v, sizeof v, "%.17g ", inputs.Draw(rng));
                    text += v;
                }
                const bool isRed = r < red && (k % 2 == 0 || b >= blue);
                ++(isRed ? r : b);
                text += isRed ? "\nR\n" : "\nL\n";
            }
            text += "\n";
        }
        bookPath = dir.Write("b.pbl", text);
    }
    // The book read afresh, its weights set, the screen drawn, the counters
    // and flags as the training loop leaves them before a walk.
    void Prepare(bool pageMode) {
        GetBook(bookPath);
        ASSERT_NE(vesk::book.CurrPage, nullptr);
        int i = 0;
        for (vesk::TExample* e = vesk::book.FirstPage->FirstEx; e; e = e->Next, ++i) e->Weight = "1302"[i % 4];
        vesk::book.PageOn = pageMode;
        if (pageMode) vesk::NextPage();
        vesk::book.ExCount[0] = vesk::book.ExCount[1] = vesk::book.ErrCount = 0;
        vesk::book.HTotal[0] = vesk::book.HTotal[1] = 0;
        vesk::LawnDraw();
        vesk::EstDraw();
        for (int k = 0; k < net::state.Size; ++k) net::state.Example[k] = 0;
        net::state.Count = 1000;
        real6::ClearFault();
        probl::state.KeyPressed = probl::state.ChangeFlag = false;
        probl::state.LastKey = 0;
    }
    // One walk, plain (threads 0) or blocked on that many threads.
    Outcome Run(bool gradient, int threads, const Schedule& schedule) {
        TimedKeys k;
        for (const auto& [key, after] : schedule) k.Key(key, after);
        Outcome o;
        RealType s;
        if (threads == 0)
            s = gradient ? probl::detail::PlainTotalG(net::state.G) : probl::detail::PlainTotalH();
        else
            s = gradient ? probl::TotalGOn(net::state.G, threads) : probl::TotalHOn(threads);
        const size_t n = size_t(net::state.Size);
        o.sum = Bytes(&s, 1);
        o.g = Bytes(net::state.G, n * n);
        for (int t = 1; t <= net::state.Time; ++t) {
            auto b = Bytes(net::state.Al[t], n);
            o.al.insert(o.al.end(), b.begin(), b.end());
        }
        o.err = Bytes(net::state.ErrVector, n);
        o.sv = Bytes(net::state.SV, n);
        o.example = Bytes(net::state.Example, n);
        o.hh = Bytes(&probl::state.HH, 1);
        for (const vesk::TExample* e = vesk::book.FirstPage->FirstEx; e; e = e->Next) {
            auto b = Bytes(&e->H, 1);
            o.examples.insert(o.examples.end(), b.begin(), b.end());
            o.examples.push_back(uint8_t(e->Xp));
            o.examples.push_back(uint8_t(e->Yp));
        }
        o.stats = Bytes(vesk::book.HTotal, 2);
        for (int16_t v : {vesk::book.ExCount[0], vesk::book.ExCount[1], vesk::book.ErrCount})
            o.stats.push_back(uint8_t(v));
        o.stats.push_back(uint8_t(probl::state.NumberOfHoles));
        o.stats.push_back(uint8_t(vesk::book.CurrEx != nullptr));
        o.pixels.assign(pc::adapter().Pixels(), pc::adapter().Pixels() + pc::ScreenWidth * pc::ScreenHeight);
        const uint8_t* c = pc::adapter().ShownCells();
        o.cells.assign(c, c + 4000);
        o.count = net::state.Count;
        o.fault = real6::Faulted();
        o.keyPressed = probl::state.KeyPressed;
        o.changeFlag = probl::state.ChangeFlag;
        o.lastKey = probl::state.LastKey;
        o.tests = k.tests;
        o.pending = k.Pending();
        o.screens = k.screens;
        return o;
    }
    void Compare(bool gradient, bool pageMode, const Schedule& schedule) {
        Prepare(pageMode);
        const Outcome plain = Run(gradient, 0, schedule);
        for (int threads : {1, 2, 3, 4, 8}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + (gradient ? " TotalG" : " TotalH") +
                         (pageMode ? " page" : " book"));
            Prepare(pageMode);
            const Outcome par = Run(gradient, threads, schedule);
            EXPECT_EQ(par.sum, plain.sum);
            EXPECT_EQ(par.g, plain.g);
            EXPECT_EQ(par.count, plain.count);
            EXPECT_EQ(par.al, plain.al);
            EXPECT_EQ(par.err, plain.err);
            EXPECT_EQ(par.sv, plain.sv);
            EXPECT_EQ(par.example, plain.example);
            EXPECT_EQ(par.hh, plain.hh);
            EXPECT_EQ(par.examples, plain.examples);
            EXPECT_EQ(par.stats, plain.stats);
            EXPECT_TRUE(par.pixels == plain.pixels);
            EXPECT_TRUE(par.cells == plain.cells);
            EXPECT_EQ(par.fault, plain.fault);
            EXPECT_EQ(par.keyPressed, plain.keyPressed);
            EXPECT_EQ(par.changeFlag, plain.changeFlag);
            EXPECT_EQ(par.lastKey, plain.lastKey);
            EXPECT_EQ(par.tests, plain.tests);
            EXPECT_EQ(par.pending, plain.pending);
            EXPECT_TRUE(par.screens == plain.screens);
        }
        last = plain;
    }

    TempDir dir;
    std::string bookPath;
    Outcome last;
};

TEST_F(ParallelWalkTest, WholeBookWithHolesAndWeights) {
    Net(12, 4, 0.5, 0.6);
    TaskAndBook(6, 3, 3);
    vesk::book.MaxNumbOfHoles = 2;
    Compare(true, false, {});
    EXPECT_NE(last.g, std::vector<uint8_t>(last.g.size(), 0));
    EXPECT_FALSE(last.changeFlag);
    Compare(false, false, {});
}

TEST_F(ParallelWalkTest, PageModeWithKeys) {
    Net(16, 3, 0.75, 0.5);
    TaskAndBook(5, 4, 3);
    vesk::book.MaxNumbOfHoles = 3;
    // One key: the walk runs to its end and shows its totals.
    Compare(true, true, {{keys::F(5), 20}});
    EXPECT_TRUE(last.keyPressed);
    EXPECT_FALSE(last.changeFlag);
    Compare(false, true, {{keys::F(5), 20}});
}

TEST_F(ParallelWalkTest, SecondKeyBreaksTheWalkOff) {
    Net(12, 5, 0.5, 0.7);
    TaskAndBook(6, 3, 4);
    vesk::book.MaxNumbOfHoles = 3;
    for (int second : {0, 1, 7, 40}) {
        SCOPED_TRACE("second key after " + std::to_string(second));
        const Schedule keysPressed = {{keys::F(3), 5}, {keys::Tab, 0}, {keys::Esc, second}};
        Compare(true, false, keysPressed);
        // Keys waiting together are one press.
        EXPECT_EQ(last.changeFlag, second > 0);
        EXPECT_EQ(last.lastKey, keys::Esc);
        Compare(false, false, keysPressed);
        Compare(true, true, keysPressed);
    }
}

TEST_F(ParallelWalkTest, ArithmeticFaultIsKept) {
    // Weights near the top of the 6-byte range: the sums overflow.
    Net(8, 3, 0.5, 1e38);
    TaskAndBook(4, 2, 1);
    vesk::book.MaxNumbOfHoles = 1;
    Compare(true, false, {});
    EXPECT_TRUE(last.fault);
}

TEST_F(ParallelWalkTest, GradientFaultIsKept) {
    // Weights 0 and a tiny characteristic: the passes stay in range, with
    // error signals near 10^38 whose sum over the presentations does not.
    Net(6, 2, 5e-38, 0.0);
    TaskAndBook(4, 1, 6);
    vesk::book.MaxNumbOfHoles = 1;
    Compare(true, false, {});
    EXPECT_TRUE(last.fault);
    Prepare(false);
    EXPECT_FALSE(Run(false, 0, {}).fault) << "only the gradient leaves the range";
}

TEST_F(ParallelWalkTest, OneTimeStepHasNoBackwardPass) {
    Net(10, 1, 0.5, 0.5);
    TaskAndBook(4, 2, 2);
    vesk::book.MaxNumbOfHoles = 2;
    Compare(true, false, {});
    EXPECT_EQ(last.g, std::vector<uint8_t>(last.g.size(), 0));
}

// One case of the table: a net, a task and its book, the holes, and the
// keys pressed during the walk. Each runs with and without gradient, over
// the whole book and in page mode.
struct Case {
    const char* name;
    int n, time;
    double c;
    Values weights;
    int entries, holes, pages, maxHoles;
    Values inputs;
    Schedule keys;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ParallelWalkCase : public ParallelWalkTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ParallelWalkCase, SameAsThePlainWalk) {
    const Case& c = GetParam();
    Net(c.n, c.time, c.c, c.weights);
    TaskAndBook(c.entries, c.holes, c.pages, c.inputs);
    vesk::book.MaxNumbOfHoles = int16_t(c.maxHoles);
    for (bool pageMode : {false, true})
        for (bool gradient : {true, false}) Compare(gradient, pageMode, c.keys);
}

// Second keys after 1, 7, 40 and 300 tests of the keyboard: the first
// within the first presentation, the last in a later batch of every thread
// count.
Schedule BrokenOff(int polls) { return {{keys::F(3), 5}, {keys::Esc, polls}}; }

const Case Cases[] = {
    {"random", 13, 4, 0.5, Values{0.6}, 6, 3, 30, 2, Values{1.0}, {}},
    {"one_key", 12, 3, 0.75, Values{0.5}, 5, 4, 6, 3, Values{1.0}, {{keys::F(5), 20}}},
    {"broken_off_after_1", 12, 5, 0.5, Values{0.7}, 6, 3, 10, 2, Values{1.0}, BrokenOff(1)},
    {"broken_off_after_7", 12, 5, 0.5, Values{0.7}, 6, 3, 10, 2, Values{1.0}, BrokenOff(7)},
    {"broken_off_after_40", 12, 5, 0.5, Values{0.7}, 6, 3, 10, 2, Values{1.0}, BrokenOff(40)},
    {"broken_off_after_300", 12, 5, 0.5, Values{0.7}, 6, 3, 10, 2, Values{1.0}, BrokenOff(300)},
    {"two_neurons", 2, 3, 0.3, Values{0.9}, 2, 1, 8, 1, Values{1.0}, {}},
    {"full_size", 64, 10, 0.35, Values{0.3}, 62, 2, 3, 1, Values{2.0}, {}},
    {"one_time_step", 10, 1, 0.5, Values{0.5}, 4, 2, 6, 2, Values{1.0}, {}},
    {"two_time_steps", 9, 2, 0.5, Values{0.8}, 5, 2, 6, 2, Values{1.0}, {}},
    // Products below 2^-128, flushed to 0.
    {"tiny_products", 16, 4, 0.5, Exponents(-127, -100), 8, 2, 6, 1, Exponents(-40, -1), {}},
    // Neighbouring terms that cancel to 0 or to a few units of 2^-128 and
    // below; a tiny characteristic keeps the states near +-1.
    {"cancelling_sums", 16, 4, 1e-30, Exponents(-96, -70, true), 8, 2, 6, 1, Exponents(-2, 0), {}},
    // Products about 2^-76, where the range proof begins to hold.
    {"products_near_2^-76", 16, 4, 0.5, Exponents(-78, -74, true), 8, 2, 6, 1, Exponents(-2, 0), {}},
    // Sums beyond the range: the arithmetic faults.
    {"products_leave_the_range", 8, 3, 0.5, Values{1e38}, 4, 2, 3, 1, Values{1.0}, {}},
    {"weights_near_the_top", 12, 4, 0.5, Exponents(120, 126), 6, 2, 4, 1, Exponents(-10, 10), {}},
    // The gradient's sums beyond the range, the passes not.
    {"gradient_leaves_the_range", 6, 2, 5e-38, Values{0.0}, 4, 1, 6, 1, Values{1.0}, {}},
    {"every_magnitude", 20, 6, 0.25, Exponents(-127, 0), 10, 3, 6, 2, Exponents(-127, 3), {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParallelWalkCase, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(ParallelWalkTest, SmallNetsStayOnOneThread) {
    Net(4, 2, 0.5, 0.5);
    EXPECT_EQ(probl::WalkThreads(), 1);
    Net(32, 10, 0.5, 0.5);
    EXPECT_EQ(probl::WalkThreads(), std::min(pc::Threads(), 64));
}

// The bands of G cover its rows once, in order, on whole panels of the
// update's rows.
TEST(BandOf, TheBandsSplitTheRowsOfGOnWholePanels) {
    for (int n : {2, 3, 7, 19, 40, 64})
        for (int bands = 1; bands <= 4; ++bands) {
            SCOPED_TRACE("n " + std::to_string(n) + ", bands " + std::to_string(bands));
            const int panels = (n + net::block::PanelRows - 1) / net::block::PanelRows;
            if (bands > panels) continue;
            int row = 0;
            for (int k = 0; k < bands; ++k) {
                const net::block::Part p = probl::walk::BandOf(k, bands, n);
                EXPECT_EQ(p.r0, row);
                EXPECT_GT(p.r1, p.r0);
                if (p.r1 != n) {
                    EXPECT_EQ(p.r1 % net::block::PanelRows, 0);
                }
                row = p.r1;
            }
            EXPECT_EQ(row, n);
        }
}

}  // namespace
// A second key at the last presentation of a block (presentations 12 and
// 24 of 12 each here) while the threads have passed the next blocks in
// their own: the walk ends with the vectors of that presentation, which no
// thread may have passed over yet.
TEST_F(ParallelWalkTest, SecondKeyAtTheEndOfABlock) {
    Net(12, 5, 0.5, 0.7);
    TaskAndBook(6, 3, 20);
    vesk::book.MaxNumbOfHoles = 0;
    for (int second : {17, 18, 19, 29, 30, 31}) {
        SCOPED_TRACE("second key after " + std::to_string(second));
        for (bool gradient : {true, false}) Compare(gradient, false, BrokenOff(second));
    }
}
