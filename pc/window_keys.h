// SDL key events as BIOS key words, and the window's keyboard buffer.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "pc/keyboard.h"

namespace pc {

// What a key press gives: a key word (>= 0), TypedKey when the key types a
// character that comes as SDL text input, or NoKey for keys the BIOS does
// not report (Shift alone, F11, ...).
constexpr int TypedKey = -1;
constexpr int NoKey = -2;
int WordOfKeyEvent(SDL_Keycode sym, SDL_Scancode code, uint16_t mod);

// The PC scan code of a key of the main block or the keypad (0: none).
uint8_t PcScanCode(SDL_Scancode code);

// The key word for a typed character (a Unicode code point): its code page
// 866 code with scan, or the scan code its key has when scan is 0; -1 for
// characters without a code or below 32.
int WordOfTypedChar(uint32_t cp, uint8_t scan);

// The window's keyboard: a BIOS-like buffer of 16 key words, filled by the
// event thread, read by the program thread. When a key script drives the
// program instead, the keys come from it and window keys are dropped.
class WindowKeys : public KeySource {
public:
    static constexpr size_t Capacity = 16;

    // Puts a key into the buffer; false when it is full (the key is lost,
    // as on the PC) unless force.
    bool Push(uint16_t word, bool force = false);
    // The program is to end through pc::Halt(0) at its next keyboard call;
    // a read that waits wakes up for it.
    void RequestHalt();
    // A close that the program takes as Esc (pc::CloseRequested): keys
    // pushed from now on are dropped, and a read or wait that finds no key
    // gives Esc at once (also one that waits already).
    void Close();
    bool HaltRequested();
    void SetScript(KeySource* script) { script_ = script; }
    // Called with every key handed to the program (the screen log).
    std::function<void(uint16_t word)> onRead;

    bool Test() override;
    uint16_t Read() override;
    void WaitAvailable() override;

private:
    void HaltIfAsked();
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<uint16_t> keys_;
    bool halt_ = false;
    bool closing_ = false;
    KeySource* script_ = nullptr;
};

}  // namespace pc
