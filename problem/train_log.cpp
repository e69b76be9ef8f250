// The training log: rows formatted into a buffer of whole rows, written to
// the file (problem/log_file.h) whole.
#include "problem/train_log.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>

#include "book/book.h"
#include "problem/log_file.h"
#include "problem/walk.h"

namespace probl::trainlog {

namespace {

using Clock = std::chrono::steady_clock;

// Rows that have waited this long are written with the next one, so that a
// log followed while the net trains lags little behind.
constexpr auto FlushAfter = std::chrono::seconds(1);

}  // namespace

// The log's file (problem/log_file.h) and its buffer. The buffer holds
// whole rows only (used grows once a row is complete), so that the end of
// the program writes whole rows even when it comes from a fault in the
// middle of one.
struct Log::File {
    std::function<double()> clock;
    std::string program;
    LogFile file;
    double start = 0;       // the clock when the training started
    Clock::time_point due;  // when the rows buffered are to be written
    size_t used = 0;
    long walks[2] = {0, 0};  // walks of each kind so far: G, H
    long step[2] = {1, 1};   // the step of the rows kept of each kind
    char buffer[1 << 16];

    bool Open() const { return file.Descriptor() >= 0; }

    // Writes the buffer; after a failure (reported) the log is closed.
    void Flush() {
        file.Write(buffer, used);
        used = 0;
    }

    // A row of text in the buffer; written at once when urgent, otherwise
    // when the buffer is full or the rows have waited long enough.
    void Put(const char* row, size_t n, bool urgent) {
        if (!Open()) return;
        if (used + n > sizeof buffer) Flush();
        if (!Open() || n > sizeof buffer) return;
        if (used == 0) due = Clock::now() + FlushAfter;
        std::memcpy(buffer + used, row, n);
        std::atomic_signal_fence(std::memory_order_release);
        used += n;
        if (urgent || Clock::now() >= due) Flush();
    }
};

namespace {

// Appends text to a row being formatted.
struct Row {
    char text[512];
    char* at = text;
    char* const end = text + sizeof text;

    Row& Add(const char* s) {
        const size_t n = std::min(std::strlen(s), size_t(end - at));
        std::memcpy(at, s, n);
        at += n;
        return *this;
    }
    Row& Add(const std::string& s) { return Add(s.c_str()); }
    Row& Comma() { return Add(","); }
    Row& Int(long v) {
        at = std::to_chars(at, end, v).ptr;
        return *this;
    }
    Row& Real(double v) {
        at = std::to_chars(at, end, v, std::chars_format::general, 17).ptr;
        return *this;
    }
    // seconds since the training started and the operation counter.
    Row& Time(double seconds, int32_t count) {
        at = std::to_chars(at, end, seconds, std::chars_format::fixed, 6).ptr;
        return Comma().Int(count).Comma();
    }
    // An average as the totals row shows it; empty over no example.
    Row& Average(net::RealType sum, int count) {
        if (count > 0) Real((sum / net::RealType(count)).value());
        return *this;
    }
    void Put(Log::File& f, bool urgent) {
        Add("\n");
        f.Put(text, size_t(at - text), urgent);
    }
};

}  // namespace

Log::Log(std::function<double()> clock, std::string program) : file_(std::make_unique<File>()) {
    file_->clock = std::move(clock);
    file_->program = std::move(program);
}

Log::~Log() { Close(); }

void Log::Start(const std::string& path) {
    Close();
    File& f = *file_;
    if (!f.file.Open(path, f.program)) return;
    f.start = f.clock();
    f.walks[0] = f.walks[1] = 0;
    f.step[0] = f.step[1] = 1;
    Row().Add(Header).Put(f, true);
}

bool Log::Open() const { return file_->Open(); }

void Log::Ended(const Walk& w, const WalkEnd& end) {
    File& f = *file_;
    if (!f.Open() || end.broken) return;
    const int kind = end.gradient ? 0 : 1;
    const long n = ++f.walks[kind], step = KeptEvery(n);
    const double seconds = f.clock() - f.start;
    if (step != f.step[kind]) {
        f.step[kind] = step;
        Row().Time(seconds, w.net.Count).Add(",,,,,,,,").Add(KeptEvent(step, end.gradient)).Put(f, false);
    }
    // The walk that reaches an error of exactly 0 ends the training: its row is kept.
    if (n % step != 0 && end.S.value() != 0) return;
    const vesk::Tally& t = w.tally;
    const vesk::Book& b = w.book;
    Row r;
    r.Time(seconds, w.net.Count).Add(end.gradient ? "G" : "H").Comma().Real(end.S.value()).Comma();
    r.Int(t.ErrCount).Comma();
    r.Average(t.HTotal[0] + t.HTotal[1], t.ExCount[0] + t.ExCount[1]).Comma();
    r.Average(t.HTotal[0], t.ExCount[0]).Comma();
    r.Average(t.HTotal[1], t.ExCount[1]).Comma();
    r.Int(b.PageOn ? b.PageNum : 0).Comma().Int(b.MaxNumbOfHoles).Comma();
    r.Put(f, false);
}

void Log::Event(const net::Net6& net, const std::string& text) {
    File& f = *file_;
    if (!f.Open()) return;
    Row r;
    r.Time(f.clock() - f.start, net.Count).Add(",,,,,,,,").Add(text).Put(f, true);
}

void Log::Close() {
    File& f = *file_;
    if (!f.Open()) return;
    f.Flush();
    f.file.Close();
}

long KeptEvery(long n) {
    long step = 1;
    for (long whole = KeptWhole; n > whole && step < (1L << 40); whole *= 2) step *= 2;
    return step;
}

std::string KeptEvent(long step, bool gradient) {
    const long tens = step % 100, ones = step % 10;
    const char* th = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
    return "kept every " + std::to_string(step) + th + (gradient ? " G walk" : " H walk");
}

std::string Shortest(net::RealType r) {
    // Without an exponent where that is short enough: a level of 0 to 1.
    char text[64];
    std::to_chars_result t = std::to_chars(text, text + sizeof text, r.value(), std::chars_format::fixed);
    if (t.ec != std::errc()) t = std::to_chars(text, text + sizeof text, r.value());
    return std::string(text, t.ptr);
}

}  // namespace probl::trainlog
