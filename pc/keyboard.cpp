/*
 * Hands out key words from the front of a deque and ends the machine when none is left.
 */
#include "pc/keyboard.h"

#include "pc/program.h"

namespace pc {

uint16_t BufferSource::Read() {
    if (keys.empty()) KeysExhausted();
    uint16_t w = keys.front();
    keys.pop_front();
    return w;
}

void BufferSource::WaitAvailable() {
    if (keys.empty()) KeysExhausted();
}

Keyboard& keyboard() {
    static Keyboard k;
    return k;
}

}  // namespace pc
