/*
 * Names the trainings of a sweep, groups them into jobs and keeps the plan as a text file in the
 * sweep's directory. PlanText and ReadPlan are the two directions of one format, a keyword and a
 * value on each line, and have to be changed together. FixedLines is used both for writing the
 * file and for telling, in SameSweep, whether a directory belongs to the same sweep. File names
 * are built from Training::Name, so a change there makes the rows and maps of earlier runs
 * unfindable.
 */
#include "tools/booktool/sweep/sweep_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <tuple>

namespace booktool {

namespace {

// Starts with '#', so ReadPlan skips it as a comment.
constexpr const char* Title =
    "# booktool sweep: the fixed arguments of this directory and every training planned in it";

// The job a training belongs to: all but its length.
auto JobKey(const Training& t) { return std::make_tuple(t.size, t.time, t.characteristic, t.start, t.fold); }

}  // namespace

// Size 20, time 3, characteristic 0.1, start 0, 300000 polls and fold 2 give
// "s20-t3-c0.1-k0-p300000-f2". A zero length or fold is left out, so the training of a job, whose
// polls is 0, names the whole job.
std::string Training::Name() const {
    std::string n = "s";
    n += std::to_string(size);
    n += "-t" + std::to_string(time);
    n += "-c" + characteristic;
    n += "-k" + std::to_string(start);
    if (polls > 0) n += "-p" + std::to_string(polls);
    if (fold > 0) n += "-f" + std::to_string(fold);
    return n;
}

// Drops the start and the fold: trainings that differ in these alone share a configuration.
Config ConfigOf(const Training& t) { return Config{t.size, t.time, t.characteristic, t.polls}; }

// The characteristic is compared as a number, because as text "10" would come before "9".
bool ConfigLess(const Config& a, const Config& b) {
    const double ca = std::strtod(a.characteristic.c_str(), nullptr),
                 cb = std::strtod(b.characteristic.c_str(), nullptr);
    return std::make_tuple(a.size, a.time, ca, a.polls) < std::make_tuple(b.size, b.time, cb, b.polls);
}

// Another order than ConfigLess: time counts before size, and the minus sign puts the larger
// characteristic first. Time 2 with size 50 is thus simpler than time 3 with size 20.
bool Simpler(const Config& a, const Config& b) {
    const double ca = std::strtod(a.characteristic.c_str(), nullptr),
                 cb = std::strtod(b.characteristic.c_str(), nullptr);
    return std::make_tuple(a.time, a.size, -ca, a.polls) < std::make_tuple(b.time, b.size, -cb, b.polls);
}

std::string ConfigText(const Config& c) {
    return "Size " + std::to_string(c.size) + ", Time " + std::to_string(c.time) + ", Characteristic " +
           c.characteristic + ", " + std::to_string(c.polls) + " polls";
}

// The committee and the list of trainings are left out, so a directory may be used again with
// other sizes, lengths or starts, but not with another book or seed.
std::vector<std::string> Plan::FixedLines() const {
    return {"task " + task,
            "book " + book,
            "test " + test,
            "low " + low,
            "high " + high,
            "folds " + std::to_string(folds),
            "seed " + std::to_string(seed)};
}

// Without folds the trainings come back one for one with fold 0. With 5 folds, 2 trainings become
// 10, the folds of the first before those of the second.
std::vector<Training> FoldTrainings(const Plan& plan, const std::vector<Training>& ts) {
    std::vector<Training> out;
    for (Training t : ts) {
        if (plan.folds == 0) {
            t.fold = 0;
            out.push_back(t);
        }
        for (int f = 1; f <= plan.folds; ++f) {
            t.fold = f;
            out.push_back(t);
        }
    }
    return out;
}

// Gathers trainings that differ in their length alone, since one run can serve all their lengths.
// Jobs keep the order in which they first appear.
std::vector<Job> JobsOf(const std::vector<Training>& trainings) {
    std::vector<Job> jobs;
    for (const Training& t : trainings) {
        auto j = std::find_if(jobs.begin(), jobs.end(),
                              [&t](const Job& job) { return JobKey(job.training) == JobKey(t); });
        if (j == jobs.end()) {
            Training first = t;
            first.polls = 0;
            // Adding to the vector may move its elements, so j is taken anew from insert.
            j = jobs.insert(jobs.end(), Job{first, {}});
        }
        if (std::find(j->polls.begin(), j->polls.end(), t.polls) == j->polls.end()) j->polls.push_back(t.polls);
    }
    // TrainJob takes the last length as the longest, so this order must be kept.
    for (Job& j : jobs) std::sort(j.polls.begin(), j.polls.end());
    return jobs;
}

Training At(const Job& job, long polls) {
    Training t = job.training;
    t.polls = polls;
    return t;
}

std::string PlanPath(const std::string& dir) { return dir + "/plan.txt"; }
std::string ResultsPath(const std::string& dir) { return dir + "/results.csv"; }
std::string BestPath(const std::string& dir) { return dir + "/best.map"; }
std::string RowPath(const std::string& dir, const Training& t) { return dir + "/rows/" + t.Name() + ".csv"; }
// Relative to the sweep's directory, unlike RowPath; callers put the directory in front, and the
// row stores it as it is.
std::string MapEntry(const Training& t) { return "maps/" + t.Name() + ".map"; }

std::string PlanText(const Plan& plan) {
    std::string s = std::string(Title) + "\n";
    for (const std::string& l : plan.FixedLines()) s += l + "\n";
    s += "committee " + std::to_string(plan.committee) + "\n";
    for (const Training& t : plan.trainings)
        s += "training " + std::to_string(t.size) + " " + std::to_string(t.time) + " " + t.characteristic + " " +
             std::to_string(t.start) + " " + std::to_string(t.polls) + "\n";
    return s;
}

bool ReadRegular(const std::string& path, std::string& text, std::string& why) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // Not opened unless regular: opening a FIFO would wait for its writer.
    const int fd = S_ISREG(st.st_mode) ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    // Checked again on the open file, as the path may have come to name something else since stat.
    // O_NONBLOCK keeps the open from waiting if that is a FIFO.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = fd < 0 && S_ISREG(st.st_mode) ? std::strerror(errno) : "not a regular file";
        if (fd >= 0) close(fd);
        return false;
    }
    text.clear();
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    // Kept before close, which may change errno. It is used only when n is negative; n of 0 is the
    // end of the file and means success.
    const int e = errno;
    close(fd);
    if (n < 0) why = std::strerror(e);
    return n == 0;
}

bool ReadPlan(const std::string& path, Plan& plan, Failure& failure) {
    std::string text, why;
    if (!ReadRegular(path, text, why)) {
        failure = Failure{path, 1, 1, "cannot be read (" + why + "): no sweep in this directory"};
        return false;
    }
    plan = Plan{};
    std::istringstream in(text);
    std::string line;
    int n = 0;
    bool seen[2] = {false, false};  // task, book
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find(' ');
        // The value is all that follows the first blank, so a path with blanks stays whole.
        const std::string key = line.substr(0, blank), value = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::istringstream v(value);
        // The number must be the last thing on the line: "5" and "5 " pass, "5x" does not. The end
        // is tested with eof() because skipping blanks at the end of the text may mark the stream
        // as failed.
        const auto whole = [&v](auto& x) { return (v >> x) && (v >> std::ws).eof(); };
        // An empty value is allowed for test alone, which FixedLines writes as "test " when the
        // sweep has no such book.
        bool ok = !value.empty() || (key == "test" && blank != std::string::npos);
        if (key == "task" || key == "book") {
            (key == "task" ? plan.task : plan.book) = value;
            seen[key == "book"] = true;
        } else if (key == "test") plan.test = value;
        else if (key == "low") plan.low = value;
        else if (key == "high") plan.high = value;
        else if (key == "folds") ok = ok && whole(plan.folds) && plan.folds >= 0;
        else if (key == "seed") ok = ok && whole(plan.seed) && plan.seed >= 0;
        else if (key == "committee") ok = ok && whole(plan.committee) && plan.committee >= 0;
        else if (key == "training") {
            Training t;
            // The characteristic is read as a word and kept as text, so names built from a plan
            // read back are the same as before. Folds are not part of this line.
            ok = ok && (v >> t.size >> t.time >> t.characteristic >> t.start) && whole(t.polls) && t.polls > 0;
            plan.trainings.push_back(t);
        } else ok = false;
        if (!ok) {
            failure = Failure{path, n, 1, "not a line of a sweep's plan: " + Quote(line)};
            return false;
        }
    }
    // The same rule as in MakePlan: without folds there must be a test book to validate on.
    if (!seen[0] || !seen[1] || (plan.test.empty() && plan.folds == 0)) {
        failure = Failure{path, n, 1, "the plan lacks its task or books"};
        return false;
    }
    return true;
}

bool SameSweep(const std::string& dir, const Plan& plan, const std::string& who, const std::string& remedy,
               std::optional<Plan>& there) {
    there.reset();
    struct stat st {};
    // lstat does not follow links, so a plan.txt that is a dangling link counts as present and is
    // refused by ReadPlan. With no plan the answer is true and there stays empty, which is how a
    // caller tells the two cases apart.
    if (lstat(PlanPath(dir).c_str(), &st) != 0) return true;
    Plan old;
    Failure f;
    if (!ReadPlan(PlanPath(dir), old, f)) {
        Report(f);
        return false;
    }
    const std::string differ = FixedDifference(old.FixedLines(), plan.FixedLines());
    if (!differ.empty()) {
        std::fprintf(stderr, "booktool %s: %s holds a sweep of other arguments (%s)%s\n", who.c_str(), dir.c_str(),
                     differ.c_str(), remedy.c_str());
        return false;
    }
    there = std::move(old);
    return true;
}

// Gives the first difference only, such as "seed 1, not seed 2", or an empty text when the lists
// agree. A list that ends early shows "nothing" in its place.
std::string FixedDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "nothing", y = i < b.size() ? b[i] : "nothing";
        if (x != y) return x + ", not " + y;
    }
    return "";
}

}  // namespace booktool
