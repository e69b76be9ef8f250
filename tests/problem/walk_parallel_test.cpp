// The walk on several threads against the walk on one: the same sum, the
// same gradient bytes, the same Count, signal vectors, statistics, screen,
// fault flag and keyboard use, also when a second key breaks the walk off.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "book/vesk.h"
#include "net/net.h"
#include "pc/adapter.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "problem/ptn.h"
#include "problem/walk.h"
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
    void Net(int n, int time, double c, double scale) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-scale, scale);
        std::vector<double> w(size_t(n * n));
        for (double& v : w) v = u(rng);
        LoadNet(n, time, c, w);
    }
    // A task of `entries` entries, the first `holes` of them hole-able, and a
    // book of `pages` pages with examples of mixed weights.
    void TaskAndBook(int entries, int holes, int pages) {
        SetPtn(dir, "A\nB\n\n* " + std::to_string(holes) + " h\nx " + std::to_string(entries - holes) + "\n");
        ASSERT_NE(probl::state.Ptn, nullptr);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(-1, 1);
        std::string text;
        for (int p = 0; p < pages; ++p) {
            const int red = 1 + p % 3, blue = 2 + p % 2;
            text += std::to_string(red) + " " + std::to_string(blue) + "\n";
            for (int k = 0, r = 0, b = 0; k < red + blue; ++k) {
                for (int i = 0; i < entries; ++i) text += std::to_string(u(rng)) + " ";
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
    Outcome Run(bool gradient, int threads, const Schedule& schedule) {
        TimedKeys k;
        for (const auto& [key, after] : schedule) k.Key(key, after);
        Outcome o;
        const RealType s = gradient ? probl::TotalGOn(net::state.G, threads) : probl::TotalHOn(threads);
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
        const Outcome plain = Run(gradient, 1, schedule);
        for (int threads : {2, 3, 8}) {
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

TEST_F(ParallelWalkTest, OneTimeStepHasNoBackwardPass) {
    Net(10, 1, 0.5, 0.5);
    TaskAndBook(4, 2, 2);
    vesk::book.MaxNumbOfHoles = 2;
    Compare(true, false, {});
    EXPECT_EQ(last.g, std::vector<uint8_t>(last.g.size(), 0));
}

TEST_F(ParallelWalkTest, SmallNetsStayOnOneThread) {
    Net(4, 2, 0.5, 0.5);
    EXPECT_EQ(probl::WalkThreads(), 1);
    Net(32, 10, 0.5, 0.5);
    EXPECT_EQ(probl::WalkThreads(), std::min(pc::Threads(), 64));
}

}  // namespace
