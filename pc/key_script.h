// Key scripts: the keys, waits and snapshots that drive a program without a
// person at the keyboard.
//
// A script is read one token at a time; '#' outside a quoted text starts a
// comment that runs to the end of the line. Tokens:
//   Enter Esc Tab ... Ctrl-Break   one named key (see pc/keywords.h)
//   "text"        one key per character (UTF-8 in the script, code page 866
//                 to the program); inside the quotes a backslash escapes a
//                 double quote or a backslash (\" and \\ type '"' and '\');
//                 no other escapes, no line breaks, no control characters
//   key 0xHHHH    one raw key word (1 to 4 hex digits)
//   wait N        the next key is not seen until the program has tested the
//                 keyboard N more times: tests 1..N answer "no key", the
//                 next one sees it; a blocking read ends the wait at once
//   wait-text "T" the next key is not seen until T stands within one row of
//                 the shown screen
//   snap FILE     write the shown screen as a PNG (FILE may be quoted; a
//                 relative name is taken from the directory the machine
//                 started in, whatever directory the program changed to)
//   tick N        run N timer ticks
// Keys that follow each other without a wait are all waiting at once.
// Snapshots and ticks happen when the program next tests or reads the
// keyboard after every earlier key was read.
// A script that runs out, or waits for text while the program waits for a
// key, ends the run with status 3; while the program takes the end of the
// machine as Esc (pc::CloseActsAsEsc) it is a close instead
// (pc::CloseRequested): tests find no key, reads give Esc at once, and the
// program ends in its own way.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace pc {

struct ScriptItem {
    enum Kind : uint8_t { Key, Wait, WaitText, Snap, Tick };
    Kind kind = Key;
    uint16_t word = 0;  // Key
    std::string name;   // Key: its name in the screen log
    long count = 0;     // Wait, Tick
    std::string text;   // WaitText: code page 866; Snap: the file name
    int line = 0;       // where it stands in the script
};

// Parses a script; false with "LINE: message" in err.
bool ParseKeyScript(const std::string& text, std::vector<ScriptItem>& items, std::string& err);
// Reads and parses a script file; false with "FILE:LINE: message" or
// "FILE: cannot read" in err.
bool LoadKeyScript(const std::string& path, std::vector<ScriptItem>& items, std::string& err);

// What a running script needs of the machine. Every member has a default
// that uses the real machine (adapter, timer, PNG writer, KeysExhausted).
struct ScriptHooks {
    std::function<const uint8_t*()> shownCells;  // 80 x 25 cells or nullptr
    std::function<void(const std::string& file)> snap;
    std::function<void(long ticks)> tick;
    std::function<void(uint16_t word, const std::string& name)> keyRead;  // a key handed over
    std::function<void()> exhausted;                                      // must not return
    // The script ran out or waits in vain (waiting: in a read or wait of
    // the program): true when that is taken as a close (then exhausted is
    // not called).
    std::function<bool(bool waiting)> endAsClose;
};

// The keyboard as a script drives it.
class ScriptSource : public KeySource {
public:
    ScriptSource(std::vector<ScriptItem> items, ScriptHooks hooks);

    bool Test() override;
    uint16_t Read() override;
    void WaitAvailable() override;

    // Items not yet done.
    size_t Remaining() const { return items_.size() - pos_; }
    // Whether the script takes a snapshot of the screen anywhere.
    bool Snaps() const;

private:
    // Runs the snapshots and ticks at the front and ends waits that are
    // over; then the front item is a key, a wait still running, or the end.
    // blocking: a Read or WaitAvailable, which ends a wait N at once and,
    // while text is awaited that is not shown or the script has run out,
    // ends the run.
    void Advance(bool blocking);
    bool TextShown(const std::string& text) const;
    // The end of the script as a close, when the hook takes it so.
    bool EndAsClose(bool waiting);

    std::vector<ScriptItem> items_;
    ScriptHooks hooks_;
    size_t pos_ = 0;
    long waitLeft_ = -1;    // tests left in the wait at pos_, -1 before it started
    bool closing_ = false;  // the end was taken as a close
};

}  // namespace pc
