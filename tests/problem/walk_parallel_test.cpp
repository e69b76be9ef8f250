// The library's walk on the blocked kernels, on one thread and on several,
// against the tests' reference walk of one presentation at a time
// (tests/problem/reference_walk.h): the same sum, the same gradient bytes,
// the same Count, signal vectors, state of the walk, statistics, screen,
// fault flag, interrupt and keyboard use, also when a second key breaks the
// walk off or the machine asks to close; over a table of nets, books and
// keys, with values near the 6-byte real's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "book/lawn.h"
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
#include "tests/problem/reference_walk.h"
#include "tests/support/key_feeder.h"

namespace {

using namespace probltest;
using net::RealType;
using State = probl::Interrupt::State;
namespace keys = pc::keys;

template <class T>
std::vector<uint8_t> Bytes(const T* p, size_t n) {
    std::vector<uint8_t> b(n * sizeof(T));
    std::memcpy(b.data(), p, b.size());
    return b;
}

// Everything a walk leaves behind.
struct Outcome {
    std::vector<uint8_t> sum, g, al, err, sv, example, hh, weight, examples, stats, pixels, cells;
    int32_t count = 0;
    bool fault = false;
    probl::Interrupt::State state = probl::Interrupt::State::None;
    uint16_t key = 0;
    int tests = 0, closeTakes = 0;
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
    void SetUp() override { u.StartTrainingScreen(); }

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
        u.LoadNet(n, time, c, w);
    }
    // A task of `entries` entries, the first `holes` of them hole-able, and a
    // book of `pages` pages with examples of mixed weights.
    void TaskAndBook(int entries, int holes, int pages, const Values& inputs = Values{1.0}) {
        u.SetPtn(dir, "A\nB\n\n* " + std::to_string(holes) + " h\nx " + std::to_string(entries - holes) + "\n");
        ASSERT_NE(u.ptn, nullptr);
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
    // and the interrupt as the training loop leaves them before a walk.
    void Prepare(bool pageMode) {
        u.GetBook(bookPath);
        ASSERT_NE(u.book.CurrPage, nullptr);
        int i = 0;
        for (vesk::TExample* e = u.book.FirstPage->FirstEx; e; e = e->Next, ++i) e->Weight = "1302"[i % 4];
        u.book.PageOn = pageMode;
        if (pageMode) vesk::NextPage(u.book);
        const vesk::Tally none;
        vesk::LawnDraw(u.book);
        vesk::EstDraw(u.book, none);
        for (int k = 0; k < u.net.Size; ++k) u.net.Example[k] = 0;
        u.net.Count = 1000;
        real6::ClearFault();
        u.interrupt.Clear();
    }
    // One walk: the reference (threads 0) or the library's on that many
    // threads, its keyboard a script of keys and a close after closeAfter
    // tests of the keyboard (-1: none).
    Outcome Run(bool gradient, int threads, const Schedule& schedule, int closeAfter) {
        ScriptKeys k;
        for (const auto& [key, after] : schedule) k.Key(key, after);
        k.CloseAfter(closeAfter);
        u.walk.keys = &k;
        Outcome o;
        if (threads == 0) {
            refwalk::Walk ref(u.net, u.book, u.ptn);
            ref.keys = &k;
            ref.interrupt = &u.interrupt;
            const RealType s = gradient ? ref.TotalG(u.G) : ref.TotalH();
            Capture(o, ref, s);
        } else {
            const RealType s = gradient ? u.walk.TotalGOn(u.G, threads) : u.walk.TotalHOn(threads);
            Capture(o, u.walk, s);
        }
        u.walk.keys = &u.keys;
        o.tests = k.tests;
        o.closeTakes = k.closeTakes;
        o.pending = k.Pending();
        o.screens = k.screens;
        return o;
    }
    // What the walk w, which gave s, leaves in its own state, the net, the
    // book, the screen, the fault flag and the interrupt.
    template <class W>
    void Capture(Outcome& o, const W& w, RealType s) const {
        const size_t n = size_t(u.net.Size);
        o.sum = Bytes(&s, 1);
        o.g = Bytes(u.G, n * n);
        for (int t = 1; t <= u.net.Time; ++t) {
            auto b = Bytes(u.net.Al[t], n);
            o.al.insert(o.al.end(), b.begin(), b.end());
        }
        o.err = Bytes(u.net.ErrVector, n);
        o.sv = Bytes(u.net.SV, n);
        o.example = Bytes(u.net.Example, n);
        o.hh = Bytes(&w.HH, 1);
        o.weight = Bytes(&w.CurrExWeight, 1);
        int cursor = -1, at = 0;
        for (const vesk::TExample* e = u.book.FirstPage->FirstEx; e; e = e->Next, ++at) {
            auto b = Bytes(&e->H, 1);
            o.examples.insert(o.examples.end(), b.begin(), b.end());
            o.examples.push_back(uint8_t(e->Xp));
            o.examples.push_back(uint8_t(e->Yp));
            if (e == w.CurrEx) cursor = at;
        }
        const vesk::Tally& t = w.tally;
        o.stats = Bytes(t.HTotal, 2);
        for (int16_t v : {t.ExCount[0], t.ExCount[1], t.ErrCount}) o.stats.push_back(uint8_t(v));
        o.stats.push_back(uint8_t(w.NumberOfHoles));
        // The cursor: the example after the last presented, or the end.
        o.stats.push_back(uint8_t(w.CurrEx != nullptr));
        o.stats.push_back(uint8_t(cursor + 1));
        o.pixels.assign(pc::adapter().Pixels(), pc::adapter().Pixels() + pc::ScreenWidth * pc::ScreenHeight);
        const uint8_t* c = pc::adapter().ShownCells();
        o.cells.assign(c, c + 4000);
        o.count = u.net.Count;
        o.fault = real6::Faulted();
        o.state = u.interrupt.state();
        o.key = u.interrupt.Key();
    }
    void Compare(bool gradient, bool pageMode, const Schedule& schedule, int closeAfter = -1) {
        Prepare(pageMode);
        const Outcome plain = Run(gradient, 0, schedule, closeAfter);
        for (int threads : {1, 2, 3, 4, 8}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + (gradient ? " TotalG" : " TotalH") +
                         (pageMode ? " page" : " book"));
            Prepare(pageMode);
            const Outcome par = Run(gradient, threads, schedule, closeAfter);
            EXPECT_EQ(par.sum, plain.sum);
            EXPECT_EQ(par.g, plain.g);
            EXPECT_EQ(par.count, plain.count);
            EXPECT_EQ(par.al, plain.al);
            EXPECT_EQ(par.err, plain.err);
            EXPECT_EQ(par.sv, plain.sv);
            EXPECT_EQ(par.example, plain.example);
            EXPECT_EQ(par.hh, plain.hh);
            EXPECT_EQ(par.weight, plain.weight);
            EXPECT_EQ(par.examples, plain.examples);
            EXPECT_EQ(par.stats, plain.stats);
            EXPECT_TRUE(par.pixels == plain.pixels);
            EXPECT_TRUE(par.cells == plain.cells);
            EXPECT_EQ(par.fault, plain.fault);
            EXPECT_EQ(par.state, plain.state);
            EXPECT_EQ(par.key, plain.key);
            EXPECT_EQ(par.tests, plain.tests);
            EXPECT_EQ(par.closeTakes, plain.closeTakes);
            EXPECT_EQ(par.pending, plain.pending);
            EXPECT_TRUE(par.screens == plain.screens);
        }
        last = plain;
    }

    TempDir dir;
    Units u;
    std::string bookPath;
    Outcome last;
};

TEST_F(ParallelWalkTest, WholeBookWithHolesAndWeights) {
    Net(12, 4, 0.5, 0.6);
    TaskAndBook(6, 3, 3);
    u.book.MaxNumbOfHoles = 2;
    Compare(true, false, {});
    EXPECT_NE(last.g, std::vector<uint8_t>(last.g.size(), 0));
    EXPECT_EQ(last.state, State::None);
    Compare(false, false, {});
}

TEST_F(ParallelWalkTest, PageModeWithKeys) {
    Net(16, 3, 0.75, 0.5);
    TaskAndBook(5, 4, 3);
    u.book.MaxNumbOfHoles = 3;
    // One key: the walk runs to its end and shows its totals.
    Compare(true, true, {{keys::F(5), 20}});
    EXPECT_EQ(last.state, State::FirstKey);
    EXPECT_EQ(last.key, keys::F(5));
    Compare(false, true, {{keys::F(5), 20}});
}

TEST_F(ParallelWalkTest, SecondKeyBreaksTheWalkOff) {
    Net(12, 5, 0.5, 0.7);
    TaskAndBook(6, 3, 4);
    u.book.MaxNumbOfHoles = 3;
    for (int second : {0, 1, 7, 40}) {
        SCOPED_TRACE("second key after " + std::to_string(second));
        const Schedule keysPressed = {{keys::F(3), 5}, {keys::Tab, 0}, {keys::Esc, second}};
        Compare(true, false, keysPressed);
        // Keys waiting together are one press.
        EXPECT_EQ(last.state, second > 0 ? State::SecondKey : State::FirstKey);
        EXPECT_EQ(last.key, keys::Esc);
        Compare(false, false, keysPressed);
        Compare(true, true, keysPressed);
    }
}

TEST_F(ParallelWalkTest, ArithmeticFaultIsKept) {
    // Weights near the top of the 6-byte range: the sums overflow.
    Net(8, 3, 0.5, 1e38);
    TaskAndBook(4, 2, 1);
    u.book.MaxNumbOfHoles = 1;
    Compare(true, false, {});
    EXPECT_TRUE(last.fault);
}

TEST_F(ParallelWalkTest, GradientFaultIsKept) {
    // Weights 0 and a tiny characteristic: the passes stay in range, with
    // error signals near 10^38 whose sum over the presentations does not.
    Net(6, 2, 5e-38, 0.0);
    TaskAndBook(4, 1, 6);
    u.book.MaxNumbOfHoles = 1;
    Compare(true, false, {});
    EXPECT_TRUE(last.fault);
    Prepare(false);
    EXPECT_FALSE(Run(false, 0, {}, -1).fault) << "only the gradient leaves the range";
}

TEST_F(ParallelWalkTest, OneTimeStepHasNoBackwardPass) {
    Net(10, 1, 0.5, 0.5);
    TaskAndBook(4, 2, 2);
    u.book.MaxNumbOfHoles = 2;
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
    int closeAfter = -1;  // a close of the machine after this many tests of the keyboard
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ParallelWalkCase : public ParallelWalkTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ParallelWalkCase, SameAsTheReferenceWalk) {
    const Case& c = GetParam();
    Net(c.n, c.time, c.c, c.weights);
    TaskAndBook(c.entries, c.holes, c.pages, c.inputs);
    u.book.MaxNumbOfHoles = int16_t(c.maxHoles);
    for (bool pageMode : {false, true})
        for (bool gradient : {true, false}) Compare(gradient, pageMode, c.keys, c.closeAfter);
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
    // A close is a first Esc; a key after it breaks the walk off.
    {"closed", 12, 3, 0.5, Values{0.7}, 6, 3, 10, 2, Values{1.0}, {}, 30},
    {"closed_then_a_key", 12, 3, 0.5, Values{0.7}, 6, 3, 10, 2, Values{1.0}, {{keys::F(2), 90}}, 30},
    {"a_key_then_closed", 12, 3, 0.5, Values{0.7}, 6, 3, 10, 2, Values{1.0}, {{keys::F(2), 20}}, 30},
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

// A long walk lays its presentations out in long blocks, alone and on
// several threads (the latest walk of each comparison is on 8), a short one
// on several threads in short blocks; both give the reference walk's
// results. Second keys near the end of the first and of the second long
// block: after a walk broken off so early the walks on several threads
// see a short walk and lay out short blocks, so the walk alone is the one
// that breaks off in long ones there.
TEST_F(ParallelWalkTest, LongWalksRunInLongBlocks) {
    Net(12, 4, 0.5, 0.6);
    TaskAndBook(6, 3, 40);
    u.book.MaxNumbOfHoles = 2;
    for (bool gradient : {true, false}) {
        Compare(gradient, false, {});
        EXPECT_EQ(u.walk.LatestBlockSize(), probl::walk::LongChunk);
        Compare(gradient, true, {});
        EXPECT_EQ(u.walk.LatestBlockSize(), probl::walk::Chunk) << "a page is a short walk";
        for (int second : {28, 29, 30, 52, 53, 54}) {
            SCOPED_TRACE("second key after " + std::to_string(second));
            Compare(gradient, false, BrokenOff(second));
        }
    }
}

TEST_F(ParallelWalkTest, SmallNetsStayOnOneThread) {
    for (int threads : {1, 3, 100}) {
        u.walk.threads = threads;
        Net(4, 2, 0.5, 0.5);
        EXPECT_EQ(u.walk.WalkThreads(), 1) << threads;
        Net(32, 10, 0.5, 0.5);
        EXPECT_EQ(u.walk.WalkThreads(), std::min(threads, 64)) << "no more threads than rows of G";
    }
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
// 24: the walks on several threads lay this short book out in blocks of
// 12, the walk alone in blocks of 24) while the threads have passed the
// next blocks in their own: the walk ends with the vectors of that
// presentation, which no thread may have passed over yet.
TEST_F(ParallelWalkTest, SecondKeyAtTheEndOfABlock) {
    Net(12, 5, 0.5, 0.7);
    TaskAndBook(6, 3, 20);
    u.book.MaxNumbOfHoles = 0;
    for (int second : {17, 18, 19, 29, 30, 31}) {
        SCOPED_TRACE("second key after " + std::to_string(second));
        for (bool gradient : {true, false}) Compare(gradient, false, BrokenOff(second));
    }
}

// A second key at the walk's last presentation, at the one before it, and
// one that would come after the end: the walk ends broken off at its last
// presentation (and shows no totals), at the one before, or whole with the
// key left waiting.
TEST_F(ParallelWalkTest, SecondKeyAtTheLastPresentation) {
    Net(12, 4, 0.5, 0.7);
    TaskAndBook(6, 3, 4);
    u.book.MaxNumbOfHoles = 1;
    for (bool pageMode : {false, true}) {
        Prepare(pageMode);
        const int presentations = Run(false, 0, {}, -1).tests;  // one poll a presentation
        ASSERT_GT(presentations, 7);
        for (int at : {presentations - 1, presentations, presentations + 1}) {
            SCOPED_TRACE("second key at presentation " + std::to_string(at));
            // The first key comes at presentation 6, the second b polls later.
            for (bool gradient : {true, false}) Compare(gradient, pageMode, BrokenOff(at - 6));
            EXPECT_EQ(last.state, at <= presentations ? State::SecondKey : State::FirstKey);
            EXPECT_EQ(last.pending, at <= presentations ? 0u : 1u);
        }
    }
}
