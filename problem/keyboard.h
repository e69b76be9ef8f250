// The keyboard as the walk and the training loop poll it: Teacher's is the
// screen layer's key input (problem/walk_screen.h); a caller without a
// keyboard trains a number of polls and then stops as Esc stops
// (PollsThenEsc).
#pragma once
#include <cstdint>

#include "pc/keys.h"
#include "pc/machine.h"

namespace probl {

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Is a key waiting? One test of the keyboard.
    virtual bool KeyPressed() = 0;
    // The waiting key word, taken.
    virtual uint16_t ReadKey() = 0;
    // Whether the machine asks the program to end (a close of the window,
    // the end of a key script), taken now.
    virtual bool TakeClose() = 0;
};

// No key for `polls` tests of the keyboard, then Esc; once Esc is read, no
// key more and the end of the keys is a close, as the end of a key script
// "wait N Esc" is while Teacher trains. Its clock counts a microsecond a
// test, as headless Teacher's does.
class PollsThenEsc : public Keyboard {
public:
    explicit PollsThenEsc(long polls) : left_(polls) {}

    bool KeyPressed() override {
        ++tests_;
        if (read_) {
            ended_ = true;
            return false;
        }
        if (left_ > 0) {
            --left_;
            return false;
        }
        return true;
    }
    uint16_t ReadKey() override {
        read_ = true;
        return pc::keys::Esc;
    }
    bool TakeClose() override { return ended_; }

    // Tests of the keyboard so far, and the time they stand for.
    long Tests() const { return tests_; }
    double Seconds() const { return double(tests_) * pc::VirtualSecondsPerTest; }

private:
    long left_;
    long tests_ = 0;
    bool read_ = false, ended_ = false;
};

}  // namespace probl
