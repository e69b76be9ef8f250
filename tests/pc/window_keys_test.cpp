/*
 * Tests the way from window key events to the keys a program reads. The first tests check the
 * translation of SDL keys and typed characters into BIOS key words, with the PC scan code in the
 * high byte and the character in the low one. The others push such words into the buffer and read
 * them back, often with a second thread in the part of the window's event thread, and cover a full
 * buffer, waiting, closing, a key script and a halt that ends the process.
 */
#include "pc/window_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "pc/key_script.h"
#include "pc/program.h"

namespace {

// Keys with a fixed meaning get their word straight from the event: Ctrl-A is scan code 0x1E with
// character 1, so 0x1E01. Keys that produce text give TypedKey instead, and their word is made
// from the character, as the next test shows. Keypad 8 falls on either side: Up without NumLock,
// typed text with it.
TEST(WindowKeyEvents, BiosKeyWords) {
    const uint16_t none = 0;
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode code;
        uint16_t mod;
        int word;
    } cases[] = {
        {SDLK_F1, SDL_SCANCODE_F1, none, 0x3B00},
        {SDLK_F10, SDL_SCANCODE_F10, none, 0x4400},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, 0x5400},
        {SDLK_F2, SDL_SCANCODE_F2, KMOD_LCTRL, 0x5F00},
        {SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, 0x7100},
        {SDLK_F11, SDL_SCANCODE_F11, none, pc::NoKey},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, none, 0x1C0D},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, none, 0x1C0D},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, 0x1C0A},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, none, 0x011B},
        {SDLK_TAB, SDL_SCANCODE_TAB, none, 0x0F09},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_RSHIFT, 0x0F00},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, none, 0x0E08},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 0x0E7F},
        {SDLK_UP, SDL_SCANCODE_UP, none, 0x4800},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, none, 0x5000},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, none, 0x4B00},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RCTRL, 0x7400},
        {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, 0x7700},
        {SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, 0x7500},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, none, 0x4900},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, none, 0x5100},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, 0x8400},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, 0x7600},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, none, 0x5200},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, none, 0x5300},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, 0x2C1A},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, 0x0000},  // Ctrl-Break
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, none, pc::NoKey},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, none, 0x4800},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, pc::TypedKey},
        {SDLK_a, SDL_SCANCODE_A, none, pc::TypedKey},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, pc::TypedKey},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, none, pc::TypedKey},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, pc::NoKey},
        {SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, pc::NoKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::WordOfKeyEvent(c.sym, c.code, c.mod), c.word) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
}

// The word joins the key's scan code and the character's one-byte code: 'a' on the A key is 0x1E
// and 0x61, so 0x1E61. Unicode Cyrillic is first turned into its DOS code, й into 0xA9. With scan
// code 0 the key is derived from the character, so Ж still gets 0x27. A character that has no word
// gives -1.
TEST(WindowKeyEvents, TypedCharacters) {
    EXPECT_EQ(pc::WordOfTypedChar('a', pc::PcScanCode(SDL_SCANCODE_A)), 0x1E61);
    EXPECT_EQ(pc::WordOfTypedChar('A', pc::PcScanCode(SDL_SCANCODE_A)), 0x1E41);
    EXPECT_EQ(pc::WordOfTypedChar(' ', pc::PcScanCode(SDL_SCANCODE_SPACE)), 0x3920);
    EXPECT_EQ(pc::WordOfTypedChar(0x0439, pc::PcScanCode(SDL_SCANCODE_Q)), 0x10A9);  // й on the Q key
    EXPECT_EQ(pc::WordOfTypedChar(0x0416, 0), 0x2786);                               // Ж, key unknown
    EXPECT_EQ(pc::WordOfTypedChar('7', pc::PcScanCode(SDL_SCANCODE_KP_7)), 0x4737);  // keypad digit
    EXPECT_EQ(pc::WordOfTypedChar(0x20AC, 0), -1);                                   // no code for €
    EXPECT_EQ(pc::WordOfTypedChar(0x263A, 0), -1);                                   // not typable
    EXPECT_EQ(pc::PcScanCode(SDL_SCANCODE_1), 0x02);
    EXPECT_EQ(pc::PcScanCode(SDL_SCANCODE_0), 0x0B);
    // Function keys have no entry here; their words come from WordOfKeyEvent.
    EXPECT_EQ(pc::PcScanCode(SDL_SCANCODE_F1), 0);
}

// Keypad codes run along the rows from the top, with minus and plus closing the first two: 7, 8,
// 9, minus are 0x47 to 0x4A, then 4, 5, 6, plus and 1, 2, 3. Keypad divide shares 0x35 with the
// main slash, and Enter gives 0, as its word comes from the key event.
TEST(WindowKeyEvents, PcScanCodesOfTheMainBlockAndTheKeypad) {
    struct Case {
        SDL_Scancode code;
        uint8_t scan;
    } cases[] = {
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_5, 0x06},
        {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D},
        {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
        {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_COMMA, 0x33},
        {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_1, 0x4F},
        {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_KP_DIVIDE, 0x35},
        {SDL_SCANCODE_RETURN, 0x00},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::PcScanCode(c.code), c.scan) << SDL_GetScancodeName(c.code);
}

TEST(WindowKeysBuffer, HoldsSixteenKeysInOrder) {
    pc::WindowKeys k;
    EXPECT_FALSE(k.Test());
    // Sixteen different words, 0x1E61 to 0x1E70, so that the reads below can check the order as
    // well as the count.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(k.Push(uint16_t(0x1E61 + i)));
    EXPECT_FALSE(k.Push(0x1C0D));       // full: lost, as on the PC
    EXPECT_TRUE(k.Push(0x011B, true));  // the window's close-as-Esc always gets in
    std::vector<uint16_t> seen;
    // Set after the pushes and still called 17 times, so it runs when a key is read, not when it
    // is pushed.
    k.onRead = [&](uint16_t w) { seen.push_back(w); };
    EXPECT_TRUE(k.Test());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(k.Read(), 0x1E61 + i);
    EXPECT_EQ(k.Read(), 0x011B);
    EXPECT_FALSE(k.Test());
    EXPECT_EQ(seen.size(), 17u);
}

// The delay makes it likely that the wait starts on an empty buffer, but the result is the same if
// the key comes first.
TEST(WindowKeysBuffer, ReadWaitsForTheEventThread) {
    pc::WindowKeys k;
    std::thread events([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        k.Push(0x4800);
    });
    k.WaitAvailable();
    EXPECT_EQ(k.Read(), 0x4800);
    // Joined before k goes out of scope, since the thread holds a reference to it.
    events.join();
}

// A close the program takes as Esc: keys already waiting are still read,
// later ones are dropped, and a read that waits, or one that finds nothing,
// gives Esc.
TEST(WindowKeysBuffer, ACloseEndsWaitingWithEsc) {
    pc::WindowKeys k;
    std::thread events([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        k.Push(0x1E61);
        k.Close();
        k.Push(0x1C0D);
    });
    EXPECT_EQ(k.Read(), 0x1E61);
    // The first read can return before the thread has reached Close; only after the join is it
    // certain that the close and the late Enter have both happened.
    events.join();
    EXPECT_FALSE(k.Test()) << "Enter came after the close";
    // Test reports no key after a close, yet Read gives Esc without waiting, and does so again on
    // the next call, so a program that leaves several nested screens by Esc is never stuck.
    EXPECT_EQ(k.Read(), 0x011B);
    k.WaitAvailable();
    EXPECT_EQ(k.Read(), 0x011B);
    pc::WindowKeys blocked;
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        blocked.Close();
    });
    EXPECT_EQ(blocked.Read(), 0x011B) << "a read that waits already";
    closer.join();
}

TEST(WindowKeysBuffer, ScriptTakesOverTheKeys) {
    std::vector<pc::ScriptItem> items;
    std::string err;
    ASSERT_TRUE(pc::ParseKeyScript("F1", items, err));
    pc::ScriptSource script(items, pc::ScriptHooks());
    pc::WindowKeys k;
    // The buffer gets only a pointer, so the script is declared first and outlives it.
    k.SetScript(&script);
    EXPECT_FALSE(k.Push(0x1C0D));  // window keys are dropped
    EXPECT_TRUE(k.Test());
    EXPECT_EQ(k.Read(), 0x3B00);
}

// Each case runs in a child process that must end with code 0. A keyboard call that returned would
// reach _Exit(99) and fail the test. In the first, a read already blocked is ended by another
// thread and ExitProc must have run; in the second, the halt comes before the call.
TEST(WindowKeysBufferDeath, CloseEndsABlockedReadThroughTheHandlers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static pc::WindowKeys k;
            pc::ExitProc = [] { std::fputs("handler ran\n", stderr); };
            std::thread([] {
                // The buffer is static, so this detached thread can use it without a capture and
                // without regard to the block's scope.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                k.RequestHalt();
            }).detach();
            k.Read();
            std::_Exit(99);
        },
        ::testing::ExitedWithCode(0), "handler ran");
    EXPECT_EXIT(
        {
            pc::WindowKeys k;
            k.Push(0x1E61);
            k.RequestHalt();
            k.Test();  // the next keyboard call ends the program, a waiting key or not
            std::_Exit(99);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
