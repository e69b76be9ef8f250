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
        int scan = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
        return (scan + n) << 8;
    }
    if (code == SDL_SCANCODE_PAUSE) return ctrl ? 0x0000 : NoKey;  // Ctrl-Break
    // Keypad keys act as cursor keys while Num Lock is off.
    if (!numLock) {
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
        case SDLK_KP_5: return NoKey;
        default: break;
        }
    }
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ctrl ? 0x1C0A : 0x1C0D;
    case SDLK_ESCAPE: return 0x011B;
    case SDLK_TAB: return shift ? 0x0F00 : 0x0F09;
    case SDLK_BACKSPACE: return ctrl ? 0x0E7F : 0x0E08;
    case SDLK_UP: return 0x4800;
    case SDLK_DOWN: return 0x5000;
    case SDLK_LEFT: return ctrl ? 0x7300 : 0x4B00;
    case SDLK_RIGHT: return ctrl ? 0x7400 : 0x4D00;
    case SDLK_HOME: return ctrl ? 0x7700 : 0x4700;
    case SDLK_END: return ctrl ? 0x7500 : 0x4F00;
    case SDLK_PAGEUP: return ctrl ? 0x8400 : 0x4900;
    case SDLK_PAGEDOWN: return ctrl ? 0x7600 : 0x5100;
    case SDLK_INSERT: return 0x5200;
    case SDLK_DELETE: return 0x5300;
    default: break;
    }
    if (ctrl && !alt) {
        if (sym >= SDLK_a && sym <= SDLK_z) {
            char letter = char('a' + (sym - SDLK_a));
            return keys::ScanOfChar(uint8_t(letter)) << 8 | (letter - 'a' + 1);
        }
        return NoKey;
    }
    // Keys that type come back as text input; anything else gives nothing.
    if ((sym >= 32 && sym < 127) || PcScanCode(code) != 0) return TypedKey;
    return NoKey;
}

uint8_t PcScanCode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return keys::ScanOfChar(uint8_t('a' + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return uint8_t(0x02 + (code - SDL_SCANCODE_1));
    switch (code) {
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    default: return 0;
    }
}

int WordOfTypedChar(uint32_t cp, uint8_t scan) {
    int code = cp866::FromUnicode(cp);
    if (code < 32 || code == 127) return -1;
    if (!scan) scan = keys::ScanOfChar(uint8_t(code));
    return scan << 8 | code;
}

namespace {
constexpr uint16_t EscWord = 0x011B;
}  // namespace

bool WindowKeys::push(uint16_t word, bool force) {
    {
        std::lock_guard g(m_);
        if (script_ || closing_) return false;
        if (keys_.size() >= Capacity && !force) return false;
        keys_.push_back(word);
    }
    cv_.notify_all();
    return true;
}

void WindowKeys::requestHalt() {
    {
        std::lock_guard g(m_);
        halt_ = true;
    }
    cv_.notify_all();
}

void WindowKeys::close() {
    {
        std::lock_guard g(m_);
        closing_ = true;
    }
    cv_.notify_all();
}

bool WindowKeys::haltRequested() {
    std::lock_guard g(m_);
    return halt_;
}

void WindowKeys::haltIfAsked() {
    if (haltRequested()) Halt(0);
}

// With a script the keys come from it until a close; from then on the
// buffer is all there is.
bool WindowKeys::test() {
    haltIfAsked();
    {
        std::lock_guard g(m_);
        if (!keys_.empty()) return true;
        if (closing_ || !script_) return false;
    }
    return script_->test();
}

uint16_t WindowKeys::read() {
    haltIfAsked();
    uint16_t w;
    {
        std::unique_lock lk(m_);
        if (script_ && !closing_ && keys_.empty()) {
            lk.unlock();
            return script_->read();
        }
        cv_.wait(lk, [&] { return halt_ || closing_ || !keys_.empty(); });
        if (halt_) {
            lk.unlock();
            Halt(0);
        }
        if (keys_.empty()) {
            w = EscWord;  // closing: nothing more will come
        } else {
            w = keys_.front();
            keys_.pop_front();
        }
    }
    if (onRead) onRead(w);
    return w;
}

void WindowKeys::waitAvailable() {
    haltIfAsked();
    std::unique_lock lk(m_);
    if (script_ && !closing_ && keys_.empty()) {
        lk.unlock();
        return script_->waitAvailable();
    }
    cv_.wait(lk, [&] { return halt_ || closing_ || !keys_.empty(); });
    if (halt_) {
        lk.unlock();
        Halt(0);
    }
}

}  // namespace pc
