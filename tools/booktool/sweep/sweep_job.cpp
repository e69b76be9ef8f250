// booktool sweep-job: one training of a sweep (see sweep_job.h).
#include "tools/booktool/sweep/sweep_job.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "generator/creation.h"
#include "generator/gener_texts.h"
#include "pc/program.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/score/score_book.h"
#include "tools/booktool/sweep/processes.h"
#include "tools/booktool/sweep/sweep_options.h"
#include "tools/booktool/sweep/sweep_rows.h"

namespace booktool {

namespace {

namespace fs = std::filesystem;

std::string Teacher() { return ProgramDirectory() + "/teacher"; }

std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line of a file, for a message.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The job's own directory under $TMPDIR, removed with all in it.
class Scratch {
public:
    explicit Scratch(const std::string& name) {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/booktool-sweep-" + name + ".XXXXXX";
        if (mkdtemp(t.data())) path_ = t;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct Job {
    Plan plan;
    Training t;
    std::string dir;
};

// The training's map made at path as mkmap makes it from the same answers:
// the plan's texts read as Mapsmith reads its answers, by Mapsmith's own
// code.
net::Error MakeTrainingMap(const Plan& plan, const Training& t, const std::string& path) {
    mapsmith::NetParams P;
    P.Size = int16_t(t.size);
    P.Time = int16_t(t.time);
    if (!mapsmith::ReadSingle(t.characteristic, P.Char) || !mapsmith::ReadSingle(plan.low, P.Low) ||
        !mapsmith::ReadSingle(plan.high, P.High))
        return net::Failure("the answers are not Mapsmith's", "", path);
    return mapsmith::MakeMap(P, uint32_t(t.start), path);
}

// Trains the map; the row says how it went. False when the job was
// stopped or its row could not be made (a message says why).
bool Train(const Job& job, Row& row) {
    const std::string name = job.t.Name();
    Scratch scratch(name);
    if (scratch.path().empty()) {
        std::fprintf(stderr, "booktool sweep-job: %s: cannot make a directory of its own under $TMPDIR\n",
                     name.c_str());
        return false;
    }
    const std::string run = scratch.path() + "/run", map = run + "/" + name + ".map";
    std::error_code ec;
    fs::create_directory(run, ec);
    for (const std::string& f : {job.plan.task, job.plan.book})
        if (!ec) fs::copy_file(f, run + "/" + Base(f), ec);
    if (ec) {
        std::fprintf(stderr, "booktool sweep-job: %s: cannot copy the task: %s\n", name.c_str(), ec.message().c_str());
        return false;
    }

    const net::Error made = MakeTrainingMap(job.plan, job.t, map);
    if (StopRequested()) return false;
    if (made) {
        // The row and the message of a map not made are those mkmap's
        // failure gave, as the sweep's results name it.
        row.status = "mkmap exit 1";
        std::fprintf(stderr, "booktool sweep-job: %s: %s: mkmap: %s: %s\n", name.c_str(), row.status.c_str(),
                     map.c_str(), made.Plain().c_str());
        return true;
    }
    const std::string fresh = Whole(map);

    const std::string keys = scratch.path() + "/train.keys", said = scratch.path() + "/teacher.out";
    std::ofstream(keys) << "Enter Enter Enter\nwait " << job.plan.polls << "\nEsc\n";
    const int status =
        WaitFor(Spawn({Teacher(), "--video", "headless", "--keys", keys, "--threads", "1"}, run, said, true));
    if (StopRequested() || EndedByStop(status)) return false;
    // Esc ends the training and saves the map: exit 0 (3 when the script is
    // taken to have run out as the program ends).
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) {
        row.status = "teacher " + StatusText(status);
        std::fprintf(stderr, "booktool sweep-job: %s: %s: %s\n", name.c_str(), row.status.c_str(),
                     FirstLine(said).c_str());
        return true;
    }
    const std::string trained = Whole(map);
    if (trained == fresh) {
        // Every end of Teacher's training saves the map (Esc, or an error
        // of exactly 0), and each save writes the operation counter: an
        // unchanged map was never saved.
        row.status = "map not saved by teacher";
        return true;
    }

    OutputFiles out;
    std::string err;
    if (!out.Add(job.dir + "/" + MapEntry(job.t), trained, err) || !out.Commit(err)) {
        std::fprintf(stderr, "booktool sweep-job: %s: %s\n", name.c_str(), err.c_str());
        return false;
    }
    row.map = MapEntry(job.t);
    WalkResult train, test;
    Failure f;
    const std::string kept = job.dir + "/" + row.map;
    if (!ScoreBook(kept, job.plan.task, job.plan.book, train, f) || !ScoreBook(kept, job.plan.task, job.plan.test, test, f)) {
        row.status = "map not scored: " + f.Text();
        return true;
    }
    row.trainWrong = std::to_string(train.tally.ErrCount);
    row.trainAverage = train.total;
    row.testWrong = std::to_string(test.tally.ErrCount);
    row.testAverage = test.total;
    row.status = StatusOk;
    return true;
}

int RunJob(const Job& job) {
    const std::string rowPath = RowPath(job.dir, job.t);
    if (ReadRow(job.dir, job.t)) return 0;  // done before
    CatchStops();
    const auto began = std::chrono::steady_clock::now();
    Row row;
    row.training = job.t;
    row.polls = job.plan.polls;
    const bool made = Train(job, row);
    if (StopRequested()) EndByStop();
    if (!made) return 1;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    row.seconds = seconds;
    OutputFiles out;
    std::string err;
    if (!out.Add(rowPath, RowLine(row), err) || !out.Commit(err)) {
        std::fprintf(stderr, "booktool sweep-job: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

std::vector<std::string> JobCommand(const Plan& plan, const Training& t, const std::string& dir) {
    return {pc::ProgramPath(), "sweep-job", plan.task, plan.book, "--test", plan.test,
            "--size", std::to_string(t.size), "--time", std::to_string(t.time), "--characteristic", t.characteristic,
            "--low", plan.low, "--high", plan.high, "--start", std::to_string(t.start),
            "--polls", std::to_string(plan.polls), "-o", dir};
}

bool CompanionsThere(const std::string& command) {
    if (access(Teacher().c_str(), X_OK) == 0) return true;
    std::fprintf(stderr, "booktool %s: %s is missing: the sweep runs it from beside booktool\n", command.c_str(),
                 Teacher().c_str());
    return false;
}

void AddSweepJob(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand(
        "sweep-job", "One training of a sweep, as the lines of sweep --emit-jobs run it: makes the map as mkmap does, "
                     "trains it with Teacher headless, scores it on both books and writes DIR/rows/NAME.csv and "
                     "DIR/maps/NAME.map (nothing when DIR has its row already)");
    auto o = std::make_shared<SweepOptions>();
    auto dir = std::make_shared<std::string>();
    c->add_option("task", o->task, "the pattern file (.ptn)")->required();
    c->add_option("book", o->book, "the training book (.pbl)")->required();
    c->add_option("--test", o->test, "the book the map is scored on besides (.pbl)")->required();
    c->add_option("--size", o->sizes, "Size of the net")->required();
    c->add_option("--time", o->times, "Response Time")->required();
    c->add_option("--characteristic", o->characteristics, "Characteristic")->required();
    c->add_option("--low", o->low, "Low Synaps Bound")->required();
    c->add_option("--high", o->high, "High Synaps Bound")->required();
    c->add_option("--start", o->firstStart, "the start")->required();
    c->add_option("--polls", o->polls, "keyboard tests of training: the wait of the key script")->required();
    c->add_option("-o,--output", *dir, "the sweep's directory")->required();
    c->callback([o, dir, &status] {
        Plan plan;
        if (!MakePlan(*o, "sweep-job", plan) || plan.trainings.size() != 1 || !CompanionsThere("sweep-job")) {
            if (plan.trainings.size() > 1)
                std::fprintf(stderr, "booktool sweep-job: one size, time and characteristic, not lists\n");
            status = 1;
            return;
        }
        std::error_code ec;
        fs::create_directories(*dir + "/rows", ec);
        fs::create_directories(*dir + "/maps", ec);
        status = RunJob(Job{plan, plan.trainings[0], fs::absolute(*dir).string()});
    });
}

}  // namespace booktool
