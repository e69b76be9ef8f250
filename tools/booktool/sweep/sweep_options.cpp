#include "tools/booktool/sweep/sweep_options.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "generator/gener_texts.h"
#include "net/net.h"
#include "pc/numtext.h"
#include "tools/booktool/task_files.h"

namespace booktool {

namespace {

struct Refusal {
    std::string command;
    bool Say(const std::string& what) const {
        std::fprintf(stderr, "booktool %s: %s (see booktool %s --help)\n", command.c_str(), what.c_str(),
                     command.c_str());
        return false;
    }
};

// The entries of a list; false when it or an entry is empty, or an entry
// is there twice.
bool Entries(const std::string& option, const std::string& list, std::vector<std::string>& out, const Refusal& no) {
    out.clear();
    if (list.find_first_not_of(' ') == std::string::npos) return no.Say(option + ": an empty list");
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        const std::string e = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (e.find_first_not_of(' ') == std::string::npos) return no.Say(option + " \"" + list + "\": an empty entry");
        out.push_back(e);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return true;
}

// A whole number as Mapsmith reads one, in lo .. hi.
bool Whole(const std::string& option, const std::string& text, int lo, int hi, int& v, const Refusal& no) {
    int16_t n = 0;
    if (!mapsmith::ReadWhole(text, n) || n < lo || n > hi)
        return no.Say(option + " \"" + text + "\": expected a whole number " + std::to_string(lo) + " .. " +
                      std::to_string(hi));
    v = n;
    return true;
}

// A real as Mapsmith reads one: rounded to a single, too large refused,
// too small read as 0.
bool Single(const std::string& text, float& v) { return mapsmith::ReadSingle(text, v); }

template <class T>
bool Unique(const std::string& option, const std::vector<T>& values, const std::vector<std::string>& texts,
            const Refusal& no) {
    std::set<T> seen;
    for (size_t i = 0; i < values.size(); ++i)
        if (!seen.insert(values[i]).second) return no.Say(option + " \"" + texts[i] + "\": in the list twice");
    return true;
}

std::string Absolute(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string s = real;
    std::free(real);
    return s;
}

// The task's entry size; the books read against it. False after the message.
bool ReadTaskFiles(const SweepOptions& o, int& entries) {
    Failure f;
    const Task task = LoadTask(o.task, f);
    vesk::Book book, test;
    const bool ok = task && LoadBook(book, o.book, task->EntrySize, f) && LoadBook(test, o.test, task->EntrySize, f);
    if (ok) entries = task->EntrySize;
    else Report(f);
    return ok;
}

}  // namespace

std::string SingleText(float v) {
    char buf[48];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        float back = 0;
        if (pc::ValSingle(buf, back) && back == v) break;
    }
    return buf;
}

bool MakePlan(const SweepOptions& o, const std::string& command, Plan& plan) {
    const Refusal no{command};
    std::vector<std::string> sizeTexts, timeTexts, charTexts;
    if (!Entries("--size", o.sizes, sizeTexts, no) || !Entries("--time", o.times, timeTexts, no) ||
        !Entries("--characteristic", o.characteristics, charTexts, no))
        return false;
    std::vector<int> sizes(sizeTexts.size()), times(timeTexts.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        if (!Whole("--size", sizeTexts[i], 2, net::MaxSize, sizes[i], no)) return false;
    for (size_t i = 0; i < times.size(); ++i)
        if (!Whole("--time", timeTexts[i], 1, net::MaxTime, times[i], no)) return false;
    std::vector<float> chars(charTexts.size());
    for (size_t i = 0; i < chars.size(); ++i)
        if (!Single(charTexts[i], chars[i]) || !(chars[i] > 0) || !(chars[i] < 0x1p127f))
            return no.Say("--characteristic \"" + charTexts[i] +
                          "\": expected a real above 0 (at least 2^-126 and below 2^127)");
    if (!Unique("--size", sizes, sizeTexts, no) || !Unique("--time", times, timeTexts, no) ||
        !Unique("--characteristic", chars, charTexts, no))
        return false;
    float low = 0, high = 0;
    if (!Single(o.low, low) || !(low >= -1.0f && low < 1.0f))
        return no.Say("--low \"" + o.low + "\": expected a real, -1 <= low < 1");
    // Without --high, what Mapsmith offers: 0.01, or the text of Low above it.
    const std::string highText = !o.high.empty() ? o.high : 0.01f >= low ? "0.01" : o.low;
    if (!Single(highText, high) || !(high <= 1.0f))
        return no.Say("--high \"" + highText + "\": expected a real, high <= 1");
    if (!(low < high)) return no.Say("--low \"" + o.low + "\" is not below --high \"" + highText + "\"");
    if (o.starts < 1 || o.starts > MaxStarts || o.firstStart < 0 || o.firstStart > MaxStarts)
        return no.Say("--starts " + std::to_string(o.starts) + ": expected 1 .. " + std::to_string(MaxStarts));
    if (o.polls < 1 || o.polls > MaxPolls)
        return no.Say("--polls " + std::to_string(o.polls) + ": expected 1 .. " + std::to_string(MaxPolls));

    int entries = 0;
    if (!ReadTaskFiles(o, entries)) return false;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] < entries) {
            Report(Failure{o.task, 1, 1,
                           "its " + std::to_string(entries) + " entries do not fit a net of " +
                               std::to_string(sizes[i]) + " neurons (--size " + sizeTexts[i] + "; Teacher: \"" +
                               SizesInConflict + "\")"});
            return false;
        }

    plan = Plan{};
    plan.task = Absolute(o.task);
    plan.book = Absolute(o.book);
    plan.test = Absolute(o.test);
    plan.low = SingleText(low);
    plan.high = SingleText(high);
    plan.polls = o.polls;
    for (int s : sizes)
        for (int t : times)
            for (float c : chars)
                for (long k = o.firstStart; k < o.firstStart + o.starts; ++k)
                    plan.trainings.push_back(Training{s, t, SingleText(c), int(k)});
    return true;
}

}  // namespace booktool
