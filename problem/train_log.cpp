// The training log: rows formatted into a buffer of whole rows, written to
// the file (problem/log_file.h) whole.
#include "problem/train_log.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>

#include "book/book.h"
#include "net/net.h"
#include "pc/machine.h"
#include "problem/log_file.h"
#include "problem/state.h"

namespace probl::trainlog {

namespace {

using Clock = std::chrono::steady_clock;
using net::RealType;

// Rows that have waited this long are written with the next one, so that a
// log followed while the net trains lags little behind.
constexpr auto FlushAfter = std::chrono::seconds(1);

// The log in force. The buffer holds whole rows only (used grows once a
// row is complete), so that the end of the program writes whole rows even
// when it comes from a fault in the middle of one.
struct State {
    LogFile file;
    // Its descriptor, -1 while no log is open.
    const int& fd = file.Descriptor();
    double start = 0;       // RunSeconds when the training started
    Clock::time_point due;  // when the rows buffered are to be written
    size_t used = 0;
    char buffer[1 << 16];
};

State current;

// Writes the buffer; after a failure (reported) the log is closed.
void Flush() {
    current.file.Write(current.buffer, current.used);
    current.used = 0;
}

// A row of text in the buffer; written at once when urgent, otherwise when
// the buffer is full or the rows have waited long enough.
void Put(const char* row, size_t n, bool urgent) {
    if (current.fd < 0) return;
    if (current.used + n > sizeof current.buffer) Flush();
    if (current.fd < 0 || n > sizeof current.buffer) return;
    if (current.used == 0) current.due = Clock::now() + FlushAfter;
    std::memcpy(current.buffer + current.used, row, n);
    std::atomic_signal_fence(std::memory_order_release);
    current.used += n;
    if (urgent || Clock::now() >= current.due) Flush();
}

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
    Row& Time() {
        at = std::to_chars(at, end, pc::RunSeconds() - current.start, std::chars_format::fixed, 6).ptr;
        return Comma().Int(net::state.Count).Comma();
    }
    // An average as the totals row shows it; empty over no example.
    Row& Average(RealType sum, int count) {
        if (count > 0) Real((sum / RealType(count)).value());
        return *this;
    }
    void Put(bool urgent) {
        Add("\n");
        trainlog::Put(text, size_t(at - text), urgent);
    }
};

}  // namespace

void Start(const std::string& path, const std::string& program) {
    Close();
    if (!current.file.Open(path, program)) return;
    current.start = pc::RunSeconds();
    Row().Add(Header).Put(true);
}

bool Open() { return current.fd >= 0; }

void Walk(bool gradient, net::RealType S) {
    if (current.fd < 0 || state.ChangeFlag) return;
    const vesk::Book& b = vesk::book;
    Row r;
    r.Time().Add(gradient ? "G" : "H").Comma().Real(S.value()).Comma().Int(b.ErrCount).Comma();
    r.Average(b.HTotal[0] + b.HTotal[1], b.ExCount[0] + b.ExCount[1]).Comma();
    r.Average(b.HTotal[0], b.ExCount[0]).Comma();
    r.Average(b.HTotal[1], b.ExCount[1]).Comma();
    r.Int(b.PageOn ? b.PageNum : 0).Comma().Int(b.MaxNumbOfHoles).Comma();
    r.Put(false);
}

void Event(const std::string& text) {
    if (current.fd < 0) return;
    Row r;
    r.Time().Add(",,,,,,,,").Add(text).Put(true);
}

void Close() {
    if (current.fd < 0) return;
    Flush();
    current.file.Close();
}

std::string Shortest(net::RealType r) {
    // Without an exponent where that is short enough: a level of 0 to 1.
    char text[64];
    std::to_chars_result t = std::to_chars(text, text + sizeof text, r.value(), std::chars_format::fixed);
    if (t.ec != std::errc()) t = std::to_chars(text, text + sizeof text, r.value());
    return std::string(text, t.ptr);
}

}  // namespace probl::trainlog
