// The key dispatcher and the problem-book edits on the real book, walk and
// dialogs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "book/edits.h"
#include "book/vesk.h"
#include "net/net.h"
#include "pc/adapter.h"
#include "pc/heap.h"
#include "problem/ptn.h"
#include "problem/task.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "tests/support/key_feeder.h"
#include "tests/training/task_fixture.h"

namespace {

using trainingtest::TaskTest;
namespace keys = pc::keys;

constexpr char Shade = char(177);

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
        if (x.find(s) != std::string::npos) return true;
    return false;
}

// Row 24 after the dispatcher: the help hint in attribute 3.
void ExpectHelpHint() {
    // The hint fills columns 27 to 49; the tests of shading look at the columns outside it, which
    // it leaves untouched.
    EXPECT_EQ(testsupport::ShownText(24, 27, 23), "     F1 - for HELP     ");
    EXPECT_EQ(testsupport::ShownAttr(24, 27), 3);
}

void ExpectShaded(int row, int col) {
    EXPECT_EQ(testsupport::ShownText(row, col, 1), std::string(1, Shade)) << "column " << col;
    EXPECT_EQ(testsupport::ShownAttr(row, col), 104) << "column " << col;
}

// The dispatcher handed a key as the training loop hands it one: a key that
// came during a walk, or none after a line search that gave up.
class ChangeTaskTest : public TaskTest {
protected:
    // Clears the interrupt first, so that a test may dispatch several keys in a row. A key of 0
    // stands for the search that gave up. The interrupt stays as the dispatcher leaves it: a key
    // still in it, such as Esc, ends the training loop, and 0 lets it go on.
    void Dispatch(uint16_t key) {
        interrupt.Clear();
        if (key != 0) interrupt.Key(key);
        else interrupt.GiveUp();
        probl::ChangeTask(desk, interrupt);
    }
};

TEST_F(ChangeTaskTest, EscSavesAndReturnsAtOnceKeepingTheKey) {
    net.Count = 4321;
    feeder_->Key(keys::WordOfChar('q'));  // still waiting afterwards
    Dispatch(keys::Esc);
    EXPECT_EQ(SavedCount(), 4321);
    EXPECT_EQ(SavedWeights(), Weights());
    EXPECT_EQ(interrupt.Key(), keys::Esc);
    EXPECT_EQ(testsupport::ShownText(24, 29, 22), "     Change Task      ");
    EXPECT_EQ(testsupport::ShownAttr(24, 29), 14);
    EXPECT_EQ(feeder_->Pending(), 1u) << "Esc leaves waiting keys alone";
}

// A save that fails (here: the map's directory is gone) keeps the training
// going with the net as it was, so that the user can make room and save
// again.
TEST_F(ChangeTaskTest, EscWhoseSaveFailsGoesBackToTraining) {
    // The directory does not exist, so the file cannot be created; the last check shows that the
    // save does not create the directory either.
    net.fNet.Name = dir_ / "gone/net.map";
    const auto before = Weights();
    feeder_->Key(keys::Enter).Key(keys::WordOfChar('q'));  // closes the message; then discarded
    Dispatch(keys::Esc);
    const auto m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("Can't save the map"), std::string::npos) << m[0];
    EXPECT_EQ(interrupt.Key(), 0) << "the training loop goes on";
    EXPECT_FALSE(desk.MapUnsaved);
    EXPECT_EQ(feeder_->Pending(), 0u);
    EXPECT_EQ(Weights(), before);
    ExpectHelpHint();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone"));
}

// Keys without a command: the hint comes back, every waiting key is
// discarded and LastKey cleared.
class NoCommand : public ChangeTaskTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(NoCommand, OnlyDrainsTheKeyboard) {
    const auto before = Weights();
    // F2 and Esc would be commands if they were dispatched; here they must vanish with the rest,
    // so neither a save nor an end of training may follow.
    feeder_->Key(keys::WordOfChar('a')).Key(keys::F(2)).Key(keys::Esc);
    Dispatch(GetParam());
    EXPECT_EQ(feeder_->Pending(), 0u);
    EXPECT_EQ(interrupt.Key(), 0);
    EXPECT_EQ(Weights(), before);
    EXPECT_EQ(net.Count, 0) << "nothing saved, nothing computed";
    ExpectHelpHint();
}

INSTANTIATE_TEST_SUITE_P(Keys, NoCommand,
                         ::testing::Values(keys::WordOfChar('x'), keys::Enter,  // plain characters
                                           keys::F(9), keys::Up));              // extended keys without a command

// Called after a line search that gave up, there is no key: a key waiting
// now was pressed for the next walk and stays, unseen.
TEST_F(ChangeTaskTest, WithoutAKeyLeavesTheKeyboardAlone) {
    feeder_->Key(keys::F(2)).Key(keys::WordOfChar('a'));
    // The feeder counts how often the keyboard is asked, which shows that the dispatcher does not
    // even poll it; the number of pending keys alone could not tell this.
    const int tests = feeder_->tests;
    Dispatch(0);
    EXPECT_EQ(feeder_->Pending(), 2u);
    EXPECT_EQ(feeder_->tests, tests) << "not even tested";
    EXPECT_EQ(interrupt.Key(), 0);
    EXPECT_EQ(net.Count, 0) << "nothing saved, nothing computed";
    ExpectHelpHint();
}

TEST_F(ChangeTaskTest, F2SavesAndShadesTheSaveText) {
    net.Count = 77;
    // Marks columns 24 to 53 so that the edges of the hint and of the shading show: what the
    // dispatcher does not write stays Z.
    tograph::TWriteString(std::string(30, 'Z'), 24, 24, 7);
    Dispatch(keys::F(2));
    EXPECT_EQ(SavedCount(), 77);
    ExpectHelpHint();
    ExpectShaded(24, 50);
    ExpectShaded(24, 51);
    EXPECT_EQ(testsupport::ShownText(24, 52, 1), "Z") << "the shading ends at column 51";
    EXPECT_EQ(testsupport::ShownText(24, 26, 1), "Z") << "and the hint starts at column 27";
}

TEST_F(ChangeTaskTest, F1ShowsTheHelpInTextModeAndDrainsItsKey) {
    // Static, so that the lambda reaches it without a capture; cleared because it keeps its
    // contents when the test is repeated in one process.
    static std::vector<uint8_t> modes;
    modes.clear();
    pc::adapter().beforeModeSwitch = [](uint8_t m) { modes.push_back(m); };
    feeder_->Key(keys::WordOfChar('k'));
    Dispatch(keys::F(1));
    pc::adapter().beforeModeSwitch = nullptr;
    EXPECT_EQ(modes, (std::vector<uint8_t>{3, 16}));
    EXPECT_EQ(feeder_->Pending(), 0u);
    EXPECT_EQ(tograph::screen.CurrVM, 16);
}

TEST_F(ChangeTaskTest, F3MovesTheCursorsThenDiscardsWhatIsLeft) {
    // Tab hands the arrows from the first cursor to the second, so the two Rights show in Cx[0]
    // and the Down in Cy[1]. Enter ends the command, and the Up behind it goes to the drain.
    feeder_->Key(keys::Right).Key(keys::Right).Key(keys::Tab).Key(keys::Down).Key(keys::Enter).Key(keys::Up);
    Dispatch(keys::F(3));
    EXPECT_EQ(book.Cx[0], 20);
    EXPECT_EQ(book.Cy[1], 15);
    EXPECT_EQ(book.Cy[0], 210) << "the Up behind Enter was discarded";
    EXPECT_EQ(feeder_->Pending(), 0u);
}

TEST_F(ChangeTaskTest, F4AndF5WorkOnlyInPageMode) {
    // In whole-book mode F4 does not act on these keys; the dispatcher's drain takes them, so they
    // must be fed again for page mode below.
    feeder_->Key(keys::WordOfChar('7')).Key(keys::Enter);
    Dispatch(keys::F(4));
    Dispatch(keys::F(5));
    EXPECT_EQ(WeightDigits(), "111111111");
    EXPECT_EQ(book.PageNum, 1);

    book.PageOn = true;
    feeder_->Key(keys::WordOfChar('7')).Key(keys::Enter);
    Dispatch(keys::F(4));
    EXPECT_EQ(WeightDigits(), "711111111");
    Dispatch(keys::F(5));
    EXPECT_EQ(book.PageNum, 2);
    Dispatch(keys::F(5));
    EXPECT_EQ(book.PageNum, 1) << "from the last page back to the first";
}

struct BumpAnswer {
    const char* name;
    uint16_t answer;
    bool bumps;
};

class F6 : public ChangeTaskTest, public ::testing::WithParamInterface<BumpAnswer> {};

TEST_P(F6, AsksAndBumpsOnlyOnLowerCaseY) {
    const auto before = Weights();
    tograph::TWriteString(std::string(40, 'Z'), 24, 20, 7);
    feeder_->Key(GetParam().answer);
    // A y leads to a second prompt for the level, where Enter alone accepts the offered 0.001. The
    // other answers read no further key.
    if (GetParam().bumps) feeder_->Key(keys::Enter);  // the offered level
    Dispatch(keys::F(6));
    ASSERT_FALSE(feeder_->screens.empty());
    EXPECT_EQ(feeder_->screens[0][24].substr(24, 30), " Are you to Bump ? ( y or n ) ");
    EXPECT_EQ(Weights() != before, GetParam().bumps);
    // The question covered columns 24 to 53. The hint is written over 27 to 49, so the shading
    // that replaces the question remains visible in 24 to 26 and 50 to 53.
    for (int col : {24, 25, 26, 50, 51, 52, 53}) ExpectShaded(24, col);
    if (!GetParam().bumps) {  // a bump redraws the whole screen
        EXPECT_EQ(testsupport::ShownText(24, 54, 1), "Z") << "the shading ends at column 53";
    }
    ExpectHelpHint();
}

INSTANTIATE_TEST_SUITE_P(Answers, F6,
                         ::testing::Values(BumpAnswer{"LowerY", keys::WordOfChar('y'), true},
                                           BumpAnswer{"CapitalY", keys::WordOfChar('Y'), false},
                                           BumpAnswer{"No", keys::WordOfChar('n'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangeTaskTest, F7AsksForTheNumberOfHoles) {
    feeder_->Text("2").Key(keys::Enter);
    Dispatch(keys::F(7));
    EXPECT_EQ(book.MaxNumbOfHoles, 2);
}

TEST_F(ChangeTaskTest, F8SwitchesToPageModeAndBackReadingTheBookAgain) {
    Dispatch(keys::F(8));
    EXPECT_TRUE(book.PageOn);
    EXPECT_EQ(book.PageNum, 1);
    Dispatch(keys::F(5));
    ASSERT_EQ(book.PageNum, 2);
    // This weight is changed in memory alone. The second F8 reads the file again, so the 5 must be
    // gone, while the cursor position set below and the page number must stay.
    book.CurrPage->FirstEx->Weight = '5';
    book.Cx[0] = 60;
    const vesk::TPage* before = book.CurrPage;

    Dispatch(keys::F(8));
    EXPECT_FALSE(book.PageOn);
    EXPECT_EQ(book.PageNum, 2) << "the page number survives the new read";
    EXPECT_NE(book.CurrPage, before) << "a fresh book";
    EXPECT_EQ(WeightDigits(), "111111111") << "typed weights are dropped";
    EXPECT_EQ(book.Cx[0], 60) << "the cursors stay";
    EXPECT_EQ(interrupt.Key(), 0);
}

TEST_F(ChangeTaskTest, F8KeepsTheBookWhenTheFileIsGone) {
    Dispatch(keys::F(8));
    book.CurrPage->FirstEx->Weight = '3';
    // With no file to open, F8 fails before it gives up the loaded book, so page mode, the edited
    // weight and the training remain.
    std::filesystem::remove(pblPath_);
    feeder_->Key(keys::Enter);  // for the message
    Dispatch(keys::F(8));
    EXPECT_TRUE(Contains(Messages(), vesk::CantOpenPbl));
    EXPECT_FALSE(book.PageOn);
    ASSERT_NE(book.CurrPage, nullptr);
    EXPECT_EQ(WeightDigits()[0], '3') << "the loaded book kept";
    EXPECT_EQ(interrupt.Key(), 0) << "training goes on";
    EXPECT_EQ(net.Count, 0) << "nothing saved";
}

TEST_F(ChangeTaskTest, F8EndsTheTrainingWhenTheBookCannotBeReadAgain) {
    Dispatch(keys::F(8));
    net.Count = 99;
    // The header promises 5 Red and 2 Blue examples, but no valid example follows. Here the file
    // opens and its contents fail, and the old book is gone afterwards; with no book to train on,
    // the dispatcher saves the net and leaves Esc in the interrupt.
    trainingtest::WriteBytes(pblPath_, {'5', ' ', '2', '\n', 'x', '\n'});
    feeder_->Key(keys::Enter).Key(keys::Enter);  // the book's message, then ours
    Dispatch(keys::F(8));
    const auto m = Messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NE(m[0].find(vesk::IncorrectPbl), std::string::npos);
    EXPECT_NE(m[1].find("No ProblemBook left: the net is saved."), std::string::npos);
    EXPECT_EQ(book.CurrPage, nullptr);
    EXPECT_EQ(SavedCount(), 99) << "saved as Esc saves";
    EXPECT_EQ(interrupt.Key() & 0xFF, 27) << "the training loop ends as on Esc";
}

// The training log has a row for each command that was carried out, and
// none for a command that was not (escaped, refused, failed, or not
// offered in this mode).
struct CommandRowCase {
    const char* name;
    bool pageOn;
    uint16_t key;
    std::vector<uint16_t> keys;  // what the command reads
    bool saveFails;
    std::vector<std::string> events;
};

class CommandRows : public ChangeTaskTest, public ::testing::WithParamInterface<CommandRowCase> {};

TEST_P(CommandRows, OneForEachCommandCarriedOut) {
    const CommandRowCase& c = GetParam();
    book.PageOn = c.pageOn;
    if (c.saveFails) net.fNet.Name = dir_ / "gone/net.map";
    for (uint16_t k : c.keys) feeder_->Key(k);
    net.Count = 42;
    const std::string logPath = dir_ / "log.csv";
    log.Start(logPath);
    Dispatch(c.key);
    log.Close();
    EXPECT_EQ(feeder_->Pending(), 0u) << "the keys as the command reads them";
    const trainingtest::Bytes b = trainingtest::ReadBytes(logPath);
    std::stringstream text(std::string(b.begin(), b.end()));
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line, probl::trainlog::Header);
    std::vector<std::string> events;
    // The counter after the command (a bump counts its two map operations).
    const std::string count = std::to_string(net.Count);
    while (std::getline(text, line)) {
        // The first field is left out of the comparison. For a counter of 42 the 12 characters
        // compared are a comma, 42 and nine commas, that is, eight empty fields before the event.
        EXPECT_EQ(line.substr(line.find(','), count.size() + 10), "," + count + ",,,,,,,,,") << line;
        events.push_back(line.substr(line.rfind(',') + 1));
    }
    EXPECT_EQ(events, c.events);
}

const uint16_t Esc = keys::Esc, Enter = keys::Enter;

// The keys of a text, then Enter.
std::vector<uint16_t> Typed(const std::string& text) {
    // The text y0.25 becomes the keys y, 0, point, 2, 5 and Enter: the first answers the bump
    // question, the rest is the level.
    std::vector<uint16_t> k;
    for (char c : text) k.push_back(keys::WordOfChar(c));
    k.push_back(Enter);
    return k;
}

// An Enter in a failing case closes the message box. Saving, weights, page turning, bump, holes
// and quitting each have a case that does its work and one that does not, so a row written before
// the outcome is known would be noticed. Help is expected to leave no row even when it is shown.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandRows,
    ::testing::Values(CommandRowCase{"Help", false, keys::F(1), {Enter}, false, {}},
                      CommandRowCase{"Save", false, keys::F(2), {}, false, {"save"}},
                      CommandRowCase{"SaveFails", false, keys::F(2), {Enter}, true, {}},
                      CommandRowCase{"Targets", false, keys::F(3), {keys::Right, Enter}, false, {"targets"}},
                      CommandRowCase{"WeightsInBookMode", false, keys::F(4), {}, false, {}},
                      CommandRowCase{"Weights", true, keys::F(4), Typed("3"), false, {"weights"}},
                      CommandRowCase{"NextPageInBookMode", false, keys::F(5), {}, false, {}},
                      CommandRowCase{"NextPage", true, keys::F(5), {}, false, {"next page"}},
                      CommandRowCase{"BumpNo", false, keys::F(6), {keys::WordOfChar('n')}, false, {}},
                      CommandRowCase{"BumpEscaped", false, keys::F(6), {keys::WordOfChar('y'), Esc}, false, {}},
                      CommandRowCase{"Bump", false, keys::F(6), Typed("y0.25"), false, {"bump 0.25"}},
                      CommandRowCase{"BumpOffered", false, keys::F(6), Typed("y"), false, {"bump 0.001"}},
                      CommandRowCase{"HolesEscaped", false, keys::F(7), {Esc}, false, {}},
                      CommandRowCase{"Holes", false, keys::F(7), Typed("2"), false, {"holes 2"}},
                      CommandRowCase{"PageMode", false, keys::F(8), {}, false, {"page mode"}},
                      CommandRowCase{"BookMode", true, keys::F(8), {}, false, {"book mode"}},
                      CommandRowCase{"Quit", false, Esc, {}, false, {"quit"}},
                      CommandRowCase{"QuitFails", false, Esc, {Enter}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the edits ------------------------------------------------------------------

class EditsTest : public TaskTest {};

// The noise of RNDM drawn from the program's generator at `seed`.
std::vector<double> Noise(uint32_t seed, int n) {
    std::vector<double> m;
    for (int k = 0; k < n; ++k) {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The seed is
        // advanced before it is used: from 0 it goes to 1, which gives 1 / 2^32 - 0.5, just above
        // -0.5. The values lie from -0.5 up to, but not including, 0.5.
        seed = seed * 134775813u + 1u;
        m.push_back(double(seed) / 4294967296.0 - 0.5);
    }
    return m;
}

TEST_F(EditsTest, BumpAddsTheLevelTimesUniformNoise) {
    const auto before = Weights();
    // Read before the bump, which draws 25 numbers and so moves the seed on; Noise repeats the
    // same draws in synapse order.
    const uint32_t seed = net.RandSeed;
    feeder_->Text("0.5").Key(keys::Enter);
    const size_t blocks = pc::heap::Blocks();
    EXPECT_TRUE(vesk::Bump(book, net, tally));
    EXPECT_EQ(pc::heap::Blocks(), blocks) << "the noise map is freed";
    EXPECT_EQ(book.BumpLevel.value(), 0.5);
    const auto m = Noise(seed, 25);
    const auto after = Weights();
    // The weights lie within 0.3 of zero and the noise adds at most 0.25, so no weight comes near
    // the bound of 1 and the plain sum holds without clipping.
    for (size_t k = 0; k < 25; ++k) EXPECT_NEAR(after[k], before[k] + 0.5 * m[k], 1e-12) << k;
    ASSERT_FALSE(feeder_->screens.empty());
    EXPECT_NE(feeder_->screens[0][6].find("  Enter bump Level ( 0 < L < 1 ) : "), std::string::npos);
    EXPECT_NE(feeder_->screens[0][6].find("0.0010"), std::string::npos) << "the previous level offered";
}

TEST_F(EditsTest, BumpEscapedOrAtZero) {
    const auto before = Weights();
    // Esc and level 0 both leave the weights alone but differ otherwise: escaping returns false
    // and keeps the stored level, while 0 counts as a bump carried out and becomes the stored
    // level.
    feeder_->Key(keys::Esc);
    EXPECT_FALSE(vesk::Bump(book, net, tally));
    EXPECT_EQ(Weights(), before);
    EXPECT_EQ(book.BumpLevel.value(), 0.001);

    feeder_->Text("0").Key(keys::Enter);
    EXPECT_TRUE(vesk::Bump(book, net, tally)) << "a bump of level 0";
    EXPECT_EQ(Weights(), before) << "no noise at level 0";
    EXPECT_EQ(book.BumpLevel.value(), 0.0);
}

TEST_F(EditsTest, BumpRefusesLevelsOutsideZeroToOne) {
    // One Enter ends the entry 1.5 and one closes the message; the same call then reads again and
    // accepts 1, the upper end of the range.
    feeder_->Text("1.5").Key(keys::Enter).Key(keys::Enter);  // refused; the message
    feeder_->Text("1").Key(keys::Enter);
    vesk::Bump(book, net, tally);
    EXPECT_EQ(book.BumpLevel.value(), 1.0);
    EXPECT_EQ(feeder_->Pending(), 0u);
}

TEST_F(EditsTest, BumpWithoutMemoryForTheNoiseLeavesTheWeights) {
    // A net of 64 neurons: its maps are far larger than the prompt's and the
    // message box's saved background.
    trainingtest::WriteBytes(mapPath_, trainingtest::Map6(64, 2, 1.0, 0.125, std::vector<double>(4096, 0.25), 0));
    net::BUILDNET(net, mapPath_);
    ASSERT_NE(net.X, nullptr);
    const auto before = Weights();
    feeder_->Text("0.5").Key(keys::Enter).Key(keys::Enter);  // the level; the message
    // The margin is taken from what is in use now, after the large net is loaded. A noise map of
    // 4096 weights cannot fit in 4000 bytes, whereas the prompt and the message box still can. The
    // budget is lifted again right after the bump.
    pc::heap::SetBudget(pc::heap::Used() + 4000);
    EXPECT_FALSE(vesk::Bump(book, net, tally));
    pc::heap::SetBudget(pc::heap::Unlimited);
    EXPECT_EQ(Weights(), before);
    EXPECT_TRUE(Contains(Messages(), "   Out of memory!   "));
}

TEST_F(EditsTest, EntropyKeepsToTheHoleAbleEntries) {
    // 3 is above the limit of 2 passed as HardNeurons, so the first Enter enters it and the second
    // closes the message; 1 is then read by the same call.
    feeder_->Text("3").Key(keys::Enter).Key(keys::Enter);  // refused (2 hole-able entries); the message
    feeder_->Text("1").Key(keys::Enter);
    EXPECT_TRUE(vesk::Entropy(book, tally, ptn->HardNeurons));
    EXPECT_EQ(book.MaxNumbOfHoles, 1);
    EXPECT_EQ(feeder_->Pending(), 0u);
    EXPECT_NE(feeder_->screens[0][6].find("  How many entries are to set as 'unknown'? "), std::string::npos);
}

TEST_F(EditsTest, EntropyEscapedKeepsTheNumber) {
    book.MaxNumbOfHoles = 1;
    feeder_->Text("2").Key(keys::Esc);
    EXPECT_FALSE(vesk::Entropy(book, tally, ptn->HardNeurons));
    EXPECT_EQ(book.MaxNumbOfHoles, 1);
}

TEST_F(EditsTest, EntropyWithoutHoleAbleEntriesAcceptsAnyNumber) {
    // With 0 hole-able entries there is no upper limit, so even 40 passes at the first attempt.
    ptn->HardNeurons = 0;
    feeder_->Text("40").Key(keys::Enter);
    vesk::Entropy(book, tally, ptn->HardNeurons);
    EXPECT_EQ(book.MaxNumbOfHoles, 40);
}

struct WeightsCase {
    const char* name;
    std::vector<uint16_t> moves;
    const char* digits;  // the weights of the book afterwards
    int row;             // the selection's text row (its class row + 1)
    int col;             // its column
};

class WeightsEditor : public EditsTest, public ::testing::WithParamInterface<WeightsCase> {};

// Page 1 in book order: R B R R B R R (5 Red, 2 Blue).
TEST_P(WeightsEditor, MovesWithinAndBetweenTheClassColumns) {
    book.PageOn = true;
    vesk::EstDraw(book, tally);
    const WeightsCase& c = GetParam();
    for (uint16_t k : c.moves) feeder_->Key(k);
    // The digit goes to the selected example, so its place in WeightDigits tells where the moves
    // have led; Enter then ends the editor.
    feeder_->Key(keys::WordOfChar('9')).Key(keys::Enter);
    vesk::Weights(book);
    EXPECT_EQ(WeightDigits(), c.digits);
    // At the read of the digit the selection is highlighted (colour 7).
    const auto& screens = feeder_->screens;
    ASSERT_GE(screens.size(), 2u);
    // A screen is recorded at each key read: the last one belongs to Enter, the one before it to
    // the 9, which was not yet written then. So the old weight 1 still stands at the selection.
    EXPECT_EQ(screens[screens.size() - 2][size_t(c.row)][size_t(c.col)], '1') << "the weight shown";
    EXPECT_EQ(testsupport::ShownAttr(c.row, c.col) & 15, c.col == 43 ? 12 : 9) << "back in the class colour";
}

// Red examples are numbers 1, 3, 4, 6 and 7 of the page and fill rows 2 to 6 in column 43; Blue
// ones are 2 and 5, in rows 2 and 3 of column 57. Four Downs reach the last Red in row 6; Left
// finds no Blue there and takes the last one, number 5, in row 3. From the first Blue, two Downs
// go to number 5 and back to number 2.
INSTANTIATE_TEST_SUITE_P(
    Moves, WeightsEditor,
    ::testing::Values(WeightsCase{"First", {}, "911111111", 2, 43},
                      WeightsCase{"UpFromTheFirstRedGoesToTheLast", {keys::Up}, "111111911", 6, 43},
                      WeightsCase{"DownFromTheLastGoesToTheFirst", {keys::Up, keys::Down}, "911111111", 2, 43},
                      WeightsCase{"DownWithinTheClass", {keys::Down, keys::Down}, "111911111", 4, 43},
                      WeightsCase{"LeftFromRow5ToTheLastBlue",
                                  {keys::Down, keys::Down, keys::Down, keys::Down, keys::Left},
                                  "111191111",
                                  3,
                                  57},
                      WeightsCase{"RightKeepsTheRow", {keys::Right}, "191111111", 2, 57},
                      WeightsCase{"BlueWrapsWithinThePage", {keys::Right, keys::Down, keys::Down}, "191111111", 2, 57}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditsTest, WeightsHighlightsTheSelection) {
    book.PageOn = true;
    vesk::EstDraw(book, tally);
    feeder_->Key(keys::Down).Key(keys::Enter);
    vesk::Weights(book);
    ASSERT_EQ(feeder_->screens.size(), 2u);
    // Screens are rows of characters only; the attribute is read now.
    EXPECT_EQ(testsupport::ShownAttr(3, 43) & 15, 12) << "the second Red example in its class colour again";
}

TEST_F(EditsTest, WeightsDoesNothingInWholeBookMode) {
    // The editor returns before it reads a key, so both keys are still waiting.
    feeder_->Key(keys::WordOfChar('9')).Key(keys::Enter);
    vesk::Weights(book);
    EXPECT_EQ(feeder_->Pending(), 2u);
    EXPECT_EQ(WeightDigits(), "111111111");
}

TEST_F(EditsTest, QuitWritesTheMap) {
    net.X[3] = 0.75;
    net.Count = 5;
    EXPECT_TRUE(vesk::Quit(net));
    EXPECT_EQ(SavedWeights(), Weights());
    EXPECT_EQ(SavedCount(), 5);
}

// --- the choice of the task ---------------------------------------------------

class TaskChoiceTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        // The file chooser works in the current directory, where task.ptn and task.pbl now lie, so
        // a bare Enter picks them; TearDown changes back.
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
};

TEST_F(TaskChoiceTest, PatrnInitReplacesThePatternWithTheChosenOne) {
    const probl::TPtn* old = ptn;
    trainingtest::WriteBytes(ptnPath_, {'R', '\n', 'B', '\n', '\n', 'x', ' ', '4', '\n'});
    feeder_->Key(keys::Enter);
    probl::PatrnInit(ptn);
    ASSERT_NE(ptn, nullptr);
    EXPECT_NE(ptn, old);
    EXPECT_EQ(ptn->EntrySize, 4);
    EXPECT_TRUE(Contains(std::vector<std::string>{feeder_->screens[0][0]}, "Choose Pattern File"));
}

TEST_F(TaskChoiceTest, PatrnInitKeepsThePatternWhenTheFileFails) {
    const probl::TPtn* old = ptn;
    // The entry x lacks its number, so the load fails; ptn must then still be the old object,
    // since TearDown ends the pattern through this pointer.
    trainingtest::WriteBytes(ptnPath_, {'R', '\n', 'B', '\n', '\n', 'x', '\n'});
    feeder_->Key(keys::Enter).Key(keys::Enter);  // the file; the message
    probl::PatrnInit(ptn);
    EXPECT_EQ(ptn, old);
    EXPECT_TRUE(Contains(Messages(), probl::IncorrectPtn));
}

TEST_F(TaskChoiceTest, PatrnInitWithoutAFileMakesTheDefaultTask) {
    // Give up in the chooser ("Try again ?" no), then accept the offered 64.
    feeder_->Key(keys::Esc).Key(keys::WordOfChar('n')).Key(keys::Enter);
    probl::PatrnInit(ptn);
    ASSERT_NE(ptn, nullptr);
    EXPECT_EQ(ptn->EntrySize, 64);
    EXPECT_EQ(ptn->RedName, "Red");
}

TEST_F(TaskChoiceTest, ProblInitReadsTheChosenBookOrNothing) {
    // Disposed first, so that a null CurrPage proves that nothing was loaded and a page found
    // later comes from this test's own read.
    vesk::DisposePbl(book);
    feeder_->Key(keys::Esc).Key(keys::WordOfChar('n'));
    probl::ProblInit(book, ptn);
    EXPECT_EQ(book.CurrPage, nullptr) << "an empty answer loads nothing";
    feeder_->Key(keys::Enter);
    probl::ProblInit(book, ptn);
    ASSERT_NE(book.CurrPage, nullptr);
    EXPECT_EQ(book.CurrPage->NRed, 5);
    EXPECT_TRUE(Contains(std::vector<std::string>{feeder_->screens.back()[0]}, "Choose ProblemBook"));
}

}  // namespace
