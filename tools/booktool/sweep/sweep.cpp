// booktool sweep: many trainings over a grid of sizes, times,
// characteristics and lengths of training, each start of each net trained
// as headless Teacher trains it and scored; with --folds on K folds of the
// training book, each configuration summed up over its folds and starts,
// the best chosen and trained once more on the whole book (best.map) and,
// with --test, scored on the test book once. Runs here -j at a time, or
// writes its jobs for an engine that spreads them over machines
// (--emit-jobs) and merges their rows afterwards (--collect).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "pc/program.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/score/score_book.h"
#include "tools/booktool/score/score_committee.h"
#include "tools/booktool/sweep/processes.h"
#include "tools/booktool/sweep/sweep_choice.h"
#include "tools/booktool/sweep/sweep_folds.h"
#include "tools/booktool/sweep/sweep_job.h"
#include "tools/booktool/sweep/sweep_local.h"
#include "tools/booktool/sweep/sweep_options.h"
#include "tools/booktool/sweep/sweep_rows.h"

namespace booktool {

namespace {

namespace fs = std::filesystem;

constexpr size_t Shown = 5;  // the best rows printed

struct SweepRequest {
    SweepOptions options;
    int jobs = 0;
    std::string dir, emit, collect;
    bool listsGiven = false;  // --size and --time
    bool force = false;       // --emit-jobs replaces a file an earlier run wrote
};

// Takes what follows the last slash; with no slash rfind gives npos, and npos + 1 wraps to 0, so
// the whole name is kept. "data/digits.ptn" gives "digits-sweep".
std::string DefaultDir(const std::string& task) {
    std::string name = task.substr(task.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    // A dot in first place is part of the name, not the start of an ending: ".ptn" gives
    // ".ptn-sweep", not a bare "-sweep".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name + "-sweep";
}

// Quotes each word on its own before joining, so that a path with a space remains one argument
// when a shell reads the line.
std::string Joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) {
        if (!s.empty()) s += ' ';
        s += ShellWord(w);
    }
    return s;
}

// The directory's plan lock, held while plan.txt is read and written, so
// that sweeps started at once on one directory each add their trainings.
class DirLock {
public:
    // The lock sits on the directory itself, so no lock file is left in it, but the directory must
    // exist first. O_CLOEXEC keeps the descriptor out of programs started meanwhile, which could
    // otherwise hold the lock on after this object is gone.
    explicit DirLock(const std::string& dir) : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // Waits while another sweep holds the lock, rather than giving up.
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~DirLock() {
        // Closing the descriptor releases the lock.
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor a second time and let the lock go while the other
    // object still counts on it.
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

private:
    int fd_;
};

std::string FoldsPath(const std::string& dir) { return dir + "/folds.csv"; }

// folds.csv: the fold of each example of the training book, in the book's
// order, so that a fold's books can be made again by hand.
std::string FoldsText(const Plan& plan) {
    Failure f;
    const Task task = LoadTask(plan.task, f);
    vesk::Book book;
    std::string s = "example,class,fold\n";
    if (!task || !LoadBook(book, plan.book, task->EntrySize, f)) return s;  // read by MakePlan already
    std::vector<bool> blue;
    // One flag per example in the book's order; the index in blue, in folds and in the book must
    // stay the same for the lines below to pair them rightly.
    for (const vesk::ExampleValues& e : ExamplesOf(book)) blue.push_back(e.ExType);
    // The draw is given only the classes, the number of folds and the seed, which are fixed for a
    // directory, so writing the file again gives the same folds.
    const std::vector<int> folds = FoldsOf(blue, plan.folds, uint64_t(plan.seed));
    for (size_t i = 0; i < folds.size(); ++i)
        s += std::to_string(i + 1) + "," + (blue[i] ? "L" : "R") + "," + std::to_string(folds[i]) + "\n";
    return s;
}

// Makes the directory and adds the plan's trainings to those it has; a
// directory of a sweep of other fixed arguments is refused. The plan of the
// directory comes back in all. False after a message.
bool PrepareDir(const Plan& plan, const std::string& dir, Plan& all) {
    std::error_code ec;
    // Creates the parents too and accepts directories that are already there, so the same call
    // serves a new sweep and a repeated one. It has to come before the lock, which opens the
    // directory.
    fs::create_directories(dir + "/rows", ec);
    if (!ec) fs::create_directories(dir + "/maps", ec);
    if (ec) {
        std::fprintf(stderr, "booktool sweep: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    // Held to the end of the function, over both the reading of the old plan and the commit of the
    // new one. Were it released between them, two sweeps could read the same old plan and the
    // later write would drop the other's trainings.
    const DirLock lock(dir);
    all = plan;
    std::optional<Plan> old;
    if (!SameSweep(dir, plan, "sweep", "; give another -o DIR", old)) return false;
    if (old) {
        // Old trainings stay in front and new ones are added by name only if absent: a directory
        // with sizes 33 and 40, given 40 and 48, ends with 33, 40 and 48, the other arguments
        // being equal.
        all.trainings = old->trainings;
        for (const Training& t : plan.trainings) {
            const auto same = [&t](const Training& o) { return o.Name() == t.Name(); };
            if (std::none_of(all.trainings.begin(), all.trainings.end(), same)) all.trainings.push_back(t);
        }
    }
    OutputFiles out;
    std::string err;
    // The plan and the folds go into one OutputFiles and are committed together; a failed Add ends
    // the chain before Commit, so err tells of the first step that failed.
    if (!out.Add(PlanPath(dir), PlanText(all), err) ||
        (plan.folds > 0 && !out.Add(FoldsPath(dir), FoldsText(plan), err)) || !out.Commit(err)) {
        std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
        return false;
    }
    return true;
}

// The percentage is taken over both classes together: 3 errors among 70 and 50 examples print as
// "3 of 120 wrong (2.5 %)". A count of 0 prints 0.0 instead of dividing by it.
std::string WrongText(const WalkResult& r) {
    const int n = r.tally.ExCount[0] + r.tally.ExCount[1];
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d of %d wrong (%.1f %%), average error %s", int(r.tally.ErrCount), n,
                  n ? 100.0 * r.tally.ErrCount / n : 0.0, r.total.c_str());
    return buf;
}

// The end of a sweep with folds: the chosen configuration on the whole
// training book, best.map, and the figures on the test book.
struct Final {
    // Points into the vector of summaries that Finish owns, so that vector must neither grow nor
    // be sorted again while a Final is in use.
    const Summary* chosen = nullptr;
    // PrintChoice takes rows[0] to be the row of best.map, so that row must be added before the
    // committee's.
    std::vector<Row> rows;             // best, committee
    std::vector<std::string> figures;  // printed
};

// The rows of best.map and of the committee from the whole-book rows of the
// chosen configuration; best.map written. False after a message.
bool FinalRows(const Plan& plan, const std::string& dir, const Summary& chosen, const Rows& rows, Final& final) {
    // Set before anything can return early, so a chosen configuration with rows still empty means
    // that its whole-book training has no row.
    final.chosen = &chosen;
    // With no committee this is one training, of the first start; with a committee of 3 and starts
    // 0 to 4 it is starts 0, 1 and 2.
    const std::vector<Training> whole = WholeBookTrainings(chosen, size_t(plan.committee));
    std::vector<const Row*> members;
    for (const Training& t : whole) {
        const auto r = rows.find(t.Name());
        // True, because a stop is no error here: Finish goes on to write results.csv with the rows
        // there are.
        if (r == rows.end()) return true;  // not trained (stopped)
        members.push_back(&r->second);
    }
    // There is a first member, since a configuration is summed up only from a training or a row,
    // and either brings a start. The copy keeps the training's own figures and changes only what
    // differs for best.map.
    Row best = *members[0];
    best.kind = BestRow;
    // A failed training has no map to copy. Its row is still added below with its status, which
    // PrintChoice then prints.
    if (best.Scored()) {
        std::string map, why, err;
        OutputFiles out;
        // best.map is a copy of the first start's map, and the original stays under maps. A failed
        // read fills why and a failed write fills err, hence the choice between them in the
        // message.
        if (!ReadRegular(dir + "/" + best.map, map, why) || !out.Add(BestPath(dir), map, err) || !out.Commit(err)) {
            std::fprintf(stderr, "booktool sweep: %s: %s\n", BestPath(dir).c_str(),
                         why.empty() ? err.c_str() : why.c_str());
            return false;
        }
        best.map = "best.map";
        WalkResult train, test;
        Failure f;
        // Scores the file just written, not the map it came from. The result goes into the printed
        // figures only; the training columns of the row stay those of the training's own row.
        if (!ScoreBook(BestPath(dir), plan.task, plan.book, train, f)) {
            Report(f);
            return false;
        }
        final.figures.push_back("  " + BestPath(dir) + ": on the training book " + WrongText(train));
        // The test book is read only here and for the committee, after the choice is made, so its
        // figures cannot influence which configuration wins.
        if (!plan.test.empty()) {
            if (!ScoreBook(BestPath(dir), plan.task, plan.test, test, f)) {
                Report(f);
                return false;
            }
            best.testWrong = std::to_string(test.tally.ErrCount);
            best.testAverage = test.total;
            final.figures.push_back("  on the test book, the figure to report: " + WrongText(test));
        }
    }
    final.rows.push_back(best);
    // A committee of one would give the same answers as best.map, so it gets no row.
    if (plan.committee < 2) return true;
    // Starts from the best row to take over the configuration, then clears the map and the test
    // figures, which belong to the single map.
    Row c = best;
    c.kind = CommitteeRow;
    c.map.clear();
    c.testWrong = c.testAverage = "";
    std::vector<std::string> maps;
    for (const Row* m : members) {
        // One failed member is enough to leave the committee unscored: its row takes that member's
        // status and the function still succeeds, since best.map stands without it.
        if (!m->Scored()) {
            c.status = m->status;
            final.rows.push_back(c);
            return true;
        }
        maps.push_back(dir + "/" + m->map);
        c.map += (c.map.empty() ? "" : " ") + m->map;
    }
    // The first and last start, as in "0..2" for a committee of three with starts 0, 1 and 2.
    c.starts = std::to_string(members.front()->training.start) + ".." + std::to_string(members.back()->training.start);
    // WholeBookTrainings gives no more trainings than there are starts, so a committee of 4 from 3
    // starts arrives here with 3 members. It is recorded as such and not scored as a smaller
    // committee.
    if (members.size() < size_t(plan.committee)) {
        c.status = "the configuration has " + std::to_string(members.size()) + " starts, not " +
                   std::to_string(plan.committee);
        final.rows.push_back(c);
        return true;
    }
    WalkResult train, test;
    Failure f;
    // Both books are scored before a figure is stored, so a failure on the test book leaves no
    // half-filled committee row.
    if (!ScoreCommitteeBook(maps, plan.task, plan.book, train, f) ||
        (!plan.test.empty() && !ScoreCommitteeBook(maps, plan.task, plan.test, test, f))) {
        Report(f);
        return false;
    }
    c.trainWrong = std::to_string(train.tally.ErrCount);
    c.trainAverage = train.total;
    std::string said = "  a committee of its " + std::to_string(maps.size()) + " starts " + c.starts +
                       ": on the training book " + WrongText(train);
    if (!plan.test.empty()) {
        c.testWrong = std::to_string(test.tally.ErrCount);
        c.testAverage = test.total;
        said += "; on the test book " + WrongText(test);
    }
    final.figures.push_back(said);
    // Builds the command that repeats the committee's scoring by hand, on the test book if there
    // is one and otherwise on the training book.
    std::string line = "booktool score";
    for (const std::string& m : maps) line += " " + ShellWord(m);
    final.figures.push_back("    (" + line + " " + ShellWord(plan.task) + " " +
                            ShellWord(plan.test.empty() ? plan.book : plan.test) + ")");
    final.rows.push_back(c);
    return true;
}

// The lines of results.csv: each configuration's trainings, then its
// summary; then the final rows.
std::vector<Row> ResultLines(const Plan& plan, const Rows& rows, const std::vector<Summary>& summaries,
                             const Final& final) {
    std::vector<Row> lines;
    // Rows and summaries are both sorted by configuration, so one pass with a single index merges
    // them. Another order in either would put rows under the wrong summary.
    const std::vector<const Row*> order = InResultsOrder(rows);
    size_t next = 0;
    for (const Summary& s : summaries) {
        // The configurations that sort before this one.
        while (next < order.size() && ConfigLess(ConfigOf(order[next]->training), s.config))
            lines.push_back(*order[next++]);
        while (next < order.size() && ConfigOf(order[next]->training) == s.config) lines.push_back(*order[next++]);
        // Without folds a summary has nothing to add and only steers the grouping.
        if (plan.folds > 0) lines.push_back(s.AsRow());
    }
    while (next < order.size()) lines.push_back(*order[next++]);
    lines.insert(lines.end(), final.rows.begin(), final.rows.end());
    return lines;
}

// The printed command copies the map only if the directory has none of that name, so running it
// again goes on with the further trained map instead of overwriting it. The copy runs after the
// cd, so the map's path must be absolute; the callers build it from a directory already made
// absolute.
void PrintFurther(const Plan& plan, const std::string& further, const std::string& name, const std::string& map) {
    std::printf(
        "Train it further in the window (in a directory of its own, with the task and the training "
        "book):\n  mkdir -p %s && cd %s && { [ -e %s ] || cp %s %s %s . ; } && %s\n",
        ShellWord(further).c_str(), ShellWord(further).c_str(), ShellWord(name).c_str(), ShellWord(map).c_str(),
        ShellWord(plan.task).c_str(), ShellWord(plan.book).c_str(), ShellWord(ProgramDirectory() + "/teacher").c_str());
}

void PrintBest(const Plan& plan, const std::string& dir, const Rows& rows) {
    std::vector<const Row*> order;
    size_t failed = 0;
    for (const auto& [name, r] : rows) {
        order.push_back(&r);
        // Adds 1 for a row without a score and 0 otherwise.
        failed += !r.Scored();
    }
    // Sorts pointers, so the rows stay in place. The table below prints the first rows up to the
    // number scored and relies on Better putting these ahead of the failed ones: of 7 rows with 2
    // failed, the first 5 are shown.
    std::stable_sort(order.begin(), order.end(), [](const Row* a, const Row* b) { return Better(*a, *b); });
    const size_t scored = order.size() - failed;
    if (scored > 0) {
        std::printf(
            "The best by wrong answers on the book that validates (--test), then its average error, then "
            "the simpler net:\n");
        std::printf("  %4s %4s %14s %9s %5s  %11s %13s  %11s %14s  %s\n", "size", "time", "characteristic", "polls",
                    "start", "train wrong", "train average", "valid wrong", "valid average", "map");
        for (size_t i = 0; i < std::min(scored, Shown); ++i) {
            const Row& r = *order[i];
            std::printf("  %4d %4d %14s %9ld %5d  %11s %13s  %11s %14s  %s\n", r.training.size, r.training.time,
                        r.training.characteristic.c_str(), r.training.polls, r.training.start, r.trainWrong.c_str(),
                        r.trainAverage.c_str(), r.validWrong.c_str(), r.validAverage.c_str(), r.map.c_str());
        }
        // Valid because at least one row is scored; it is also the first line of the table.
        const Row& b = *order[0];
        PrintFurther(plan, dir + "/" + b.training.Name(), b.training.Name() + ".map", dir + "/" + b.map);
    }
    if (failed > 0)
        std::printf("%zu training%s failed: see the status column of %s\n", failed, failed == 1 ? "" : "s",
                    ResultsPath(dir).c_str());
}

void PrintChoice(const Plan& plan, const std::string& dir, const std::vector<Summary>& summaries, const Choice& choice,
                 const Final& final) {
    std::vector<const Summary*> ranked;
    // Only complete configurations are compared: a mean over fewer folds or starts would not be on
    // the same footing.
    for (const Summary& s : summaries)
        if (s.Complete()) ranked.push_back(&s);
    std::stable_sort(ranked.begin(), ranked.end(), [](const Summary* a, const Summary* b) { return Before(*a, *b); });
    if (!ranked.empty()) {
        std::printf(
            "The best by mean wrong answers on the folds left out (%d folds), then their mean average "
            "error, then the simpler net:\n",
            plan.folds);
        std::printf("  %4s %4s %14s %9s %6s  %11s %8s  %13s %10s  %11s\n", "size", "time", "characteristic", "polls",
                    "starts", "valid wrong", "sd", "valid average", "sd", "train wrong");
        for (size_t i = 0; i < std::min(ranked.size(), Shown); ++i) {
            // Goes through AsRow so that the terminal shows the same digits as results.csv.
            const Row r = ranked[i]->AsRow();
            std::printf("  %4d %4d %14s %9ld %6zu  %11s %8s  %13s %10s  %11s\n", r.training.size, r.training.time,
                        r.training.characteristic.c_str(), r.training.polls, ranked[i]->starts.size(),
                        r.validWrong.c_str(), r.validWrongSd.c_str(), r.validAverage.c_str(), r.validAverageSd.c_str(),
                        r.trainWrong.c_str());
        }
    }
    if (choice.failed > 0)
        std::printf("%zu configuration%s with a failed training %s not ranked: see the status column of %s\n",
                    choice.failed, choice.failed == 1 ? "" : "s", choice.failed == 1 ? "is" : "are",
                    ResultsPath(dir).c_str());
    // Choose names no configuration while one is waiting, so the ranking above is provisional and
    // there is nothing final to print.
    if (choice.waiting > 0) {
        std::printf("The choice waits for %zu configuration%s whose trainings have no row yet\n", choice.waiting,
                    choice.waiting == 1 ? "" : "s");
        return;
    }
    // Nothing is chosen if every configuration has a failure, and the rows are empty if a
    // whole-book training was stopped before its row was there.
    if (!final.chosen || final.rows.empty()) return;
    std::printf("Chosen: %s, trained once more on the whole training book from start %d:\n",
                ConfigText(final.chosen->config).c_str(), final.rows[0].training.start);
    for (const std::string& f : final.figures) std::printf("%s\n", f.c_str());
    if (!final.rows[0].Scored()) {
        std::printf("  its training failed: %s\n", final.rows[0].status.c_str());
        return;
    }
    PrintFurther(plan, dir + "/best-further", "best.map", BestPath(dir));
}

// The rows there are, results.csv written from them, and the summary; with
// folds, the chosen configuration trained on the whole book (parallel jobs
// at a time) and scored. False after a message; stopped when a stop came.
bool Finish(const Plan& plan, const std::string& dir, const std::string& how, int parallel, bool& stopped) {
    std::vector<std::string> refused;
    Rows rows = ScanRows(plan, dir, &refused);
    for (const std::string& r : refused) std::fprintf(stderr, "%s\n", r.c_str());
    const std::vector<Training> planned = FoldTrainings(plan, plan.trainings);
    size_t with = 0;
    // Counted before the whole-book trainings run, so "N of M" speaks of the planned trainings
    // alone.
    for (const Training& t : planned) with += rows.count(t.Name());
    // Not made again after the second scan, as choice and final hold pointers into it. The rows
    // that scan adds are of whole-book trainings, fold 0, which the summaries leave out anyway.
    std::vector<Summary> summaries = Summarise(plan, rows);
    Choice choice;
    Final final;
    if (plan.folds > 0) {
        choice = Choose(summaries);
        if (choice.chosen) {
            std::vector<Training> missing;
            // Only those without a row are trained, so a repeated run or a --collect after a
            // finished sweep goes straight to the scoring.
            for (const Training& t : WholeBookTrainings(*choice.chosen, size_t(plan.committee)))
                if (!rows.count(t.Name())) missing.push_back(t);
            if (!missing.empty()) {
                std::printf("booktool sweep: the chosen configuration, %s: %zu training%s on the whole training book\n",
                            ConfigText(choice.chosen->config).c_str(), missing.size(), missing.size() == 1 ? "" : "s");
                std::fflush(stdout);
                // The callback is empty because results.csv is written once below, when the final
                // rows are known.
                const LocalRun run = RunLocal(plan, dir, JobsOf(missing), parallel, [] {});
                stopped = run.stopped;
                // The new rows lie in the directory, not in memory, so they must be read again
                // before FinalRows looks for them.
                rows = ScanRows(plan, dir);
            }
            // After a stop the scoring is left out, but results.csv and the summary still follow
            // with what is there.
            if (!stopped && !FinalRows(plan, dir, *choice.chosen, rows, final)) return false;
        }
    }
    std::string err;
    if (!WriteResults(dir, ResultLines(plan, rows, summaries, final), err)) {
        std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
        return false;
    }
    std::printf("booktool sweep: %s: %zu of %zu trainings have their row%s\n", ResultsPath(dir).c_str(), with,
                planned.size(), how.c_str());
    if (with < planned.size())
        std::printf("%zu have no row yet: run the sweep (or the jobs) again; only they are trained\n",
                    planned.size() - with);
    if (plan.folds > 0) PrintChoice(plan, dir, summaries, choice, final);
    else PrintBest(plan, dir, rows);
    return true;
}

// hardware_concurrency may return 0 when the number is not known; at least one job must run.
int Cores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

int RunCollect(const std::string& given) {
    // Absolute, so that the commands printed work from anywhere.
    const std::string dir = fs::absolute(given).lexically_normal().string();
    Plan plan;
    Failure f;
    // Everything about the sweep comes from the directory's plan, which is why --collect needs
    // neither the task nor the book nor the lists.
    if (!ReadPlan(PlanPath(dir), plan, f)) {
        Report(f);
        return 1;
    }
    bool stopped = false;
    const bool ok = Finish(plan, dir, "", Cores(), stopped);
    // Comes after Finish, so the rows gathered up to the stop are already in results.csv.
    if (stopped) EndByStop();
    return ok ? 0 : 1;
}

// The jobs' file is none of the sweep's inputs, and one that an earlier
// run wrote is replaced only with --force. False after a message.
bool EmitAllowed(const Plan& plan, const std::string& file, bool force) {
    const std::vector<Input> inputs = {{plan.task, "the task"}, {plan.book, "the book"}, {plan.test, "the test book"}};
    std::string err;
    if (CheckTargets({file}, inputs, force, err)) return true;
    std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
    return false;
}

int RunEmit(const Plan& plan, const std::string& dir, const std::string& file) {
    // Takes the trainings of this command only, not those that earlier sweeps left in the
    // directory's plan.
    const std::vector<Job> jobs = JobsOf(FoldTrainings(plan, plan.trainings));
    std::string text;
    for (const Job& j : jobs) text += Joined(JobCommand(plan, j, dir)) + "\n";
    OutputFiles out;
    std::string err;
    if (!out.Add(file, text, err) || !out.Commit(err)) {
        std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
        return 1;
    }
    std::printf(
        "booktool sweep: %zu jobs in %s, one training each with a snapshot at each length (a job whose "
        "rows are there does nothing).\n"
        "Run them, for example with GNU parallel:\n  parallel < %s\n"
        "then merge their rows%s:\n  %s sweep --collect %s\n",
        jobs.size(), file.c_str(), ShellWord(file).c_str(),
        plan.folds > 0 ? " (and train the chosen configuration on the whole book)" : "",
        ShellWord(pc::ProgramPath()).c_str(), ShellWord(dir).c_str());
    return 0;
}

int RunSweep(const SweepRequest& request) {
    // Goes first because the checks below ask for arguments that --collect does without.
    if (!request.collect.empty()) return RunCollect(request.collect);
    const SweepOptions& o = request.options;
    if (o.task.empty() || o.book.empty() || !request.listsGiven) {
        std::fprintf(stderr,
                     "booktool sweep: TASK, BOOK, --size and --time are required, or --collect DIR alone "
                     "(see booktool sweep --help)\n");
        return 1;
    }
    Plan plan;
    if (!MakePlan(o, "sweep", plan)) return 1;
    if (request.jobs < 1) {
        std::fprintf(stderr, "booktool sweep: -j %d: expected 1 or more (see booktool sweep --help)\n", request.jobs);
        return 1;
    }
    // Made absolute before it enters job lines and printed commands, which may be run from another
    // directory.
    const std::string dir =
        fs::absolute(request.dir.empty() ? DefaultDir(o.task) : request.dir).lexically_normal().string();
    // Asked before PrepareDir, so a refused jobs' file leaves the sweep's directory and its plan
    // untouched.
    if (!request.emit.empty() && !EmitAllowed(plan, request.emit, request.force)) return 1;
    Plan all;
    if (!PrepareDir(plan, dir, all)) return 1;
    if (!request.emit.empty()) return RunEmit(plan, dir, request.emit);

    // Trains only what this command asks for, but the callback writes results.csv from the whole
    // directory's plan, so earlier trainings keep their lines. The empty Final means no best or
    // committee row during the run, and a failed write is reported without ending the training.
    const LocalRun run = RunLocal(all, dir, JobsOf(FoldTrainings(plan, plan.trainings)), request.jobs, [&all, &dir] {
        std::string err;
        const Rows rows = ScanRows(all, dir);
        if (!WriteResults(dir, ResultLines(all, rows, Summarise(all, rows), Final{}), err))
            std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
    });
    char how[160];
    std::snprintf(how, sizeof how, " (%d trained now in %.1f s with %d job%s, %d before)", run.ran, run.seconds,
                  request.jobs, request.jobs == 1 ? "" : "s", run.before);
    bool stopped = run.stopped;  // then Finish trains nothing more
    // Uses the merged plan, so the choice is made among all configurations of the directory and
    // not just those named in this command.
    const bool ok = Finish(all, dir, how, request.jobs, stopped);
    if (stopped) {
        std::fprintf(stderr, "booktool sweep: stopped; the same command again trains only what has no row\n");
        EndByStop();
    }
    // Lost jobs make the exit status 1 even when the results could be written, so that a script
    // notices them.
    return ok && run.lost == 0 ? 0 : 1;
}

}  // namespace

void AddSweep(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand(
        "sweep",
        "Train many nets: every size, time, characteristic and length of training, K starts each, trained "
        "as headless Teacher trains them; with --folds, cross-validated on the training book, the best "
        "configuration trained once more on the whole book (DIR/best.map) and scored on --test; without, "
        "scored on --test, which then chooses. DIR/results.csv, best first on the terminal");
    // Shared with the callback below: the options are bound to its fields by reference and filled
    // during parsing, after this function has returned.
    auto request = std::make_shared<SweepRequest>();
    SweepOptions& o = request->options;
    // Set before the options are added, so it stands unless -j overwrites it.
    request->jobs = Cores();
    c->add_option("task", o.task, "the pattern file (.ptn)");
    c->add_option("book", o.book, "the training book (.pbl)");
    c->add_option("--test", o.test,
                  "with --folds: the held-out book the chosen map is scored on once, the figure to report; "
                  "without: the book each map is scored on, which chooses (a validation book)")
        ->type_name("FILE");
    c->add_option("--size", o.sizes, "sizes of the net, e.g. 33,40: the task's entry size to 64")->type_name("LIST");
    c->add_option("--time", o.times, "response times, e.g. 2,3: 1 to 10")->type_name("LIST");
    c->add_option("--characteristic", o.characteristics, "characteristics, e.g. 0.3,1: reals above 0 (default 0.1)")
        ->type_name("LIST");
    c->add_option("--polls", o.polls,
                  "lengths of training, the N of \"wait N\", e.g. 30000,100000,300000: one training a start, a "
                  "snapshot at each (default 300000)")
        ->type_name("LIST");
    c->add_option("--folds", o.folds, "cross-validate on K folds of the training book, stratified (default: none)")
        ->type_name("K");
    c->add_option("--seed", o.seed, "the seed of the folds' draw (default 1)")->type_name("N");
    c->add_option("--committee", o.committee,
                  "with --folds: the first N starts of the chosen configuration answer together, trained on the whole "
                  "book and scored as a committee (2 .. --starts)")
        ->type_name("N");
    c->add_option("--low", o.low, "Low Synaps Bound of every map (default -0.01)")->type_name("REAL");
    c->add_option("--high", o.high, "High Synaps Bound (default 0.01, as Mapsmith offers it)")->type_name("REAL");
    c->add_option("--starts", o.starts, "random starts of each net (default 1): start 0 is Mapsmith's map")
        ->type_name("K");
    c->add_option("-j,--jobs", request->jobs, "trainings at a time (default: the number of cores)")->type_name("JOBS");
    c->add_option("-o,--output", request->dir, "the sweep's directory (default: TASK's name with -sweep)")
        ->type_name("DIR");
    c->add_option("--emit-jobs", request->emit, "write one shell command per job to FILE instead of running them")
        ->type_name("FILE");
    c->add_flag("--force", request->force, "with --emit-jobs: replace the file an earlier run wrote");
    c->add_option("--collect", request->collect,
                  "merge the rows in DIR into DIR/results.csv, with --folds train the chosen configuration on the "
                  "whole book (nothing else is given)")
        ->type_name("DIR");
    c->callback([c, request, &status] {
        size_t given = 0;
        // Counts how often options other than --collect were given: "--collect d -j 4" makes 1 and
        // is refused, so that no argument is silently ignored.
        for (const CLI::Option* opt : c->get_options()) given += opt->get_name() != "--collect" ? opt->count() : 0;
        if (!request->collect.empty() && given > 0) {
            std::fprintf(stderr, "booktool sweep: --collect DIR takes nothing else (see booktool sweep --help)\n");
            status = 1;
            return;
        }
        // Whether the lists were given is asked of the parser, since RunSweep sees only the
        // request.
        request->listsGiven = c->count("--size") > 0 && c->count("--time") > 0;
        status = RunSweep(*request);
    });
}

}  // namespace booktool
