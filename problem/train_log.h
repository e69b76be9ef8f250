// The training log (teacher --train-log FILE): a CSV file appended to, with
// a header row where each run starts, then a row for every completed walk
// and one for every command:
//
//   seconds,count,walk,error,wrong,average,average_red,average_blue,page,holes,event
//
// seconds since the training started (pc::RunSeconds: virtual time
// headless, real time in the window), count the operation counter after the
// walk, walk G (with gradient) or H (a trial of the line search), error the
// walk's weighted error sum, wrong its wrong answers, the three averages of
// the totals row (empty where the row shows a blank field), page the page
// in page mode (0: the whole book), holes the most entries blanked out at
// once, and event empty. A command's row has seconds, count and the event
// alone. The reals have 17 significant digits: read back, they are the
// training's own values.
//
// A log stays small however long the training: every command's row is
// kept, and of each kind of walk (G, H) every row of its first KeptWhole
// walks, then of every 2nd walk up to twice that, of every 4th up to four
// times that, and so on, and the row of a walk whose error is exactly 0
// (the end of the training); each kept row is the walk's own. A row of its own
// says where the step changes, with the event "kept every 2nd G walk" (the
// seconds and count of the first walk the step applies to), so that the
// number of each walk can be told from the rows. A log of fewer walks has
// no such row.
//
// Rows are gathered in a buffer and written when it is full, with the first
// row that comes a second after the oldest one waiting, at each command and
// at the end; they reach the file whole or not at all (problem/log_file.h),
// and each run's header row starts a line of its own. A log that cannot be
// opened (a FIFO that no process reads included) or written (a full disk, a
// reader gone) is reported once on standard error; the training goes on
// without it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "net/net.h"
#include "problem/walk_observer.h"

namespace probl::trainlog {

// The walks of a kind whose rows are all kept.
inline constexpr long KeptWhole = 10000;

// The step of the rows kept for the n-th walk of a kind (from 1): 1 up to
// KeptWhole, 2 up to 2 KeptWhole, 4 up to 4 KeptWhole, ...; the n-th
// walk's row is kept when n is a multiple of it.
long KeptEvery(long n);
// The event that says the step: "kept every 2nd G walk".
std::string KeptEvent(long step, bool gradient);

// The header row, without its line end.
inline constexpr const char* Header =
    "seconds,count,walk,error,wrong,average,average_red,average_blue,page,holes,event";

// A training log: a value of its caller (Teacher's main, a library
// training), which the walks it watches give their rows.
class Log : public WalkObserver {
public:
    // clock gives the run's seconds (virtual headless, real in the window);
    // program names the program in a message.
    Log(std::function<double()> clock, std::string program);
    ~Log() override;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Opens path for appending (created when missing, never truncated),
    // writes the header row and starts the clock.
    void Start(const std::string& path);
    // A command's row ("save", "bump 0.5", ...) with the net's Count.
    void Event(const net::Net6& net, const std::string& text);
    // Writes what is buffered and closes the log; nothing after it.
    void Close();
    // Whether rows are being logged.
    bool Open() const;

    // A walk has ended: its row, unless it was broken off by a further key.
    void Ended(const Walk& w, const WalkEnd& end) override;

    struct File;  // the file and its buffer of whole rows

private:
    std::unique_ptr<File> file_;
};

// A real with the fewest digits that read back as the same value, without
// an exponent where that is short: a level typed in a prompt as it was
// typed ("0.3", not 0.2999...; "0.0001", not 1e-04).
std::string Shortest(net::RealType r);

}  // namespace probl::trainlog
