/*
 * Checks how GetCommand turns key words into command numbers by means of a key table. Command
 * loads a queue, NextKey hands it out one word at a time and counts the reads, and the result
 * carries the command, the last word stored and that count. A table is a run of entries, each led
 * by a length byte, and a zero length ends it. The first test checks the layout of the two real
 * tables, the others what comes out of them and of a small handmade one.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "dialogs/dlcmd.h"
#include "tests/support/key_feeder.h"

using namespace dlcmd;
namespace keys = pc::keys;

namespace {

// NextKey takes no arguments, so its keys and its count live here; Command resets both before each
// call.
std::deque<uint16_t> queued;
int reads = 0;
uint16_t NextKey() {
    ++reads;
    // Reading too far is reported as a failure, and Esc is returned because front() on an empty
    // deque is undefined.
    if (queued.empty()) {
        ADD_FAILURE() << "GetCommand read more keys than given";
        return keys::Esc;
    }
    uint16_t w = queued.front();
    queued.pop_front();
    return w;
}

struct Got {
    uint8_t cmd;
    uint16_t word;
    int reads;
};

Got Command(std::span<const uint8_t> table, std::vector<uint16_t> ks) {
    queued.assign(ks.begin(), ks.end());
    reads = 0;
    // Starts at a value that no case expects, so a call that never stores the key word is noticed.
    uint16_t w = 0xFFFF;
    uint8_t cmd = GetCommand(table, NextKey, w);
    // Together with the check in NextKey this pins the number of reads: too few leaves keys here,
    // too many fails there.
    EXPECT_TRUE(queued.empty()) << "keys left unread";
    return {cmd, w, reads};
}

}  // namespace

// The sizes are those of the whole arrays, including the zero bytes behind the last entry that the
// walk below checks.
TEST(DlCmd, TablesHoldTheirEntriesAfterTheirMarkers) {
    EXPECT_EQ(sizeof(PickKeySet), 102u);
    EXPECT_EQ(sizeof(EditKeySet), 151u);
    EXPECT_EQ(std::string(PickKeys.Id, PickKeys.IdLen), "dlpick key array");
    EXPECT_EQ(std::string(EditKeys.Id, EditKeys.IdLen), "dledit key array");
    // The table follows its marker directly.
    EXPECT_EQ(reinterpret_cast<const char*>(PickKeySet), PickKeys.Id + 16);
    EXPECT_EQ(reinterpret_cast<const char*>(EditKeySet), EditKeys.Id + 16);

    // Walk the entries: counts and used bytes, then only zeros.
    auto walk = [](const uint8_t* t, size_t size, int& entries) {
        size_t i = 0;
        entries = 0;
        while (t[i] != 0) {
            // The length byte does not count itself: an entry that starts with 3 takes 4 bytes, so
            // i moves from 0 to 4.
            i += t[i] + 1u;
            ++entries;
        }
        for (size_t j = i; j < size; ++j) EXPECT_EQ(t[j], 0) << j;
        // One more than i, so that the closing zero counts as used.
        return i + 1;
    };
    int n = 0;
    EXPECT_EQ(walk(PickKeySet, sizeof PickKeySet, n), 78u);
    EXPECT_EQ(n, 22);
    EXPECT_EQ(walk(EditKeySet, sizeof EditKeySet, n), 107u);
    EXPECT_EQ(n, 30);
    const uint8_t pickHead[] = {0x03, 0x00, 0x48, 0x02, 0x03, 0x00, 0x50, 0x03};
    EXPECT_TRUE(std::equal(std::begin(pickHead), std::end(pickHead), PickKeySet));
    const uint8_t pickTail[] = {0x03, 0x11, 0x12, 0x0B, 0x03, 0x11, 0x03, 0x0C, 0x00};
    // The tail is 9 bytes long, closing zero included, and 69 + 9 gives the 78 used bytes found
    // above.
    EXPECT_TRUE(std::equal(std::begin(pickTail), std::end(pickTail), PickKeySet + 69));
    const uint8_t editTail[] = {0x02, 0x7F, 0x0C, 0x03, 0x11, 0x04, 0x07, 0x03, 0x11, 0x0C,
                                0x05, 0x03, 0x11, 0x13, 0x06, 0x03, 0x11, 0x19, 0x0E, 0x00};
    // Likewise 87 + 20 = 107.
    EXPECT_TRUE(std::equal(std::begin(editTail), std::end(editTail), EditKeySet + 87));
}

TEST(DlCmd, SingleAndExtendedKeys) {
    struct Case {
        const char* name;
        bool edit;
        uint16_t key;
        uint8_t want;
    } cases[] = {
        {"Up", false, keys::Up, 2},
        {"PgDn", false, keys::PgDn, 5},
        {"F1", false, keys::F(1), 10},
        {"End", false, keys::End, 12},
        {"Esc", false, keys::Esc, 8},
        {"Enter", false, keys::Enter, 9},
        {"Space", false, keys::Space, 13},
        {"^E", false, keys::Ctrl('E'), 2},
        {"^C", false, keys::Ctrl('C'), 5},
        {"letter", false, keys::WordOfChar('a'), AlphaCmd},
        {"F2 unknown", false, keys::F(2), NoCmd},
        {"Ctrl-Break", true, keys::CtrlBreak, 4},
        {"Ctrl-Break in the list", false, keys::CtrlBreak, NoCmd},
        {"Ins", true, keys::Ins, 18},
        {"Ctrl-Left", true, keys::CtrlLeft, 10},
        {"Ctrl-Home", true, keys::CtrlHome, 15},
        {"Backspace", true, keys::Backspace, 12},
        {"Ctrl-Backspace", true, keys::CtrlBackspace, 12},
        {"^P", true, keys::Ctrl('P'), 2},
        {"^Y", true, keys::Ctrl('Y'), 16},
        {"digit", true, keys::WordOfChar('7'), AlphaCmd},
        {"Cyrillic", true, 0x00A0, AlphaCmd},
        {"tab", true, keys::Tab, NoCmd},
        {"F10", true, keys::F(10), NoCmd},
    };
    // The edit flag picks the table, and one key can differ between them: Ctrl-Break is command 4
    // in EditKeySet but NoCmd in PickKeySet. The key word must come back unchanged even when the
    // key is unknown, and after a single read.
    for (const Case& c : cases) {
        Got g = Command(c.edit ? std::span<const uint8_t>(EditKeySet) : std::span<const uint8_t>(PickKeySet), {c.key});
        EXPECT_EQ(g.cmd, c.want) << c.name;
        EXPECT_EQ(g.word, c.key) << c.name;
        EXPECT_EQ(g.reads, 1) << c.name;
    }
}

TEST(DlCmd, SecondKeyOfASequence) {
    uint16_t q = keys::Ctrl('Q');
    // ^Q r, ^Q R and ^Q ^R are the same command.
    for (uint16_t second : {keys::WordOfChar('r'), keys::WordOfChar('R'), keys::Ctrl('R')}) {
        Got g = Command(PickKeySet, {q, second});
        EXPECT_EQ(g.cmd, 11) << std::hex << second;
        // The word is the second key as typed, not the control letter it was matched as.
        EXPECT_EQ(g.word, second);
    }
    EXPECT_EQ(Command(PickKeySet, {q, keys::WordOfChar('c')}).cmd, 12);
    EXPECT_EQ(Command(EditKeySet, {q, keys::WordOfChar('y')}).cmd, 14);
    EXPECT_EQ(Command(EditKeySet, {q, keys::Ctrl('L')}).cmd, 5);
    // A second key that completes nothing drops both keys.
    EXPECT_EQ(Command(PickKeySet, {q, keys::WordOfChar('x')}).cmd, NoCmd);
    // Up alone is command 2 in this table, but as a second key it is used up along with ^Q and
    // does not count as a command of its own.
    EXPECT_EQ(Command(PickKeySet, {q, keys::Up}).cmd, NoCmd);
    EXPECT_EQ(Command(EditKeySet, {q, keys::WordOfChar('1')}).cmd, NoCmd);
}

TEST(DlCmd, WithoutMapCtrlKeysOnlyControlLettersComplete) {
    options.MapCtrlKeys = false;
    EXPECT_EQ(Command(PickKeySet, {keys::Ctrl('Q'), keys::WordOfChar('r')}).cmd, NoCmd);
    EXPECT_EQ(Command(PickKeySet, {keys::Ctrl('Q'), keys::Ctrl('R')}).cmd, 11);
    // The options are shared by all tests of the program, so the value the other tests rely on is
    // put back; a failed EXPECT above does not skip this line.
    options.MapCtrlKeys = true;
}

TEST(DlCmd, AnEntryShorterThanTheKeysReadCannotMatch) {
    // A longer entry before its own prefix: after ^Q x only the prefix
    // entry agrees on its one byte, which must not keep the read going.
    const uint8_t table[] = {0x03, 0x11, 0x01, 0x05, 0x02, 0x11, 0x06, 0x00};
    // If the short entry kept the read going, GetCommand would ask for a third key and NextKey
    // would report it.
    EXPECT_EQ(Command(table, {keys::Ctrl('Q'), keys::WordOfChar('x')}).cmd, NoCmd);
    // The letter a counts as ^A, byte 0x01, which completes the longer entry and gives 5.
    EXPECT_EQ(Command(table, {keys::Ctrl('Q'), keys::WordOfChar('a')}).cmd, 5);
}
