/*
 * Turns SDL key events into key words and carries them from the thread that pushes to the thread
 * that reads. WordOfKeyEvent settles the keys that have a fixed word; for TypedKey the character
 * itself goes through WordOfTypedChar. Push, RequestHalt and Close change the shared state under
 * m_ and then notify cv_, so that a waiting read looks again. Test, Read and WaitAvailable ask in
 * the same order: halt, buffered keys, then the script unless a close has come.
 */
#include "pc/window_keys.h"

#include "pc/cp866.h"
#include "pc/keywords.h"
#include "pc/program.h"

namespace pc {

int WordOfKeyEvent(SDL_Keycode sym, SDL_Scancode code, uint16_t mod) {
    const bool ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT, alt = mod & KMOD_ALT;
    const bool numLock = mod & KMOD_NUM;
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        int n = int(sym - SDLK_F1);
        // Alt wins over Ctrl, and Ctrl over Shift, when several are held. Each base is the scan
        // code of F1 in its row, so F3 (n = 2) gives base + 2.
        int scan = alt ? keys::AltF1Scan : ctrl ? keys::CtrlF1Scan : shift ? keys::ShiftF1Scan : keys::F1Scan;
        return keys::Word(uint8_t(scan + n));
    }
    if (code == SDL_SCANCODE_PAUSE) return ctrl ? keys::CtrlBreak : NoKey;
    // Keypad keys act as cursor keys while Num Lock is off.
    if (!numLock) {
        // Only sym is rewritten; code keeps the physical key. With Num Lock on, a keypad digit
        // without Ctrl ends as TypedKey at the last test, because PcScanCode has an entry for it.
        switch (sym) {
        case SDLK_KP_8: sym = SDLK_UP; break;
        case SDLK_KP_2: sym = SDLK_DOWN; break;
        case SDLK_KP_4: sym = SDLK_LEFT; break;
        case SDLK_KP_6: sym = SDLK_RIGHT; break;
        case SDLK_KP_7: sym = SDLK_HOME; break;
        case SDLK_KP_1: sym = SDLK_END; break;
        case SDLK_KP_9: sym = SDLK_PAGEUP; break;
        case SDLK_KP_3: sym = SDLK_PAGEDOWN; break;
        case SDLK_KP_0: sym = SDLK_INSERT; break;
        case SDLK_KP_PERIOD: sym = SDLK_DELETE; break;
        // Must leave here: PcScanCode knows this key too, so further down it would count as
        // TypedKey.
        case SDLK_KP_5: return NoKey;
        default: break;
        }
    }
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ctrl ? keys::CtrlEnter : keys::Enter;
    case SDLK_ESCAPE: return keys::Esc;
    case SDLK_TAB: return shift ? keys::ShiftTab : keys::Tab;
    case SDLK_BACKSPACE: return ctrl ? keys::CtrlBackspace : keys::Backspace;
    case SDLK_UP: return keys::Up;
    case SDLK_DOWN: return keys::Down;
    case SDLK_LEFT: return ctrl ? keys::CtrlLeft : keys::Left;
    case SDLK_RIGHT: return ctrl ? keys::CtrlRight : keys::Right;
    case SDLK_HOME: return ctrl ? keys::CtrlHome : keys::Home;
    case SDLK_END: return ctrl ? keys::CtrlEnd : keys::End;
    case SDLK_PAGEUP: return ctrl ? keys::CtrlPgUp : keys::PgUp;
    case SDLK_PAGEDOWN: return ctrl ? keys::CtrlPgDn : keys::PgDn;
    case SDLK_INSERT: return keys::Ins;
    case SDLK_DELETE: return keys::Del;
    default: break;
    }
    // Ctrl with Alt passes on to the test for typing keys, since AltGr can be reported as that
    // pair. Ctrl without Alt types nothing.
    if (ctrl && !alt) {
        if (sym >= SDLK_a && sym <= SDLK_z) return keys::Ctrl(char('a' + (sym - SDLK_a)));
        return NoKey;
    }
    // Keys that type come back as text input; anything else gives nothing.
    if ((sym >= 32 && sym < 127) || PcScanCode(code) != 0) return TypedKey;
    // F11 ends here: its sym lies above 126 and PcScanCode gives 0. A Cyrillic letter has a sym
    // above 126 as well, but its key has a scan code, so it gave TypedKey.
    return NoKey;
}

uint8_t PcScanCode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return keys::ScanOfAscii(char('a' + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return keys::ScanOfAscii(char('1' + (code - SDL_SCANCODE_1)));
    switch (code) {
    case SDL_SCANCODE_0: return keys::ScanOfAscii('0');
    case SDL_SCANCODE_MINUS: return keys::ScanOfAscii('-');
    case SDL_SCANCODE_EQUALS: return keys::ScanOfAscii('=');
    case SDL_SCANCODE_LEFTBRACKET: return keys::ScanOfAscii('[');
    case SDL_SCANCODE_RIGHTBRACKET: return keys::ScanOfAscii(']');
    case SDL_SCANCODE_SEMICOLON: return keys::ScanOfAscii(';');
    case SDL_SCANCODE_APOSTROPHE: return keys::ScanOfAscii('\'');
    case SDL_SCANCODE_GRAVE: return keys::ScanOfAscii('`');
    case SDL_SCANCODE_BACKSLASH: return keys::ScanOfAscii('\\');
    case SDL_SCANCODE_COMMA: return keys::ScanOfAscii(',');
    case SDL_SCANCODE_PERIOD: return keys::ScanOfAscii('.');
    case SDL_SCANCODE_SLASH: return keys::ScanOfAscii('/');
    case SDL_SCANCODE_SPACE: return keys::SpaceScan;
    case SDL_SCANCODE_KP_MULTIPLY: return keys::PadStarScan;
    case SDL_SCANCODE_KP_7: return keys::HomeScan;
    case SDL_SCANCODE_KP_8: return keys::UpScan;
    case SDL_SCANCODE_KP_9: return keys::PgUpScan;
    case SDL_SCANCODE_KP_MINUS: return keys::PadMinusScan;
    case SDL_SCANCODE_KP_4: return keys::LeftScan;
    case SDL_SCANCODE_KP_5: return keys::PadFiveScan;
    case SDL_SCANCODE_KP_6: return keys::RightScan;
    case SDL_SCANCODE_KP_PLUS: return keys::PadPlusScan;
    case SDL_SCANCODE_KP_1: return keys::EndScan;
    case SDL_SCANCODE_KP_2: return keys::DownScan;
    case SDL_SCANCODE_KP_3: return keys::PgDnScan;
    case SDL_SCANCODE_KP_0: return keys::InsScan;
    case SDL_SCANCODE_KP_PERIOD: return keys::DelScan;
    case SDL_SCANCODE_KP_DIVIDE: return keys::ScanOfAscii('/');  // the PC gives it the scan code of /
    default: return 0;
    }
}

int WordOfTypedChar(uint32_t cp, uint8_t scan) {
    int code = cp866::FromUnicode(cp);
    if (code < 32 || code == 127) return -1;
    if (!scan) scan = keys::ScanOfChar(uint8_t(code));
    // Scan code in the high byte, character in the low one: scan 0x1E with 'A' (0x41) gives
    // 0x1E41.
    return scan << 8 | code;
}

bool WindowKeys::Push(uint16_t word, bool force) {
    {
        std::lock_guard g(m_);
        // force lifts only the capacity limit below; a script or a close still refuses the key.
        if (script_ || closing_) return false;
        if (keys_.size() >= Capacity && !force) return false;
        keys_.push_back(word);
    }
    cv_.notify_all();
    return true;
}

void WindowKeys::RequestHalt() {
    {
        std::lock_guard g(m_);
        // Set under m_, or a reader could test the flag, miss the notify and sleep on. No method
        // clears it again.
        halt_ = true;
    }
    cv_.notify_all();
}

void WindowKeys::Close() {
    {
        std::lock_guard g(m_);
        // Keys already in the buffer stay and are read before the first Esc.
        closing_ = true;
    }
    cv_.notify_all();
}

bool WindowKeys::HaltRequested() {
    std::lock_guard g(m_);
    return halt_;
}

void WindowKeys::HaltIfAsked() {
    if (HaltRequested()) Halt(0);
}

// With a script the keys come from it until a close; from then on the
// buffer is all there is.
bool WindowKeys::Test() {
    HaltIfAsked();
    {
        std::lock_guard g(m_);
        if (!keys_.empty()) return true;
        if (closing_ || !script_) return false;
    }
    return script_->Test();
}

uint16_t WindowKeys::Read() {
    HaltIfAsked();
    uint16_t w;
    {
        std::unique_lock lk(m_);
        if (script_ && !closing_ && keys_.empty()) {
            lk.unlock();
            return script_->Read();
        }
        cv_.wait(lk, [&] { return halt_ || closing_ || !keys_.empty(); });
        if (halt_) {
            // Halt must not start with m_ held: the mutex is not recursive, so a call back into
            // this object would block.
            lk.unlock();
            Halt(0);
        }
        if (keys_.empty()) {
            w = keys::Esc;  // closing: nothing more will come
        } else {
            w = keys_.front();
            keys_.pop_front();
        }
    }
    // Runs outside the lock, so the callback may itself call Push or HaltRequested.
    if (onRead) onRead(w);
    return w;
}

void WindowKeys::WaitAvailable() {
    HaltIfAsked();
    std::unique_lock lk(m_);
    if (script_ && !closing_ && keys_.empty()) {
        lk.unlock();
        return script_->WaitAvailable();
    }
    // Takes nothing out. After a close it can return with an empty buffer; the Read that follows
    // then gives Esc.
    cv_.wait(lk, [&] { return halt_ || closing_ || !keys_.empty(); });
    if (halt_) {
        lk.unlock();
        Halt(0);
    }
}

}  // namespace pc
