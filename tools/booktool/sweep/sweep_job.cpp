// booktool sweep-job: one job of a sweep (see sweep_job.h).
#include "tools/booktool/sweep/sweep_job.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "generator/creation.h"
#include "generator/gener_texts.h"
#include "pc/program.h"
#include "problem/keyboard.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/score/score_book.h"
#include "tools/booktool/sweep/processes.h"
#include "tools/booktool/sweep/sweep_folds.h"
#include "tools/booktool/sweep/sweep_options.h"
#include "tools/booktool/sweep/sweep_rows.h"
#include "training/unattended.h"

namespace booktool {

namespace {

namespace fs = std::filesystem;

// The keys of a training of the longest length. When a stop is asked for:
// two Escs (the second breaks the walk off), then no key more and a close,
// so that a training ends at once, also one that is just taking the keys
// left before it starts.
class StoppableKeys final : public probl::Keyboard {
public:
    // The keys are held by reference, so they must outlive this object. Until a stop is asked for,
    // the calls pass through to them unchanged.
    explicit StoppableKeys(probl::PollsThenEsc& keys) : keys_(keys) {}
    // After a stop a key is on offer until ReadKey has handed out two Escs. With escs_ at 2 the
    // answer is false, so a loop that empties the keyboard comes to its end.
    bool KeyPressed() override { return StopRequested() ? escs_ < 2 : keys_.KeyPressed(); }
    uint16_t ReadKey() override {
        if (!StopRequested()) return keys_.ReadKey();
        ++escs_;
        return pc::keys::Esc;
    }
    bool TakeClose() override { return StopRequested() || keys_.TakeClose(); }

private:
    probl::PollsThenEsc& keys_;
    int escs_ = 0;
};

// The training's map made at path as mkmap makes it from the same answers:
// the plan's texts read as Mapsmith reads its answers, by Mapsmith's own
// code.
net::Error MakeTrainingMap(const Plan& plan, const Training& t, const std::string& path) {
    // The casts to 16 bits lose nothing for a size and time that passed MakePlan, which reads both
    // into an int16_t first.
    mapsmith::NetParams P;
    P.Size = int16_t(t.size);
    P.Time = int16_t(t.time);
    // These texts come from SingleText in MakePlan, so reading them gives back the same singles
    // that were checked there.
    if (!mapsmith::ReadSingle(t.characteristic, P.Char) || !mapsmith::ReadSingle(plan.low, P.Low) ||
        !mapsmith::ReadSingle(plan.high, P.High))
        return net::Failure("the answers are not Mapsmith's", "", path);
    return mapsmith::MakeMap(P, uint32_t(t.start), path);
}

// The books of a job: the one trained on, and the one that validates
// (none for the whole book with folds).
struct JobBooks {
    // trained and validating point into this same object. A copy of a filled JobBooks would still
    // point at the books of the first one, so pass it by reference.
    Task task;
    vesk::Book whole, train, valid;
    vesk::Book* trained = &whole;
    vesk::Book* validating = nullptr;
};

// Chooses the books by case. With folds and fold 2, train is the book without fold 2 and valid is
// fold 2 itself. Without folds the whole book is trained on and plan.test validates. With folds
// but fold 0 the whole book is trained on and validating stays null, so the row gets no validation
// figures.
bool ReadBooks(const Plan& plan, const Training& t, JobBooks& b, Failure& f) {
    b.task = LoadTask(plan.task, f);
    if (!b.task || !LoadBook(b.whole, plan.book, b.task->EntrySize, f)) return false;
    if (t.fold > 0) {
        if (const net::Error e = FoldBooks(b.whole, plan.folds, uint64_t(plan.seed), t.fold, b.train, b.valid)) {
            f = Failure{plan.book, 1, 1, "the folds' books: " + e.Plain()};
            return false;
        }
        b.trained = &b.train;
        b.validating = &b.valid;
    } else if (plan.folds == 0) {
        if (!LoadBook(b.valid, plan.test, b.task->EntrySize, f)) return false;
        b.validating = &b.valid;
    }
    return true;
}

// The rows of the job's lengths in out, each map with its row. False when
// the job was stopped or could not go on (a message says why).
bool TrainJob(const Plan& plan, const Job& job, const std::vector<long>& polls, const std::string& dir,
              OutputFiles& out) {
    const std::string name = job.training.Name();
    // Returns false so that a caller can print the message and give up in one statement.
    const auto say = [&name](const std::string& what) {
        std::fprintf(stderr, "booktool sweep-job: %s: %s\n", name.c_str(), what.c_str());
        return false;
    };
    JobBooks books;
    Failure f;
    if (!ReadBooks(plan, job.training, books, f)) return say(f.Text());
    // rows, maps and saves run parallel to polls: index i means the same length in all four, also
    // inside the snapshot callback.
    std::vector<Row> rows(polls.size());
    for (size_t i = 0; i < polls.size(); ++i) rows[i].training = At(job, polls[i]);
    const auto allRows = [&](const std::string& status) {
        for (Row& r : rows) r.status = status;
    };

    // The fresh map, in a file of its own beside the maps while it is read.
    OutputFiles fresh;
    // fresh is never committed, so the untrained map is removed when this function returns,
    // whatever the outcome.
    std::string err;
    const std::string made = fresh.Reserve(dir + "/" + MapEntry(rows[0].training), err);
    if (made.empty()) return say(err);
    net::Net6 net;
    net::Error e = MakeTrainingMap(plan, job.training, made);
    if (!e) e = net::BUILDNET(net, made);
    std::vector<std::string> maps(polls.size());
    std::vector<net::Error> saves(polls.size());
    bool trained = false;
    // The net counts as built when X is set. A map that could not be made is a result, not a
    // failure of the job: its reason goes into the rows, which are still written below.
    if (!net.X) {
        allRows("map not made: " + (e ? e.Plain() : std::string("refused")));
    } else {
        // The last length is the longest because JobsOf sorts a job's lengths and RunJob keeps
        // their order. With lengths 100000 and 300000 the training runs once, for 300000.
        probl::PollsThenEsc longest(polls.back());
        // Training reads its keys through the wrapper that knows of stops, while the snapshots
        // watch longest itself.
        StoppableKeys keys(longest);
        // Saves the net as it stands at length i. An error is kept in saves[i] and does not break
        // off the training, so the other lengths can still get their maps.
        bfgs::Snapshots snapshots(longest, polls, [&](size_t i, net::Net6& n) {
            maps[i] = out.Reserve(dir + "/" + MapEntry(rows[i].training), err);
            saves[i] = maps[i].empty() ? net::Failure(err) : net::SAVENET(n, net::NetSaveFile{maps[i]});
        });
        bfgs::Unattended how;
        how.keys = &keys;
        how.pauses = &snapshots;
        e = bfgs::Train(net, *books.task, *books.trained, how);
        // A stop cuts the training short, so its net is not that of the longest length. Leaving
        // before any row is added means that these lengths are trained again by a later run.
        if (StopRequested()) return false;
        // A failed training marks all lengths, also those whose snapshot was already taken, and
        // the scoring loop below is then skipped.
        if (e) allRows("training failed: " + e.Plain());
        else snapshots.Finish(net);
        trained = !e;
    }
    for (size_t i = 0; i < rows.size() && trained; ++i) {
        Row& r = rows[i];
        if (saves[i]) {
            r.status = "map not saved: " + saves[i].Plain();
            continue;
        }
        // The scores are of the map as read back from its file, not of the net in memory, so a row
        // describes exactly what was saved.
        net::Net6 saved;
        if (const net::Error back = net::BUILDNET(saved, maps[i]); !saved.X) {
            r.status = "map not read back: " + back.Plain();
            continue;
        }
        const WalkResult a = WalkBook(saved, *books.task, *books.trained);
        r.trainWrong = std::to_string(a.tally.ErrCount);
        r.trainAverage = a.total;
        if (books.validating) {
            const WalkResult v = WalkBook(saved, *books.task, *books.validating);
            r.validWrong = std::to_string(v.tally.ErrCount);
            r.validAverage = v.total;
        }
        // The map and the good status are set last. A row whose map failed to save or to read back
        // has left the loop by then, with its reason as status and no map named.
        r.map = MapEntry(r.training);
        r.status = StatusOk;
    }
    // Rows of failed lengths are written too. Maps and rows sit in the same OutputFiles, so one
    // Commit covers both and an error before it leaves neither.
    for (const Row& r : rows)
        if (!out.Add(RowPath(dir, r.training), RowFileText(plan, r), err)) return say(err);
    if (!out.Commit(err)) return say(err);
    return true;
}

// The job, its rows written; the lengths whose rows are there are not
// trained again. Ends by the signal of a stop.
int RunJob(const Plan& plan, const Job& job, const std::string& dir) {
    // Keeps the ascending order of job.polls, which TrainJob needs to find the longest length at
    // the end.
    std::vector<long> todo;
    for (long p : job.polls)
        if (!ReadRow(plan, dir, At(job, p))) todo.push_back(p);
    if (todo.empty()) return 0;
    CatchStops();
    bool done = false;
    {
        OutputFiles out;  // removed unless committed
        done = TrainJob(plan, job, todo, dir, out);
    }
    // out went out of scope above, so uncommitted files are already gone. That has to come first,
    // because a process that ends by a signal runs no destructors.
    if (StopRequested()) EndByStop();
    return done ? 0 : 1;
}

// Joins the lengths with commas, the form that Entries takes apart again: 100000 and 300000 become
// "100000,300000".
std::string PollsText(const std::vector<long>& polls) {
    std::string s;
    for (long p : polls) s += (s.empty() ? "" : ",") + std::to_string(p);
    return s;
}

}  // namespace

// Each argument is an element of its own, so a path with blanks needs no quoting here. The
// committee is not passed on: it is not among the FixedLines, so SameSweep accepts the job without
// it.
std::vector<std::string> JobCommand(const Plan& plan, const Job& job, const std::string& dir) {
    const Training& t = job.training;
    std::vector<std::string> c = {pc::ProgramPath(), "sweep-job", plan.task, plan.book};
    if (!plan.test.empty()) c.insert(c.end(), {"--test", plan.test});
    c.insert(c.end(), {"--size", std::to_string(t.size), "--time", std::to_string(t.time), "--characteristic",
                       t.characteristic, "--low", plan.low, "--high", plan.high, "--start", std::to_string(t.start),
                       "--polls", PollsText(job.polls)});
    // The fold may be 0 here, which asks for a training on the whole book in a sweep with folds.
    if (plan.folds > 0)
        c.insert(c.end(), {"--folds", std::to_string(plan.folds), "--seed", std::to_string(plan.seed), "--fold",
                           std::to_string(t.fold)});
    c.insert(c.end(), {"-o", dir});
    return c;
}

void AddSweepJob(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand(
        "sweep-job",
        "One job of a sweep, as the lines of sweep --emit-jobs run it: makes the map as mkmap does, "
        "trains it as headless Teacher does, once for the longest length with a snapshot at each, "
        "scores each on its books and writes DIR/rows/NAME.csv and DIR/maps/NAME.map (nothing for a "
        "length whose row is there)");
    // The callback runs after this function has returned, so the options live in shared pointers
    // that it copies. status is captured by reference and must outlive the parsing.
    auto o = std::make_shared<SweepOptions>();
    auto dir = std::make_shared<std::string>();
    auto fold = std::make_shared<long>(0);
    c->add_option("task", o->task, "the pattern file (.ptn)")->required();
    c->add_option("book", o->book, "the training book (.pbl)")->required();
    c->add_option("--test", o->test, "without folds: the book that validates (.pbl)");
    c->add_option("--size", o->sizes, "Size of the net")->required();
    c->add_option("--time", o->times, "Response Time")->required();
    c->add_option("--characteristic", o->characteristics, "Characteristic")->required();
    c->add_option("--low", o->low, "Low Synaps Bound")->required();
    c->add_option("--high", o->high, "High Synaps Bound")->required();
    c->add_option("--start", o->firstStart, "the start")->required();
    c->add_option("--polls", o->polls, "the lengths of training: keyboard tests, the wait of the key script")
        ->required();
    c->add_option("--folds", o->folds, "the folds of the training book (0: none)");
    c->add_option("--seed", o->seed, "the seed of the folds");
    c->add_option("--fold", *fold, "the fold left out, 1 .. K (0: the whole book)");
    c->add_option("-o,--output", *dir, "the sweep's directory")->required();
    c->callback([o, dir, fold, &status] {
        Plan plan;
        // Failure is assumed first, so that the early returns below need not set it.
        status = 1;
        if (!MakePlan(*o, "sweep-job", plan)) return;
        const std::vector<Job> jobs = JobsOf(plan.trainings);
        // Several lengths still make one job, but two sizes make two. The number of starts keeps
        // its default of 1, as this command has no option for it.
        if (jobs.size() != 1) {
            std::fprintf(stderr, "booktool sweep-job: one size, time and characteristic, not lists\n");
            return;
        }
        // Without folds plan.folds is 0, so 0 is the one value that passes. MakePlan leaves the
        // fold at 0 in its trainings, which is why it is set here.
        if (*fold < 0 || *fold > plan.folds) {
            std::fprintf(stderr, "booktool sweep-job: --fold %ld: expected 0 .. %d\n", *fold, plan.folds);
            return;
        }
        Job job = jobs[0];
        job.training.fold = int(*fold);
        const std::string d = fs::absolute(*dir).lexically_normal().string();
        std::optional<Plan> there;
        // Asked before the directories are made, so that a job refused for other arguments changes
        // nothing. A directory without a plan is accepted.
        if (!SameSweep(d, plan, "sweep-job", ": nothing written", there)) return;
        std::error_code ec;
        fs::create_directories(d + "/rows", ec);
        if (!ec) fs::create_directories(d + "/maps", ec);
        if (ec) {
            std::fprintf(stderr, "booktool sweep-job: cannot make %s: %s\n", d.c_str(), ec.message().c_str());
            return;
        }
        status = RunJob(plan, job, d);
    });
}

}  // namespace booktool
