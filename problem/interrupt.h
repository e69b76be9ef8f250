// What interrupts a training: a key (or a close of the machine) noticed by
// the walk, or a line search that gave up. Raised by the walk and the
// search, read by the training loop; one state at a time, with the key
// word of the latest key.
#pragma once
#include <cstdint>

#include "pc/keys.h"

namespace probl {

class Interrupt {
public:
    enum class State : uint8_t {
        None,       // the training goes on
        FirstKey,   // a key came: the walk and the search in progress finish, then its command runs
        Close,      // the machine asks the program to end: as a first Esc
        SecondKey,  // a further key broke the walk off; the latest key's command runs now
        GaveUp,     // the line search gave up: the training starts afresh (a key that came before still runs)
    };

    State state() const { return state_; }
    // The key word of the latest key (LastKey), 0 when none.
    uint16_t Key() const { return key_; }
    void SetKey(uint16_t key) { key_ = key; }

    // Something happened since the training last went on.
    bool Pending() const { return state_ != State::None; }
    // A key (or a close) came since the training last went on; a search
    // that gave up brings none of its own.
    bool KeyCame() const { return state_ != State::None && (state_ != State::GaveUp || key_ != 0); }
    // The walk in progress is over now (a second key, or the search gave up).
    bool BreaksOff() const { return state_ == State::SecondKey || state_ == State::GaveUp; }
    // The key asks to end the training (Esc, or a close).
    bool Quits() const { return (key_ & 0xFF) == pc::keys::EscChar; }

    // Raised by the walk: a key while none had come, a further one, or a
    // close of the machine.
    void Key(uint16_t key) {
        state_ = KeyCame() ? State::SecondKey : State::FirstKey;
        key_ = key;
    }
    void Close() {
        key_ = pc::keys::Esc;
        state_ = State::Close;
    }
    // Raised by the line search.
    void GiveUp() { state_ = State::GaveUp; }

    // Read by the training loop: the training goes on (the key word stays
    // until the command has cleared it).
    void Resume() { state_ = State::None; }
    // Nothing pending, no key.
    void Clear() {
        state_ = State::None;
        key_ = 0;
    }

private:
    State state_ = State::None;
    uint16_t key_ = 0;
};

}  // namespace probl
