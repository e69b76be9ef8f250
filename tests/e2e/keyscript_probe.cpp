// A small program on the emulated PC for whole-machine tests: it shows what
// it reads, writes every key word to standard output and acts on a few
// letters:
//   g  graphics mode 16 with a test picture     t  back to text mode 3
//   c  test the keyboard until a key waits (at most 1000 times), report count
//   w  wait for a key without reading it        T  report the timer ticks
//   d  change into the directory "sub"          q  end (main returns)
//   x  throw an exception                       s  raise SIGSEGV
//   e  closing the window acts as Esc from now on
//   r  the save below renames its new file over probe.map before it waits
// Once the machine asks it to end (pc::CloseRequested), the next key it
// reads (an Esc) starts a save of probe.map that takes 10 s: it writes a
// new file, named from the start, waits, and renames it over probe.map
// (with r: renames, then waits); then main returns. Its termination handler
// puts text mode back and says so on stderr.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "pc/adapter.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/new_file.h"
#include "pc/program.h"
#include "pc/timer.h"

namespace {

pc::ExitHandler savedExit = nullptr;
uint8_t graphicsCells[pc::TextPageBytes];
std::string typed;
int line = 3;
bool renameFirst = false;

uint8_t* cells() { return pc::adapter().Mode() == 3 ? pc::adapter().TextMemory() : graphicsCells; }

// Screen writes hold the adapter's drawing lock, as the screen layer's do,
// so that the window presents whole pictures.
void put(int row, int col, const std::string& s, uint8_t attr) {
    uint8_t* c = cells();
    for (size_t i = 0; i < s.size() && col + int(i) < pc::TextCols; ++i) {
        c[(row * pc::TextCols + col + int(i)) * 2] = uint8_t(s[i]);
        c[(row * pc::TextCols + col + int(i)) * 2 + 1] = attr;
    }
    pc::adapter().MarkDirty();
}

void say(const std::string& s) {
    std::printf("%s\n", s.c_str());
    std::fflush(stdout);
    std::lock_guard g(pc::adapter().busy);
    put(line, 0, s + std::string(40, ' '), 0x07);
    line = line >= 23 ? 3 : line + 1;
}

void textScreen() {
    std::lock_guard g(pc::adapter().busy);
    pc::adapter().SetMode(3);
    pc::adapter().SetCursorShape(0x20, 0x00);  // no cursor: the picture is the same at every moment
    put(0, 0, " PROBE READY ", 0x1F);
    put(0, 20, "\xC9\xCD\xCD\xBB \x80\xA0\xEF \x01\x02\x03 ", 0x4E);  // box, Cyrillic, PC glyphs
    put(1, 0, "colours:", 0x07);
    for (int c = 0; c < 16; ++c) put(1, 10 + c * 2, "\xDB\xDB", uint8_t(c));
    put(2, 0, "bright:", 0x07);
    put(2, 10, " BG ", 0xE1);
}

void graphicsScreen() {
    pc::Adapter& a = pc::adapter();
    std::lock_guard g(a.busy);
    a.SetMode(16);
    for (int i = 0; i < pc::TextPageBytes; i += 2) {
        graphicsCells[i] = ' ';
        graphicsCells[i + 1] = 7;
    }
    a.SetGraphicsCells(graphicsCells, 0);
    for (int y = 0; y < pc::ScreenHeight; ++y) a.FillSpan(y, 0, pc::ScreenWidth, uint8_t(y / 22));
    for (int y = 100; y < 200; ++y) a.SetBits(y, 10, 0xA5, 15);
    a.Combine(50, 20, 0xFF, 0x0F, pc::OpXor);
    put(0, 0, "GRAPHICS", 0x1F);
}

void onExit() {
    {
        std::lock_guard g(pc::adapter().busy);
        pc::adapter().SetMode(3);
    }
    std::fprintf(stderr, "probe: handler ran\n");
    std::fflush(stderr);
    pc::ExitProc = savedExit;
}

void save() {
    pc::BeginSave("probe.map");
    const std::string bytes = "saved by the probe\n";
    pc::dos::NewFile f;
    bool ok = f.CreateNamed("", "probe.map") && f.Write(bytes.data(), bytes.size());
    if (renameFirst) ok = ok && f.Commit();
    say("saving");
    std::this_thread::sleep_for(std::chrono::seconds(10));
    if (!renameFirst) ok = ok && f.Commit();
    pc::EndSave();
    say(ok ? "saved" : "not saved");
}

void probeMain() {
    savedExit = pc::ExitProc;
    pc::ExitProc = onExit;
    textScreen();
    char buf[64];
    for (;;) {
        uint16_t w = pc::keyboard().Read();
        std::snprintf(buf, sizeof buf, "key 0x%04X", unsigned(w));
        say(buf);
        if (pc::CloseRequested()) {
            save();
            return;
        }
        char ch = char(w & 0xFF);
        if (ch >= 32) typed += ch;
        {
            std::lock_guard g(pc::adapter().busy);
            put(24, 0, "typed: " + typed, 0x0E);
        }
        switch (ch) {
        case 'g': graphicsScreen(); break;
        case 't': textScreen(); break;
        case 'c': {
            int n = 0;
            while (n < 1000 && !pc::keyboard().Test()) ++n;
            say(n < 1000 ? "tested " + std::to_string(n) : "no key after 1000 tests");
            break;
        }
        case 'w':
            pc::keyboard().WaitAvailable();
            say("available");
            break;
        case 'T': say("ticks " + std::to_string(pc::BiosTickCount())); break;
        case 'd':
            mkdir("sub", 0777);
            if (chdir("sub") != 0) say("no sub");
            break;
        case 'e': pc::SetCloseActsAsEsc(true); break;
        case 'r': renameFirst = true; break;
        case 'q': return;
        case 'x': throw std::runtime_error("probe exception");
        case 's': raise(SIGSEGV); break;
        default: break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return pc::Run(argc, argv, "Probe", probeMain); }
