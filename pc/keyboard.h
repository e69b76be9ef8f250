// The BIOS keyboard of the emulated PC: 16-bit key words (character code in
// the low byte, scan code in the high byte), a test for a waiting key, a
// blocking read and the keyboard flag byte at 0040:0017.
#pragma once
#include <cstdint>
#include <deque>

#include "pc/presenter.h"

namespace pc {

// Where key words come from: the window's events or a key script.
class KeySource {
public:
    virtual ~KeySource() = default;
    // BIOS 16h/01h: is a key waiting? Counts as one test of the keyboard.
    virtual bool Test() = 0;
    // BIOS 16h/00h: wait for a key and remove it from the buffer.
    virtual uint16_t Read() = 0;
    // Wait until a key is waiting, without removing it.
    virtual void WaitAvailable() = 0;
};

// A plain buffer of key words, the source used when no front end has
// installed one (unit tests push their keys into it). A read from an empty
// buffer means the program waits for a key that will never come: the
// machine ends as a key script that ran out does (exit status 3).
class BufferSource : public KeySource {
public:
    bool Test() override { return !keys.empty(); }
    uint16_t Read() override;
    void WaitAvailable() override;
    std::deque<uint16_t> keys;
};

// Every test, read and wait is also a point between two redraws, where the
// window may take a whole frame (pc/presenter.h).
class Keyboard {
public:
    bool Test() {
        presenter().AtKeyboard();
        ++tests;
        return Source().Test();
    }
    uint16_t Read() {
        presenter().AtKeyboard();
        return Source().Read();
    }
    void WaitAvailable() {
        presenter().AtKeyboard();
        Source().WaitAvailable();
    }

    // Insert-state bit of the flag byte.
    static constexpr uint8_t InsertBit = 0x80;
    uint8_t flags = 0;

    // Tests of the keyboard so far (the program's thread makes them all);
    // headless, they are the machine's clock (pc::RunSeconds).
    uint64_t tests = 0;

    // Installs a source; nullptr goes back to the plain buffer.
    void SetSource(KeySource* s) { source_ = s; }
    KeySource& Source() { return source_ ? *source_ : buffer; }

    // The plain buffer (see BufferSource).
    BufferSource buffer;

private:
    KeySource* source_ = nullptr;
};

Keyboard& keyboard();

}  // namespace pc
