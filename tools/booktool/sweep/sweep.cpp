// booktool sweep: many trainings over a grid of sizes, times and
// characteristics, each start of each net trained by Teacher and scored on
// the training and the test book; the results best first. Runs here -j at
// a time, or writes its jobs for an engine that spreads them over machines
// (--emit-jobs) and merges their rows afterwards (--collect).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "pc/program.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/sweep/processes.h"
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

std::string DefaultDir(const std::string& task) {
    std::string name = task.substr(task.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name + "-sweep";
}

std::string Joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) {
        if (!s.empty()) s += ' ';
        s += ShellWord(w);
    }
    return s;
}

// Makes the directory and its plan; a directory of another sweep is
// refused. False after a message.
bool PrepareDir(const Plan& plan, const std::string& dir) {
    Plan old;
    Failure f;
    if (fs::exists(PlanPath(dir))) {
        if (!ReadPlan(PlanPath(dir), old, f)) {
            Report(f);
            return false;
        }
        const auto a = old.FixedLines(), b = plan.FixedLines();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                std::fprintf(stderr,
                             "booktool sweep: %s holds a sweep of other arguments (%s, not %s); give another -o DIR\n",
                             dir.c_str(), a[i].c_str(), b[i].c_str());
                return false;
            }
    }
    std::error_code ec;
    fs::create_directories(dir + "/rows", ec);
    if (!ec) fs::create_directories(dir + "/maps", ec);
    OutputFiles out;
    std::string err = ec ? "cannot make " + dir + ": " + ec.message() : "";
    if (ec || !out.Add(PlanPath(dir), PlanText(plan), err) || !out.Commit(err)) {
        std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
        return false;
    }
    return true;
}

void PrintBest(const Plan& plan, const std::string& dir, const std::vector<std::optional<Row>>& rows) {
    std::vector<const Row*> order;
    size_t failed = 0;
    for (const auto& r : rows)
        if (r) {
            order.push_back(&*r);
            failed += !r->Scored();
        }
    std::stable_sort(order.begin(), order.end(), [](const Row* a, const Row* b) { return Better(*a, *b); });
    const size_t scored = order.size() - failed;
    if (scored > 0) {
        std::printf("The best by wrong answers on the test book, then its average error:\n");
        std::printf("  %4s %4s %14s %5s  %11s %13s  %10s %13s  %s\n", "size", "time", "characteristic", "start",
                    "train wrong", "train average", "test wrong", "test average", "map");
        for (size_t i = 0; i < std::min(scored, Shown); ++i) {
            const Row& r = *order[i];
            std::printf("  %4d %4d %14s %5d  %11s %13s  %10s %13s  %s\n", r.training.size, r.training.time,
                        r.training.characteristic.c_str(), r.training.start, r.trainWrong.c_str(),
                        r.trainAverage.c_str(), r.testWrong.c_str(), r.testAverage.c_str(), r.map.c_str());
        }
        const Row& b = *order[0];
        const std::string further = dir + "/" + b.training.Name();
        const std::string name = b.training.Name() + ".map";
        std::printf("Train the best one further in the window (in a directory of its own, with the task and the "
                    "training book):\n  mkdir -p %s && cd %s && { [ -e %s ] || cp %s %s %s . ; } && %s\n",
                    ShellWord(further).c_str(), ShellWord(further).c_str(), ShellWord(name).c_str(),
                    ShellWord(dir + "/" + b.map).c_str(), ShellWord(plan.task).c_str(), ShellWord(plan.book).c_str(),
                    ShellWord(ProgramDirectory() + "/teacher").c_str());
    }
    if (failed > 0)
        std::printf("%zu training%s failed: see the status column of %s\n", failed, failed == 1 ? "" : "s",
                    ResultsPath(dir).c_str());
}

// The rows there are, results.csv written from them, and the summary.
bool Finish(const Plan& plan, const std::string& dir, const std::string& how) {
    const auto rows = ReadRows(plan, dir);
    std::string err;
    if (!WriteResults(dir, rows, err)) {
        std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
        return false;
    }
    size_t with = 0;
    for (const auto& r : rows) with += r.has_value();
    std::printf("booktool sweep: %s: %zu of %zu trainings have their row%s\n", ResultsPath(dir).c_str(), with,
                rows.size(), how.c_str());
    if (with < rows.size())
        std::printf("%zu have no row yet: run the sweep (or the jobs) again; only they are trained\n",
                    rows.size() - with);
    PrintBest(plan, dir, rows);
    return true;
}

int RunCollect(const std::string& given) {
    // Absolute, so that the command printed works from anywhere.
    const std::string dir = fs::absolute(given).lexically_normal().string();
    Plan plan;
    Failure f;
    if (!ReadPlan(PlanPath(dir), plan, f)) {
        Report(f);
        return 1;
    }
    return Finish(plan, dir, "") ? 0 : 1;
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
    std::string text;
    for (const Training& t : plan.trainings) text += Joined(JobCommand(plan, t, dir)) + "\n";
    OutputFiles out;
    std::string err;
    if (!out.Add(file, text, err) || !out.Commit(err)) {
        std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
        return 1;
    }
    std::printf("booktool sweep: %zu jobs in %s, one training each (a job whose row is there does nothing).\n"
                "Run them, for example with GNU parallel:\n  parallel < %s\n"
                "then merge their rows:\n  booktool sweep --collect %s\n",
                plan.trainings.size(), file.c_str(), ShellWord(file).c_str(), ShellWord(dir).c_str());
    return 0;
}

int RunSweep(const SweepRequest& request) {
    if (!request.collect.empty()) return RunCollect(request.collect);
    const SweepOptions& o = request.options;
    if (o.task.empty() || o.book.empty() || o.test.empty() || !request.listsGiven) {
        std::fprintf(stderr, "booktool sweep: TASK, BOOK, --test, --size and --time are required, or --collect DIR "
                             "alone (see booktool sweep --help)\n");
        return 1;
    }
    Plan plan;
    if (!MakePlan(o, "sweep", plan) || !CompanionsThere("sweep")) return 1;
    if (request.jobs < 1) {
        std::fprintf(stderr, "booktool sweep: -j %d: expected 1 or more (see booktool sweep --help)\n", request.jobs);
        return 1;
    }
    const std::string dir = fs::absolute(request.dir.empty() ? DefaultDir(o.task) : request.dir).lexically_normal().string();
    if (!request.emit.empty() && !EmitAllowed(plan, request.emit, request.force)) return 1;
    if (!PrepareDir(plan, dir)) return 1;
    if (!request.emit.empty()) return RunEmit(plan, dir, request.emit);

    const LocalRun run = RunLocal(plan, dir, request.jobs);
    char how[160];
    std::snprintf(how, sizeof how, " (%d trained now in %.1f s with %d job%s, %d before)", run.ran, run.seconds,
                  request.jobs, request.jobs == 1 ? "" : "s", run.before);
    const bool ok = Finish(plan, dir, how);
    if (run.stopped) {
        std::fprintf(stderr, "booktool sweep: stopped; the same command again trains only what has no row\n");
        EndByStop();
    }
    return ok && run.lost == 0 ? 0 : 1;
}

}  // namespace

void AddSweep(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand(
        "sweep", "Train many nets: every size, time and characteristic, K starts each, trained by Teacher headless "
                 "and scored on the training and the test book; DIR/results.csv, best first on the terminal");
    auto request = std::make_shared<SweepRequest>();
    SweepOptions& o = request->options;
    request->jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    c->add_option("task", o.task, "the pattern file (.ptn)");
    c->add_option("book", o.book, "the training book (.pbl)");
    c->add_option("--test", o.test, "the book each map is scored on: a validation book that selects the best")
        ->type_name("FILE");
    c->add_option("--size", o.sizes, "sizes of the net, e.g. 33,40: the task's entry size to 64")->type_name("LIST");
    c->add_option("--time", o.times, "response times, e.g. 2,3: 1 to 10")->type_name("LIST");
    c->add_option("--characteristic", o.characteristics, "characteristics, e.g. 0.3,1: reals above 0 (default 0.1)")
        ->type_name("LIST");
    c->add_option("--low", o.low, "Low Synaps Bound of every map (default -0.01)")->type_name("REAL");
    c->add_option("--high", o.high, "High Synaps Bound (default 0.01, as Mapsmith offers it)")->type_name("REAL");
    c->add_option("--starts", o.starts, "random starts of each net (default 1): start 0 is Mapsmith's map")->type_name("K");
    c->add_option("--polls", o.polls, "keyboard tests of training, the N of \"wait N\" (default 300000)")->type_name("N");
    c->add_option("-j,--jobs", request->jobs, "trainings at a time (default: the number of cores)")->type_name("JOBS");
    c->add_option("-o,--output", request->dir, "the sweep's directory (default: TASK's name with -sweep)")->type_name("DIR");
    c->add_option("--emit-jobs", request->emit, "write one shell command per training to FILE instead of running them")
        ->type_name("FILE");
    c->add_flag("--force", request->force, "with --emit-jobs: replace the file an earlier run wrote");
    c->add_option("--collect", request->collect, "merge the rows in DIR into DIR/results.csv (nothing else is given)")
        ->type_name("DIR");
    c->callback([c, request, &status] {
        size_t given = 0;
        for (const CLI::Option* opt : c->get_options()) given += opt->get_name() != "--collect" ? opt->count() : 0;
        if (!request->collect.empty() && given > 0) {
            std::fprintf(stderr, "booktool sweep: --collect DIR takes nothing else (see booktool sweep --help)\n");
            status = 1;
            return;
        }
        request->listsGiven = c->count("--size") > 0 && c->count("--time") > 0;
        status = RunSweep(*request);
    });
}

}  // namespace booktool
