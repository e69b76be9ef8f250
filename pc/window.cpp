// The window front end: the program runs on a thread of its own, a tick
// thread calls the timer vector 18.2 times a second, and this (the main)
// thread handles the window's events and presents the adapter at most 60
// times a second, whenever the picture changed, with frames the presenter
// found whole (pc/presenter.h).
#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "pc/adapter.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/front_ends.h"
#include "pc/keyboard.h"
#include "pc/keywords.h"
#include "pc/machine.h"
#include "pc/machine_state.h"
#include "pc/new_file.h"
#include "pc/presenter.h"
#include "pc/program.h"
#include "pc/program_state.h"
#include "pc/timer.h"
#include "pc/window_keys.h"
#include "pc/window_x11.h"

namespace pc {

namespace {

// How the end of the run comes to the main thread, which alone may shut
// SDL down: the thread, the event that tells it, and the status to end
// with. Set up by TakeOverEnd; FinalizeWindow (Halt's last step, on any
// thread) hands the status over.
class WindowEnd {
public:
    void TakeOver() {
        event_ = SDL_RegisterEvents(1);
        mainThread_ = std::this_thread::get_id();
    }
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
    bool IsFinish(const SDL_Event& e) const { return e.type == event_; }
    // Asks the main thread to end the run with status.
    void Ask(int status) {
        status_.store(status);
        SDL_Event e = {};
        e.type = event_;
        SDL_PushEvent(&e);
    }
    int Status() const { return status_.load(); }

private:
    std::atomic<int> status_{-1};
    std::thread::id mainThread_;
    Uint32 event_ = 0;
};

WindowEnd& windowEnd() {
    static WindowEnd* e = new WindowEnd;
    return *e;
}

// The closes of the window and its loss, as the main thread meets them:
// how many closes came, whether the loss was told, and whether the window
// or the whole display is gone (the thread that ends the run asks that
// too). After the display went, the main thread is stuck in Xlib and SDL
// cannot be called.
class WindowCloses {
public:
    // How long a close that ends the run during a save lets the save go on.
    static constexpr std::chrono::milliseconds SaveGrace{2000};

    void Close();
    // The loss of the window is a close, told once.
    void TellLost();
    // The X11 watch met the loss; connection: the display is gone.
    void Lost(bool connection);
    bool WindowLost() const { return windowLost_.load(); }
    bool DisplayGone() const { return displayGone_.load(); }
    // The program's name, for the line a close may write.
    const char* program = "";

private:
    void EndIfSaving();

    int closes_ = 0;
    bool lossTold_ = false;
    std::atomic<bool> windowLost_{false}, displayGone_{false};
};

WindowCloses& windowCloses() {
    static WindowCloses* c = new WindowCloses;
    return *c;
}

// The window's keyboard (see pc/window_keys.h): filled by the main
// thread's events, read by the program's.
WindowKeys& windowKeys() {
    static WindowKeys* k = new WindowKeys;
    return *k;
}

// Halt's last step on the window: the main thread shuts SDL down and ends
// the process; the calling thread waits for that.
void FinalizeWindow(int status) {
    if (windowEnd().OnMainThread() || windowCloses().DisplayGone()) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);  // a fault on the event thread, or no display left
    }
    windowEnd().Ask(status);
    for (;;) pause();
}

void TickLoop() {
    ProtectThread();
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(54925439);  // 65536 / 1193182 s
    auto next = clock::now();
    for (;;) {
        next += period;
        std::this_thread::sleep_until(next);
        RunTicks(1);
    }
}

void ProgramLoop(const ProgramMain& programMain) {
    ProtectThread();
    RunProgram(programMain);
}

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int scale = 2;
    std::vector<uint8_t> frame = std::vector<uint8_t>(size_t(ScreenWidth) * ScreenHeight);

    // Shows the frame.
    void Show() {
        void* pixels;
        int pitch;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < ScreenHeight; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                const uint8_t* src = frame.data() + y * ScreenWidth;
                for (int x = 0; x < ScreenWidth; ++x) row[x] = 0xFF000000u | EgaPalette[src[x] & 15];
            }
            SDL_UnlockTexture(texture);
        }
        SDL_Rect dst{0, 0, ScreenWidth * scale, ScreenHeight * scale};
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        SDL_RenderPresent(renderer);
    }

    void Close() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// SDL_Init with what SDL's video drivers and the libraries under them print
// kept off standard error (without a display, Wayland's says that
// XDG_RUNTIME_DIR is not set): the machine says itself what went wrong. No
// other thread runs yet.
bool InitVideoQuietly() {
    std::fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    const bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    return ok;
}

// A close of the window, or its loss. While the program takes it as Esc,
// the first one asks it to end, and a further one ends the run only during
// a save (the program is finishing). Otherwise the first close ends the
// program through its termination handlers and a second one at once.
void WindowCloses::Close() {
    ++closes_;
    if (CloseActsAsEsc()) {
        if (CloseRequested()) EndIfSaving();
        RequestClose();
        windowKeys().Close();
    } else if (closes_ >= 2) {
        dos::newFiles().CallOff();  // no new file is left behind half-way
        std::_Exit(0);
    } else {
        windowKeys().RequestHalt();
    }
}

// During a save the run ends: the save has SaveGrace to finish (writing a
// map takes milliseconds) and is then called off where it stands; the
// status says whether the file was saved (see pc::BeginSave). A save that
// ended meanwhile leaves the end to the program.
void WindowCloses::EndIfSaving() {
    const SaveState::CallOffResult r = saveState().CallOff(SaveGrace);
    if (!r.during) return;
    if (!r.saved)
        std::fprintf(stderr, "%s: ended by a second close during the save of %s: not saved, the file is as it was\n",
                     program, r.file.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(r.saved ? runEnd().StatusFor(0) : 1);
}

void WindowCloses::TellLost() {
    if (!lossTold_) Close();
    lossTold_ = true;
}

// Called by the X11 watch, on the main thread, from inside an SDL call: the
// main loop tells the program, unless the display is gone, after which the
// main loop never runs again.
void WindowCloses::Lost(bool connection) {
    windowLost_.store(true);
    if (connection) {
        displayGone_.store(true);
        TellLost();
    }
}

// Starts SDL's video. Without a display SDL falls back to drivers that
// show nothing; unless the user asked for one of them, that is no display.
// False after the message that says what to do instead.
bool OpenVideo(const char* programName) {
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const char* problem = nullptr;
    if (!InitVideoQuietly()) {
        problem = SDL_GetError();
    } else if (const char* driver = SDL_GetCurrentVideoDriver();
               !driverChosen && driver &&
               (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        problem = "no display";
        SDL_Quit();
    }
    if (!problem) return true;
    std::fprintf(stderr,
                 "%s: cannot open a window: %s\n"
                 "Without a display, run it with --video headless and a key script (--keys FILE),\n"
                 "or watch ./run demo.\n",
                 programName, problem);
    return false;
}

// Makes the window, its renderer (a software one when no other can be had)
// and the texture the frame goes into. False after a message, with SDL shut
// down.
bool OpenScreen(Screen& screen, int scale, const char* programName) {
    screen.scale = scale;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Hidden until the renderer is made: making it may replace the window
    // by one of another visual, and only the final window is to be seen.
    screen.window = SDL_CreateWindow(programName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
                                     ScreenHeight * scale, SDL_WINDOW_HIDDEN);
    if (screen.window) screen.renderer = SDL_CreateRenderer(screen.window, -1, 0);
    if (screen.window && !screen.renderer)
        screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_SOFTWARE);
    if (screen.renderer)
        screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           ScreenWidth, ScreenHeight);
    if (screen.texture) return true;
    std::fprintf(stderr,
                 "%s: cannot open a window: %s\n"
                 "Run it with --video headless and a key script (--keys FILE), or watch ./run demo.\n",
                 programName, SDL_GetError());
    screen.Close();
    return false;
}

// Shows the window, watches it for its loss, and makes the end of the run
// come to this thread.
void TakeOverEnd(Screen& screen) {
    SDL_ShowWindow(screen.window);
    WatchX11Window(screen.window, [](bool connection) { windowCloses().Lost(connection); });
    windowEnd().TakeOver();
    SetFinalizer(FinalizeWindow);
}

// The window's keys become the keyboard: typed ones, or the script's while
// one drives the program; every key handed over goes to the screen log.
void InstallKeys(std::unique_ptr<ScriptSource> script) {
    static std::unique_ptr<ScriptSource> scriptSource;
    scriptSource = std::move(script);
    windowKeys().SetScript(scriptSource.get());
    windowKeys().onRead = [](uint16_t w) {
        if (ScreenLog* log = ActiveScreenLog()) log->Frame("key " + keys::NameOfWord(w));
    };
    keyboard().SetSource(&windowKeys());
    SDL_StartTextInput();
}

// What the event loop carries from one event to the next.
struct EventState {
    bool exposed = true;    // the window must be drawn again though the frame is the same
    uint8_t typedScan = 0;  // scan code of the key whose text input is still to come
};

// The end of the run, asked for by FinalizeWindow on another thread.
[[noreturn]] void Finish(Screen& screen) {
    if (!windowCloses().WindowLost()) screen.Close();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(windowEnd().Status());
}

// A key press: a key word into the buffer, or the scan code for the text
// input that follows.
void OnKeyDown(const SDL_KeyboardEvent& key, EventState& state) {
    int w = WordOfKeyEvent(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    state.typedScan = 0;
    if (w >= 0) windowKeys().Push(uint16_t(w));
    else if (w == TypedKey) state.typedScan = PcScanCode(key.keysym.scancode);
}

// Typed text: one key word per character, the first with the scan code of
// the key that typed it.
void OnTextInput(const SDL_TextInputEvent& text, EventState& state) {
    std::vector<uint32_t> cps;
    if (!cp866::DecodeUtf8(text.text, cps)) return;
    for (uint32_t cp : cps) {
        int w = WordOfTypedChar(cp, state.typedScan);
        state.typedScan = 0;
        if (w >= 0) windowKeys().Push(uint16_t(w));
    }
}

void HandleEvent(const SDL_Event& e, Screen& screen, EventState& state) {
    if (windowEnd().IsFinish(e)) Finish(screen);
    switch (e.type) {
    case SDL_QUIT: windowCloses().Close(); break;
    case SDL_KEYDOWN: OnKeyDown(e.key, state); break;
    case SDL_TEXTINPUT: OnTextInput(e.text, state); break;
    case SDL_WINDOWEVENT: state.exposed = true; break;
    default: break;
    }
}

// The presenter's frame period: at most 60 frames a second, and the phases
// of the text cursor and of blinking text that the last shown frame had.
struct FrameClock {
    static constexpr Uint32 FrameMs = 1000 / 60 + 1;
    Uint32 nextFrame = SDL_GetTicks();
    bool lastBlink = true, lastCursor = true;

    // Milliseconds to wait for events before the next frame is due (at
    // least 1).
    int Wait() const {
        int wait = int(nextFrame - SDL_GetTicks());
        return wait > 0 ? wait : 1;
    }
};

// Once a frame period: shows a new whole frame, or the old one again when
// the window was exposed.
void PresentIfDue(Screen& screen, FrameClock& clock, EventState& state) {
    const Uint32 now = SDL_GetTicks();
    if (int(now - clock.nextFrame) < 0) return;
    clock.nextFrame = now + FrameClock::FrameMs;
    // Text mode: the cursor blinks every 16 frames of the EGA's 60 Hz,
    // blinking text every 32.
    bool cursorOn = (now / 267) % 2 == 0, blinkOn = (now / 533) % 2 == 0;
    bool text = adapter().Mode() == 3;
    bool phase = text && (cursorOn != clock.lastCursor || blinkOn != clock.lastBlink);
    if (presenter().Next(screen.frame, blinkOn, cursorOn, phase)) {
        screen.Show();
        state.exposed = false;
        clock.lastBlink = blinkOn;
        clock.lastCursor = cursorOn;
    } else if (state.exposed) {
        screen.Show();
        state.exposed = false;
    }
}

// The main thread's work until the run ends: the window's events as they
// come, and a frame whenever one is due.
[[noreturn]] void EventLoop(Screen& screen) {
    FrameClock clock;
    EventState state;
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, clock.Wait())) {
            do HandleEvent(e, screen, state);
            while (SDL_PollEvent(&e));
        }
        if (windowCloses().WindowLost()) {
            windowCloses().TellLost();  // nothing can be shown any more
            continue;
        }
        PresentIfDue(screen, clock, state);
    }
}

}  // namespace

int RunWindow(const Options& o, std::unique_ptr<ScriptSource> script, const char* programName,
              const ProgramMain& programMain) {
    if (!OpenVideo(programName)) return 1;
    windowCloses().program = programName;
    static Screen screen;
    if (!OpenScreen(screen, o.scale, programName)) return 1;
    TakeOverEnd(screen);
    InstallKeys(std::move(script));
    std::thread(TickLoop).detach();
    std::thread(ProgramLoop, programMain).detach();
    EventLoop(screen);
}

}  // namespace pc
