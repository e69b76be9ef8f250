/*
 * Tests the key script from two sides: turning a script text into items, and playing those items
 * to a program through the keyboard calls Test, Read and WaitAvailable. The parse tests look at
 * the item list or at the error text. The ScriptRun fixture stands in for the machine: its hooks
 * show a fake screen and record snaps, ticks, keys and ends in order, so a test can compare them
 * with the keys it got. The death tests use default hooks, with which the end of the script ends
 * the process with status 3.
 */
#include "pc/key_script.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/program.h"

namespace {

using pc::ScriptItem;

// For scripts that must be good. A refused script is reported with its message but does not stop
// the caller, because a fatal assertion cannot stand in a function that returns a value; the
// caller goes on with the items there are.
std::vector<ScriptItem> parse(const std::string& s) {
    std::vector<ScriptItem> items;
    std::string err;
    EXPECT_TRUE(pc::ParseKeyScript(s, items, err)) << err;
    return items;
}

// Keeps only the words of the keys, in script order; waits, snaps and ticks drop out.
std::vector<uint16_t> words(const std::vector<ScriptItem>& items) {
    std::vector<uint16_t> w;
    for (const ScriptItem& it : items)
        if (it.kind == ScriptItem::Key) w.push_back(it.word);
    return w;
}

TEST(KeyScriptParse, EveryKindOfToken) {
    auto items = parse(
        "# a comment\nEnter F10 Ctrl-Break  # keys\n\"ab\" key 0x1234 wait 5 wait-text \"Ok?\"\n"
        "snap out.png tick 3 snap \"two words.png\" Esc");
    // Quoted text gives one item for each character and a command takes its argument into its own
    // item: 3 named keys, 2 characters, 1 key word, 5 commands and Esc make 12. The fatal check
    // guards the indexing below.
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(words(items), (std::vector<uint16_t>{0x1C0D, 0x4400, 0x0000, 0x1E61, 0x3062, 0x1234, 0x011B}));
    EXPECT_EQ(items[0].name, "Enter");
    EXPECT_EQ(items[3].name, "\"a\"");
    EXPECT_EQ(items[0].line, 2);
    EXPECT_EQ(items[6].kind, ScriptItem::Wait);
    EXPECT_EQ(items[6].count, 5);
    EXPECT_EQ(items[7].kind, ScriptItem::WaitText);
    EXPECT_EQ(items[7].text, "Ok?");
    EXPECT_EQ(items[8].kind, ScriptItem::Snap);
    EXPECT_EQ(items[8].text, "out.png");
    EXPECT_EQ(items[9].kind, ScriptItem::Tick);
    EXPECT_EQ(items[9].count, 3);
    EXPECT_EQ(items[10].text, "two words.png");
    EXPECT_EQ(items[10].line, 4);
}

TEST(KeyScriptParse, TextEscapesAndCodePage) {
    EXPECT_EQ(words(parse(R"("a\"b\\c #")")),
              (std::vector<uint16_t>{0x1E61, 0x2822, 0x3062, 0x2B5C, 0x2E63, 0x3920, 0x0423}));
    // The script is UTF-8, the key word holds the code page 866 byte: Ж becomes 0x86 on scan code
    // 0x27, which gives 0x2786.
    EXPECT_EQ(words(parse("\"Жё\"")), (std::vector<uint16_t>{0x2786, 0x29F1}));
    auto it = parse("wait-text \"Файл ═\"");
    // The text to wait for is kept in code page 866, like the cells it is compared with. It may
    // hold characters such as ═ that no key types, which text to be typed may not.
    EXPECT_EQ(it[0].text, "\x94\xA0\xA9\xAB \xCD");
}

TEST(KeyScriptParse, ErrorsNameTheLine) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"Enter\n\nFoo", "3: unknown key or command 'Foo'"},
        {"key 12", "1: key needs a key word"},
        {"key", "1: key needs a key word"},
        {"key 0x12345", "1: key needs a key word"},
        {"wait x", "1: wait needs a count"},
        {"wait -1", "1: wait needs a count"},
        {"tick", "1: tick needs a count"},
        {"\"abc", "1: text without its closing"},
        {"\"ab\ncd\"", "1: text without its closing"},
        {"\"a\\n\"", "1: unknown escape"},
        {"\"caf\xC3\xA9\"", "1: text has a character that code page 866 lacks (U+00E9)"},
        {"\"\xE2\x98\xBA\"", "1: text has a character no key types"},
        {"\"\"", "1: empty text"},
        {"\"ab\"Enter", "1: a blank must follow"},
        {"wait-text abc", "1: wait-text needs a text in double quotes"},
        {"wait-text", "1: wait-text needs a text"},
        {"snap", "1: snap needs a file name"},
        {"snap Enter", "1: snap needs a file name"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptItem> items;
        std::string err;
        EXPECT_FALSE(pc::ParseKeyScript(c.script, items, err)) << c.script;
        // A search from the end limited to position 0 finds the expected text only at the start of
        // the message, so the table need not give the whole message.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.script << " gave: " << err;
    }
}

TEST(KeyScriptParse, LoadNamesTheFile) {
    std::vector<ScriptItem> items;
    std::string err;
    EXPECT_FALSE(pc::LoadKeyScript("/nonexistent/keys.txt", items, err));
    // A file that cannot be read has no line to name; an error in the script puts the path before
    // the line, as the second half checks.
    EXPECT_EQ(err, "/nonexistent/keys.txt: cannot read the key script");
    char path[] = "/tmp/keyscriptXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "Enter\nwait\n";
    // The size less one leaves out the terminating zero, which would otherwise become part of the
    // script.
    ASSERT_EQ(write(fd, text, sizeof text - 1), ssize_t(sizeof text - 1));
    close(fd);
    EXPECT_FALSE(pc::LoadKeyScript(path, items, err));
    EXPECT_EQ(err, std::string(path) + ":2: wait needs a count (0 to 999999999)");
    unlink(path);
}

// A script run against a fake screen; the hooks record what happens.
struct Exhausted {};

// cells is a text screen of 25 rows by 80 columns, two bytes a cell: the character, then its
// attribute.
class ScriptRun : public ::testing::Test {
protected:
    // Starts a new source and drops the one before, but leaves events and ends alone, so a test
    // that starts several scripts sees their records one after the other. The hooks hold the
    // fixture and read shown and closes when called, so a test may change these in the middle of a
    // run.
    void start(const std::string& script) {
        pc::ScriptHooks h;
        h.shownCells = [this]() -> const uint8_t* { return shown ? cells : nullptr; };
        h.snap = [this](const std::string& f) { events.push_back("snap " + f); };
        h.tick = [this](long n) { events.push_back("tick " + std::to_string(n)); };
        h.keyRead = [this](uint16_t, const std::string& name) { events.push_back("key " + name); };
        // Throwing brings control back to the test, where the default would end the process.
        h.exhausted = [] { throw Exhausted(); };
        h.endAsClose = [this](bool waiting) {
            ends.push_back(waiting);
            return closes;
        };
        src = std::make_unique<pc::ScriptSource>(parse(script), h);
    }
    // Writes the characters only and leaves the attributes. Row 1, column 0 is cell 80, byte 160;
    // text that passes column 79 runs on into the next row.
    void show(int row, int col, const char* s) {
        for (size_t i = 0; s[i]; ++i) cells[(row * 80 + col + int(i)) * 2] = uint8_t(s[i]);
    }
    // Counts the tests that find no key; the one that finds it is not counted. A result equal to
    // limit means that no key came at all, and the limit keeps such a loop from running forever.
    int testsUntilKey(int limit = 100) {
        int n = 0;
        while (n < limit && !src->Test()) ++n;
        return n;
    }
    // The array has no initial values, so a search for text would otherwise read whatever lies in
    // memory.
    void SetUp() override {
        for (int i = 0; i < 4000; i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 7;
        }
    }
    uint8_t cells[4000];
    bool shown = true;
    bool closes = false;     // the end of the script is taken as a close
    std::vector<bool> ends;  // each time the script met its end: in a read or wait?
    std::vector<std::string> events;
    std::unique_ptr<pc::ScriptSource> src;
};

TEST_F(ScriptRun, KeysWithoutWaitsAreAllWaiting) {
    start("\"ab\" Enter");
    EXPECT_TRUE(src->Test());
    EXPECT_TRUE(src->Test());  // testing does not take the key
    EXPECT_EQ(src->Read(), 0x1E61);
    EXPECT_TRUE(src->Test());
    EXPECT_EQ(src->Read(), 0x3062);
    EXPECT_EQ(src->Read(), 0x1C0D);
    EXPECT_FALSE(src->Test());
    EXPECT_THROW(src->Read(), Exhausted);
    // Testing leaves no record; each key is recorded once, when it is read.
    EXPECT_EQ(events, (std::vector<std::string>{"key \"a\"", "key \"b\"", "key Enter"}));
}

TEST_F(ScriptRun, WaitCountsTestsFromWhereTheScriptGetsThere) {
    start("\"a\" wait 3 \"b\" wait 0 \"c\"");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(src->Test());  // 'a' waits; these tests do not count
    EXPECT_EQ(src->Read(), 0x1E61);
    EXPECT_EQ(testsUntilKey(), 3);  // tests 1..3 see nothing, the 4th sees 'b'
    EXPECT_EQ(src->Read(), 0x3062);
    EXPECT_EQ(testsUntilKey(), 0);  // wait 0 waits for nothing
    EXPECT_EQ(src->Read(), 0x2E63);
}

TEST_F(ScriptRun, BlockingCallsEndAWait) {
    start("wait 100 \"a\" wait 100 \"b\"");
    EXPECT_FALSE(src->Test());
    EXPECT_EQ(src->Read(), 0x1E61);  // the read finds no key: the rest of the wait is skipped
    src->WaitAvailable();            // the same, without taking the key
    // Nearly 100 tests of the second wait were left, so a key at the first test shows that the
    // wait was dropped and not just shortened.
    EXPECT_TRUE(src->Test());
    EXPECT_EQ(src->Read(), 0x3062);
}

TEST_F(ScriptRun, WaitTextWaitsForTheShownScreen) {
    start("wait-text \"READY\" \"a\"");
    EXPECT_EQ(testsUntilKey(10), 10);
    // The five letters lie in cells 77 to 81, next to each other in memory, so a search that
    // ignored the row ends would find them.
    show(0, 77, "REA");  // split over two rows: not standing there
    show(1, 0, "DY");
    EXPECT_FALSE(src->Test());
    shown = false;
    show(12, 40, "READY");
    EXPECT_FALSE(src->Test());  // no cells shown, nothing to find
    shown = true;
    EXPECT_TRUE(src->Test());
    EXPECT_EQ(src->Read(), 0x1E61);
}

TEST_F(ScriptRun, ReadWhileTextIsMissingEndsTheRun) {
    start("wait-text \"NEVER\" \"a\"");
    // While the program is held in a read it cannot draw the missing text, so waiting on would
    // never end; the script counts as run out although a key still follows.
    EXPECT_THROW(src->Read(), Exhausted);
    start("wait-text \"NEVER\"");
    EXPECT_THROW(src->WaitAvailable(), Exhausted);
    start("");
    EXPECT_THROW(src->WaitAvailable(), Exhausted);
}

TEST_F(ScriptRun, SnapAndTickHappenAfterEarlierKeysWereRead) {
    start("snap first.png \"a\" snap x.png tick 3 \"b\" snap last.png");
    // No key stands before the first snap, so the first keyboard call already makes it.
    EXPECT_TRUE(src->Test());
    EXPECT_EQ(events, (std::vector<std::string>{"snap first.png"}));
    EXPECT_TRUE(src->Test());  // done once
    EXPECT_EQ(src->Read(), 0x1E61);
    EXPECT_EQ(events.size(), 2u);  // 'a' was read; the snap waits for the next keyboard call
    EXPECT_TRUE(src->Test());
    EXPECT_EQ(src->Read(), 0x3062);
    // The read first does the snap left at the end of the script and only then reports the end, so
    // the last picture is not lost.
    EXPECT_THROW(src->Read(), Exhausted);
    EXPECT_EQ(events, (std::vector<std::string>{"snap first.png", "key \"a\"", "snap x.png", "tick 3", "key \"b\"",
                                                "snap last.png"}));
}

// While the program takes the end of the machine as Esc, the end of the
// script is a close: a test meets it and finds no key, and from then on
// every read gives Esc at once and a wait returns.
TEST_F(ScriptRun, AnEndTakenAsACloseGivesEsc) {
    closes = true;
    start("\"a\"");
    EXPECT_EQ(src->Read(), 0x1E61);
    EXPECT_FALSE(src->Test());
    // False, because the end was met in a test, which can answer without a key.
    EXPECT_EQ(ends, (std::vector<bool>{false}));
    EXPECT_EQ(src->Read(), 0x011B);
    EXPECT_EQ(src->Read(), 0x011B);
    src->WaitAvailable();
    EXPECT_FALSE(src->Test());
    EXPECT_EQ(ends.size(), 1u) << "met once";
    // An Esc given for the close is reported like a key of the script, once for each read; the
    // wait between them reports nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"key \"a\"", "key Esc", "key Esc"}));
}

TEST_F(ScriptRun, AReadThatWouldEndTheRunIsACloseInstead) {
    closes = true;
    start("wait-text \"NEVER\" \"a\"");
    // The text that never comes is taken as the end of the script, so the close gives Esc and the
    // "a" behind it is not delivered.
    EXPECT_EQ(src->Read(), 0x011B);
    EXPECT_EQ(ends, (std::vector<bool>{true}));
    start("");
    src->WaitAvailable();
    EXPECT_EQ(src->Read(), 0x011B);
    closes = false;
    start("");
    EXPECT_FALSE(src->Test());
    EXPECT_THROW(src->Read(), Exhausted);
    // The first two are the closes met in a read and in a wait. With the close refused the end is
    // not settled: the test asks and gets no key, then the read asks again and ends the run.
    EXPECT_EQ(ends, (std::vector<bool>{true, true, false, true}));
}

TEST(ScriptRunDeath, ScriptRunOutEndsWithStatus3AfterTheHandlers) {
    EXPECT_EXIT(
        {
            pc::ExitProc = [] { std::fputs("handler ran\n", stderr); };
            pc::ScriptSource src(parse("\"a\""), pc::ScriptHooks());
            src.Read();
            src.Read();
        },
        ::testing::ExitedWithCode(3), "handler ran");
    // Runs in a process of its own, so the handler installed above is not there.
    EXPECT_EXIT(
        {
            pc::ScriptSource src(parse("wait-text \"NEVER\" \"a\""), pc::ScriptHooks());
            src.WaitAvailable();
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
