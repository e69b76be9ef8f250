// The default task built from the number asked in the input box.
#include <gtest/gtest.h>

#include <cstdio>

#include "dialogs/dledit.h"
#include "pc/heap.h"
#include "pc/numtext.h"
#include "pc/program.h"
#include "problem/ptn.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/key_feeder.h"

namespace {

using namespace probltest;
using probl::TPattrn;
using probl::TPtn;
namespace keys = pc::keys;

class PtnMakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::heap::SetBudget(pc::heap::Unlimited);
        StartScreen();
        dledit::Init();
    }
    void TearDown() override {
        if (ptn) ptn->Done();
    }
    void Type(const std::string& text) {
        for (char c : text) k.Key(keys::WordOfChar(c));
        k.Key(keys::Enter);
    }
    // How many key reads saw the question on the screen.
    int Asked() const {
        int n = 0;
        for (const auto& rows : k.screens) {
            bool seen = false;
            for (const auto& r : rows) seen = seen || r.find("Number of Input neurons") != std::string::npos;
            n += seen;
        }
        return n;
    }

    TimedKeys k;
    HeapGuard heap;
    TPtn* ptn = nullptr;
};

TEST_F(PtnMakeTest, DefaultAnswerGivesSixtyFourFields) {
    k.Key(keys::Enter);
    ptn = TPtn::Make();
    ASSERT_NE(ptn, nullptr);
    EXPECT_EQ(ptn->RedName, "Red");
    EXPECT_EQ(ptn->BlueName, "Blue");
    EXPECT_EQ(ptn->NPtrns, 64);
    EXPECT_EQ(ptn->EntrySize, 64);
    EXPECT_EQ(ptn->HardNeurons, 0);
    EXPECT_EQ(ptn->NeuFieldLeng, 6);
    int i = 0;
    for (TPattrn* p = ptn->FirstPattrn; p; p = p->Next) {
        ++i;
        EXPECT_EQ(p->NVal, 1);
        EXPECT_EQ(p->NValBeg, i - 1);
        EXPECT_EQ(p->Label(), pc::StrInt(i, 3));  // a blank and the number in 2 characters
    }
    EXPECT_EQ(i, 64);
}

TEST_F(PtnMakeTest, RefusedAnswersAreAskedAgain) {
    for (const char* answer : {"0", "65", "abc", "-3", "5"}) Type(answer);
    ptn = TPtn::Make();
    ASSERT_NE(ptn, nullptr);
    EXPECT_EQ(ptn->NPtrns, 5);
    EXPECT_EQ(ptn->EntrySize, 5);
    EXPECT_EQ(ptn->LastPattrn->Label(), "  5");
    EXPECT_EQ(k.Pending(), 0u);
    // Each try shows the question preset to 64 again.
    EXPECT_GE(Asked(), 5);
    int preset = 0;
    for (const auto& rows : k.screens) preset += rows[12].find("64") != std::string::npos;
    EXPECT_GE(preset, 5);
}

TEST_F(PtnMakeTest, CancelYieldsNothingWithoutMessage) {
    const auto before = ShownRows();
    k.Key(keys::Esc);
    ptn = TPtn::Make();
    EXPECT_EQ(ptn, nullptr);
    EXPECT_EQ(k.Pending(), 0u);
    EXPECT_EQ(k.screens.size(), 1u);  // no message box waited for a key
    EXPECT_EQ(ShownRows(), before);   // the input box is gone
}

using PtnMakeDeathTest = PtnMakeTest;

TEST_F(PtnMakeDeathTest, MemoryRunsOutBetweenLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StderrKeys s;
            // The object and the dialog fit, then some lines (each a line
            // object and a label of 3), not all 64.
            pc::heap::SetBudget(pc::heap::Used() + sizeof(TPtn) + 60 * (sizeof(TPattrn) + 4));
            TPtn* p = TPtn::Make();
            std::fprintf(stderr, "made: %s\n", p ? "yes" : "no");
            pc::Halt(0);
        },
        ::testing::ExitedWithCode(0), "shown: \\[Out of memory!\\]");
}

}  // namespace
