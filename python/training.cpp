#include "python/training.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "problem/keyboard.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "python/edge.h"
#include "training/unattended.h"

namespace pyteacher {

namespace {

using net::RealType;

// A Python exception taken out of the interpreter while the training goes
// on, and put back once it is over.
class PendingException {
public:
    ~PendingException() {
        if (type_) {
            py::gil_scoped_acquire gil;
            Py_XDECREF(type_);
            Py_XDECREF(value_);
            Py_XDECREF(trace_);
        }
    }
    bool Held() const { return type_ != nullptr; }
    // Takes the exception Python has set (the GIL held).
    void Take() {
        if (!type_) PyErr_Fetch(&type_, &value_, &trace_);
        else PyErr_Clear();
    }
    // Raises it again (the GIL held).
    [[noreturn]] void Raise() {
        PyErr_Restore(type_, value_, trace_);
        type_ = value_ = trace_ = nullptr;
        throw py::error_already_set();
    }

private:
    PyObject *type_ = nullptr, *value_ = nullptr, *trace_ = nullptr;
};

// The polls of PollsThenEsc, and Esc as soon as Python reports a signal
// pending (Ctrl-C) or the log failed. Python is asked on the thread that
// trains, which is the only one whose signals Python handles when it is the
// main thread; it is asked at most every AskEvery, the GIL taken for that
// moment only.
class StopKeyboard final : public probl::Keyboard {
public:
    StopKeyboard(long polls, PendingException& pending, bool askSignals)
        : polls_(polls), pending_(pending), ask_(askSignals), asked_(Clock::now()) {}

    bool KeyPressed() override {
        const bool key = polls_.KeyPressed();
        if (key || escRead_) return key;
        if (!stop_ && ask_ && ++sinceClock_ >= PollsPerClock) {
            sinceClock_ = 0;
            if (Clock::now() - asked_ >= AskEvery) {
                py::gil_scoped_acquire gil;
                if (PyErr_CheckSignals() != 0) Stop();
                asked_ = Clock::now();
            }
        }
        return stop_;
    }
    uint16_t ReadKey() override {
        escRead_ = true;
        return polls_.ReadKey();
    }
    bool TakeClose() override { return polls_.TakeClose(); }

    // Esc at the next test: Python has an exception set (the GIL held).
    void Stop() {
        pending_.Take();
        stop_ = true;
    }
    double Seconds() const { return polls_.Seconds(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr long PollsPerClock = 1024;
    static constexpr auto AskEvery = std::chrono::milliseconds(50);

    probl::PollsThenEsc polls_;
    PendingException& pending_;
    const bool ask_;
    bool stop_ = false, escRead_ = false;
    long sinceClock_ = 0;
    Clock::time_point asked_;
};

// A row of the training log (problem/train_log.h): a walk's, or a
// command's with seconds, count and the event alone.
struct Row {
    double seconds = 0;
    int32_t count = 0;
    bool walk = false, gradient = false;
    double error = 0;
    int wrong = 0;
    std::optional<double> average, red, blue;
    int page = 0, holes = 0;
    std::string event;
};

std::optional<double> Average(RealType sum, int n) {
    if (n <= 0) return std::nullopt;
    return (sum / RealType(n)).value();
}

py::object Optional(const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::object(py::none()); }

py::dict RowDict(const Row& r) {
    py::dict d;
    d["seconds"] = r.seconds;
    d["count"] = r.count;
    d["walk"] = r.walk ? py::object(py::str(r.gradient ? "G" : "H")) : py::object(py::none());
    d["error"] = r.walk ? py::object(py::float_(r.error)) : py::object(py::none());
    d["wrong"] = r.walk ? py::object(py::int_(r.wrong)) : py::object(py::none());
    d["average"] = Optional(r.average);
    d["average_red"] = Optional(r.red);
    d["average_blue"] = Optional(r.blue);
    d["page"] = r.walk ? py::object(py::int_(r.page)) : py::object(py::none());
    d["holes"] = r.walk ? py::object(py::int_(r.holes)) : py::object(py::none());
    d["event"] = r.walk ? py::object(py::none()) : py::object(py::str(r.event));
    return d;
}

// The rows as one NumPy structured array: an empty field is NaN (a number)
// or "" (a text), as pandas.read_csv reads the log file.
py::object RowArray(const std::vector<Row>& rows) {
    const double nan = std::nan("");
    const auto or_nan = [nan](const std::optional<double>& v) { return v ? *v : nan; };
    py::list records;
    for (const Row& r : rows)
        records.append(py::make_tuple(r.seconds, r.count, r.walk ? (r.gradient ? "G" : "H") : "",
                                      r.walk ? r.error : nan, r.walk ? double(r.wrong) : nan, or_nan(r.average),
                                      or_nan(r.red), or_nan(r.blue), r.walk ? double(r.page) : nan,
                                      r.walk ? double(r.holes) : nan, r.event));
    py::list fields;
    const char* const names[] = {"seconds",     "count",        "walk", "error", "wrong", "average",
                                 "average_red", "average_blue", "page", "holes", "event"};
    const char* const types[] = {"f8", "i8", "U1", "f8", "f8", "f8", "f8", "f8", "f8", "f8", "U16"};
    for (size_t i = 0; i < std::size(names); ++i) fields.append(py::make_tuple(names[i], types[i]));
    return py::module_::import("numpy").attr("array")(records, py::arg("dtype") = fields);
}

// The training log's rows, kept and handed to Python's log as they come.
class Rows final : public probl::WalkObserver {
public:
    Rows(StopKeyboard& keys, py::object log) : keys_(keys), log_(std::move(log)) {}

    void Ended(const probl::Walk& w, const probl::WalkEnd& end) override {
        if (end.broken) return;
        const vesk::Tally& t = w.tally;
        Row r;
        r.seconds = keys_.Seconds();
        r.count = w.net.Count;
        r.walk = true;
        r.gradient = end.gradient;
        r.error = end.S.value();
        r.wrong = t.ErrCount;
        r.average = Average(t.HTotal[0] + t.HTotal[1], t.ExCount[0] + t.ExCount[1]);
        r.red = Average(t.HTotal[0], t.ExCount[0]);
        r.blue = Average(t.HTotal[1], t.ExCount[1]);
        r.page = w.book.PageOn ? w.book.PageNum : 0;
        r.holes = w.book.MaxNumbOfHoles;
        Add(std::move(r));
    }
    void Event(const net::Net6& net, const std::string& text) {
        Row r;
        r.seconds = keys_.Seconds();
        r.count = net.Count;
        r.event = text;
        Add(std::move(r));
    }
    const std::vector<Row>& rows() const { return rows_; }

private:
    void Add(Row r) {
        rows_.push_back(std::move(r));
        if (log_.is_none() || failed_) return;
        py::gil_scoped_acquire gil;
        try {
            log_(RowDict(rows_.back()));
        } catch (py::error_already_set& e) {
            e.restore();
            keys_.Stop();
            failed_ = true;
        }
    }

    StopKeyboard& keys_;
    py::object log_;
    bool failed_ = false;
    std::vector<Row> rows_;
};

bool OnMainThread() {
    const py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

// The net's weights stay in the block the map's views show: the training
// works on a copy, which goes back into that block when it is over.
class KeptWeights {
public:
    explicit KeptWeights(net::Net6& net) : net_(net), kept_(net.X) {
        net::RealType* copy = nullptr;
        if (const net::Error e = net::NewMap(net, copy); !copy) Raise(e, "no memory for the training's copy");
        std::copy(kept_, kept_ + net.SynapsCount, copy);
        net.X = copy;
    }
    ~KeptWeights() {
        std::copy(net_.X, net_.X + net_.SynapsCount, kept_);
        net::DisposeMap(net_, net_.X);
        net_.X = kept_;
    }
    KeptWeights(const KeptWeights&) = delete;
    KeptWeights& operator=(const KeptWeights&) = delete;

private:
    net::Net6& net_;
    net::RealType* kept_;
};

// A walk's map and book, held for the time of the call, once the task is
// found to fit both as Teacher checks it.
struct Walked {
    Walked(Map& m, const Task& task, Book& book) : map(m.busy, "the map"), book(book.busy, "the book") {
        const net::Net6& net = *m.net;
        const probl::TPtn& ptn = *task.ptn;
        if (ptn.EntrySize > net.Size || ptn.EntrySize > book.book.EntrySize)
            Raise(net::Failure(" Problem and Net Sizes are in conflict.",
                               "the task has " + std::to_string(ptn.EntrySize) + " entries, the net " +
                                   std::to_string(net.Size) + " neurons and the book " +
                                   std::to_string(book.book.EntrySize) + " entries an example"),
                  "");
    }
    Busy map, book;
};

}  // namespace

py::object Train(Map& m, Task& task, Book& book, long polls, int holes, int threads, py::object log) {
    if (polls < 0) throw py::value_error("polls " + std::to_string(polls) + ": a number of polls, 0 or more");
    if (holes < 0 || holes > task.ptn->HardNeurons)
        throw py::value_error("holes " + std::to_string(holes) + ": 0 .. " + std::to_string(task.ptn->HardNeurons) +
                              ", the task's hole-able entries");
    if (threads < 1 || threads > net::MaxSize)
        throw py::value_error("threads " + std::to_string(threads) + ": 1 .. 64");
    if (!log.is_none() && !PyCallable_Check(log.ptr())) throw py::type_error("log: None or a callable");
    const Walked held(m, task, book);
    net::Net6& net = *m.net;
    PendingException pending;
    StopKeyboard keys(polls, pending, OnMainThread());
    Rows rows(keys, log);
    bfgs::Unattended how;
    how.keys = &keys;
    how.threads = threads;
    how.holes = int16_t(holes);
    how.observers = {&rows};
    bfgs::Trained trained;
    net::Error e;
    {
        const KeptWeights kept(net);
        py::gil_scoped_release free;
        e = bfgs::Train(net, *task.ptn, book.book, how, &trained);
        // The end of the training as Teacher logs it: the error became 0
        // (the map is then saved), or Esc saved it.
        if (!e) rows.Event(net, trained.reachedZero ? "finish" : "quit");
    }
    if (pending.Held()) pending.Raise();
    if (e) Raise(e, "the training did not start");
    return RowArray(rows.rows());
}

py::dict Score(Map& m, Task& task, Book& book) {
    const Walked held(m, task, book);
    net::Net6& net = *m.net;
    // Each presentation: its class, the answer and the outputs.
    struct Answers final : probl::WalkObserver {
        std::vector<double> x, y;
        std::vector<bool> cls;
        void Presented(const probl::Walk&, const probl::Presentation& p) override {
            x.push_back(p.x.value());
            y.push_back(p.y.value());
            cls.push_back(p.example.ExType);
        }
    } answers;
    vesk::Tally tally;
    {
        py::gil_scoped_release free;
        vesk::Book& b = book.book;
        const int32_t count = net.Count;
        const int16_t holes = b.MaxNumbOfHoles;
        const bool pageOn = b.PageOn;
        b.MaxNumbOfHoles = 0;
        b.PageOn = false;
        for (int i = 0; i < net.Size; ++i) net.Example[i] = net.ErrVector[i] = RealType(0);
        probl::Walk walk(net, b, task.ptn);
        walk.observers = {&answers};
        walk.TotalH();
        tally = walk.tally;
        net.Count = count;
        b.MaxNumbOfHoles = holes;
        b.PageOn = pageOn;
    }
    const size_t n = answers.x.size();
    const ssize_t count = ssize_t(n);
    py::array_t<double> x(count), y(count);
    py::array_t<int> cls(count), answer(count);
    int table[2][2] = {};
    for (size_t i = 0; i < n; ++i) {
        const bool blue = !(answers.x[i] < answers.y[i]);  // Red when x < y
        x.mutable_at(ssize_t(i)) = answers.x[i];
        y.mutable_at(ssize_t(i)) = answers.y[i];
        cls.mutable_at(ssize_t(i)) = answers.cls[i];
        answer.mutable_at(ssize_t(i)) = blue;
        ++table[answers.cls[i]][blue];
    }
    py::dict d;
    d["examples"] = n;
    d["red"] = tally.ExCount[0];
    d["blue"] = tally.ExCount[1];
    d["table"] = py::make_tuple(py::make_tuple(table[0][0], table[0][1]), py::make_tuple(table[1][0], table[1][1]));
    d["wrong"] = tally.ErrCount;
    d["average"] = Optional(Average(tally.HTotal[0] + tally.HTotal[1], tally.ExCount[0] + tally.ExCount[1]));
    d["average_red"] = Optional(Average(tally.HTotal[0], tally.ExCount[0]));
    d["average_blue"] = Optional(Average(tally.HTotal[1], tally.ExCount[1]));
    d["x"] = x;
    d["y"] = y;
    d["cls"] = cls;
    d["answer"] = answer;
    return d;
}

}  // namespace pyteacher
