/*
 * Checks the options of a sweep and builds the plan from them. The texts of the lists are split,
 * read as numbers, held to their ranges and searched for repeats; the files are read after that,
 * so a wrong option is reported without loading a book. The first problem ends the work with a
 * message and false, and the plan is not touched until all checks have passed. Numbers go into the
 * plan in one normal form, since names of trainings and comparisons of plans work on these texts.
 */
#include "tools/booktool/sweep/sweep_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "generator/gener_texts.h"
#include "net/net.h"
#include "pc/numtext.h"
#include "tools/booktool/task_files.h"

namespace booktool {

namespace {

// Say returns false whatever happens, so a check can report and refuse in one return statement.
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
    // Blanks around an entry are kept: "5, 7" gives "5" and " 7". A comma at the end leaves an
    // empty last entry and is refused. Repeats are not looked for here; Unique finds them once the
    // entries have been read.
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
    // The number is read into 16 bits first and then held to lo .. hi, so v is written only with a
    // value that passed both.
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

// Compares the values and not their texts, so "0.1,0.10" is refused as a repeat. texts must run
// parallel to values, as the message quotes the entry as it was typed.
template <class T>
bool Unique(const std::string& option, const std::vector<T>& values, const std::vector<std::string>& texts,
            const Refusal& no) {
    std::set<T> seen;
    for (size_t i = 0; i < values.size(); ++i)
        if (!seen.insert(values[i]).second) return no.Say(option + " \"" + texts[i] + "\": in the list twice");
    return true;
}

// realpath allocates the result, which is freed here after the copy. A path that cannot be
// resolved comes back as it was given.
std::string Absolute(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string s = real;
    std::free(real);
    return s;
}

// The task's entry size and the smaller class's examples of the training
// book; the books read against it. False after the message.
bool ReadTaskFiles(const SweepOptions& o, int& entries, int& fewest) {
    // The reads stop at the first that fails, so f describes that one. The test book is loaded
    // only to see that it fits the task; its examples are not counted.
    Failure f;
    const Task task = LoadTask(o.task, f);
    vesk::Book book, test;
    const bool ok = task && LoadBook(book, o.book, task->EntrySize, f) &&
                    (o.test.empty() || LoadBook(test, o.test, task->EntrySize, f));
    if (!ok) {
        Report(f);
        return false;
    }
    entries = task->EntrySize;
    int of[2] = {0, 0};
    for (const vesk::TPage* p = book.FirstPage; p; p = p->Next) {
        of[0] += p->NRed;
        of[1] += p->NBlue;
    }
    // The smaller class limits the folds: with 40 Red and 7 Blue examples, fewest is 7.
    fewest = std::min(of[0], of[1]);
    return true;
}

// The lengths of training: whole numbers 1 .. MaxPolls, each once.
bool PollsList(const std::string& list, std::vector<long>& polls, const Refusal& no) {
    // polls is added to and not cleared, so it has to come in empty. A number too large for strtol
    // comes back as the largest long, which is above MaxPolls and so refused. Anything after the
    // digits, even a blank, is refused as well.
    std::vector<std::string> texts;
    if (!Entries("--polls", list, texts, no)) return false;
    for (const std::string& t : texts) {
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        if (t.empty() || *end != 0 || v < 1 || v > MaxPolls)
            return no.Say("--polls \"" + t + "\": expected a whole number 1 .. " + std::to_string(MaxPolls));
        polls.push_back(v);
    }
    return Unique("--polls", polls, texts, no);
}

}  // namespace

// Tries 1 to 9 significant digits and takes the first text that reads back as the same single; 9
// are enough for any finite one. The single nearest to 0.1 gives "0.1" at the first try, whether
// it was typed as 0.1 or 0.10.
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
    // The negated comparisons refuse a NaN too, which would slip through "chars[i] <= 0". A value
    // too small for a single has become 0 and fails the first of them.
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
    // This also catches a missing --high: with Low 0.05 the offered High is 0.05 as well, so a Low
    // of 0.01 or more needs a --high of its own.
    if (!(low < high)) return no.Say("--low \"" + o.low + "\" is not below --high \"" + highText + "\"");
    if (o.starts < 1 || o.starts > MaxStarts || o.firstStart < 0 || o.firstStart > MaxStarts)
        return no.Say("--starts " + std::to_string(o.starts) + ": expected 1 .. " + std::to_string(MaxStarts));
    std::vector<long> polls;
    if (!PollsList(o.polls, polls, no)) return false;
    // One fold would hold all examples and leave none to train on, so 1 is refused.
    if (o.folds != 0 && (o.folds < 2 || o.folds > MaxFolds))
        return no.Say("--folds " + std::to_string(o.folds) + ": expected 2 .. " + std::to_string(MaxFolds) +
                      " (or 0: no folds)");
    if (o.seed < 0) return no.Say("--seed " + std::to_string(o.seed) + ": expected a whole number 0 or more");
    if (o.folds == 0 && o.test.empty()) return no.Say("--test BOOK is needed without --folds: it chooses the best");
    if (o.committee != 0 && o.folds == 0)
        return no.Say("--committee needs --folds: the committee is of the configuration the folds choose");
    // The members come from the starts of one net, so there cannot be more of them than starts.
    if (o.committee != 0 && (o.committee < 2 || o.committee > o.starts))
        return no.Say("--committee " + std::to_string(o.committee) + ": expected 2 .. " + std::to_string(o.starts) +
                      ", at most the starts of each net (--starts)");

    int entries = 0, fewest = 0;
    if (!ReadTaskFiles(o, entries, fewest)) return false;
    // FoldsOf deals each class out in turn, so a class of 4 over 5 folds would miss one of them,
    // and that fold could not validate both classes.
    if (o.folds > fewest) {
        Report(Failure{o.book, 1, 1,
                       "its smaller class has " + std::to_string(fewest) + " examples, too few for " +
                           std::to_string(o.folds) + " folds that each hold both classes (--folds " +
                           std::to_string(o.folds) + ")"});
        return false;
    }
    // Each size in the list has to hold the task's entries; a single one that is too small refuses
    // the sweep as a whole.
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] < entries) {
            Report(Failure{o.task, 1, 1,
                           "its " + std::to_string(entries) + " entries do not fit a net of " +
                               std::to_string(sizes[i]) + " neurons (--size " + sizeTexts[i] + "; Teacher: \"" +
                               SizesInConflict + "\")"});
            return false;
        }

    // From here on nothing can fail. Starting from an empty plan drops whatever the caller's plan
    // held before.
    plan = Plan{};
    plan.task = Absolute(o.task);
    plan.book = Absolute(o.book);
    plan.test = o.test.empty() ? "" : Absolute(o.test);
    // Low and High are stored as normalised texts, so that a later run with -0.010 for -0.01 still
    // matches the FixedLines of the plan on disk.
    plan.low = SingleText(low);
    plan.high = SingleText(high);
    plan.folds = int(o.folds);
    plan.seed = o.seed;
    plan.committee = int(o.committee);
    // 2 sizes, 1 time, 2 characteristics, 3 lengths and 4 starts give 48 trainings. With
    // firstStart 5 and starts 3 the starts are 5, 6 and 7. The fold stays 0; FoldTrainings spreads
    // a training over the folds.
    for (int s : sizes)
        for (int t : times)
            for (float c : chars)
                for (long p : polls)
                    for (long k = o.firstStart; k < o.firstStart + o.starts; ++k)
                        plan.trainings.push_back(Training{s, t, SingleText(c), int(k), p, 0});
    return true;
}

}  // namespace booktool
