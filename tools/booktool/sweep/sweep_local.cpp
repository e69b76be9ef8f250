/*
 * Runs the jobs of a sweep as child processes and follows them by the rows they leave on disk.
 * RunLocal first counts the lengths without a row, then loops: it passes on a stop, starts jobs up
 * to the limit, collects one ended child and refreshes the progress line. What a job achieved is
 * measured by counting its missing rows again, not by its exit status. A run that is broken off
 * can therefore be started again and goes on with what is missing.
 */
#include "tools/booktool/sweep/sweep_local.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "tools/booktool/sweep/processes.h"
#include "tools/booktool/sweep/sweep_job.h"
#include "tools/booktool/sweep/sweep_rows.h"

namespace booktool {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds to whole seconds before splitting, so 59.6 gives "1:00" and 3725.2 gives "1:02:05".
std::string Duration(double seconds) {
    const long s = long(seconds + 0.5);
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// The progress line on a terminal: done / total, elapsed, time left, best so far.
class Progress {
public:
    explicit Progress(int total) : total_(total), on_(isatty(2)) {}
    void Show(int done, int ranNow, int toRun, double elapsed, const std::string& best) {
        if (!on_) return;
        std::string left = "?";
        // Time per finished length times the lengths left: 10 of 30 in 100 seconds gives "about
        // 3:20". Elapsed is wall time, so jobs side by side are already accounted for; long and
        // short trainings count alike.
        if (ranNow > 0) left = "about " + Duration(elapsed / ranNow * (toRun - ranNow));
        std::fprintf(stderr, "\r\033[K[%d/%d] %s elapsed, %s left%s", done, total_, Duration(elapsed).c_str(),
                     left.c_str(), best.empty() ? "" : ("; best " + best).c_str());
        std::fflush(stderr);
    }
    void Close() {
        if (on_) std::fprintf(stderr, "\r\033[K");
    }

private:
    int total_;
    bool on_;
};

// The best row so far by the book that validates, without folds.
std::string BestSoFar(const Plan& plan, const std::string& dir) {
    // With folds the rows are validated on different examples, so no single row is called the
    // best.
    if (plan.folds > 0) return "";
    const Rows rows = ScanRows(plan, dir);
    const Row* best = nullptr;
    for (const auto& [name, r] : rows)
        if (r.Scored() && (!best || Better(r, *best))) best = &r;
    if (!best) return "";
    return best->training.Name() + ": validation " + best->validWrong + " wrong (" + best->validAverage + ")";
}

// The lengths of a job that have no row yet.
int Missing(const Plan& plan, const std::string& dir, const Job& job) {
    int n = 0;
    for (long p : job.polls) n += !ReadRow(plan, dir, At(job, p)).has_value();
    return n;
}

}  // namespace

LocalRun RunLocal(const Plan& plan, const std::string& dir, const std::vector<Job>& jobs, int parallel,
                  const std::function<void()>& rowsCame) {
    LocalRun run;
    std::vector<size_t> todo;
    std::vector<int> missing(jobs.size());
    int total = 0, toRun = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        missing[i] = Missing(plan, dir, jobs[i]);
        total += int(jobs[i].polls.size());
        run.before += int(jobs[i].polls.size()) - missing[i];
        toRun += missing[i];
        if (missing[i] > 0) todo.push_back(i);
    }
    CatchStops();
    const auto began = Clock::now();
    const auto elapsed = [&began] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    Progress progress(total);
    std::string best = BestSoFar(plan, dir);
    std::map<pid_t, size_t> running;
    size_t next = 0;
    // Values below zero make the first progress line and the first call of rowsCame come without a
    // wait.
    double shown = -1, told = -2;
    while (next < todo.size() || !running.empty()) {
        // The signal is sent once. The loop then goes on until the children have been collected,
        // starting no new ones.
        if (StopRequested() && !run.stopped) {
            run.stopped = true;
            for (const auto& [pid, i] : running) kill(pid, SIGTERM);
        }
        while (!run.stopped && next < todo.size() && int(running.size()) < parallel) {
            const size_t i = todo[next++];
            const pid_t pid = Spawn(JobCommand(plan, jobs[i], dir), "", "", true);
            if (pid > 0) running[pid] = i;
            else ++run.lost;
        }
        if (running.empty()) break;
        int status = 0;
        // Does not block, so stops and the clock are still looked after while jobs run. A child
        // that is not in running is passed over.
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0 && running.count(pid)) {
            const size_t i = running[pid];
            running.erase(pid);
            // With 3 lengths missing before and 1 now, 2 rows came, even if the job then failed.
            const int came = missing[i] - Missing(plan, dir, jobs[i]);
            run.ran += came;
            // What the rows say so far, at most every few seconds (the end writes it all).
            if (came > 0 && elapsed() - told >= 2) {
                rowsCame();
                best = BestSoFar(plan, dir);
                told = elapsed();
            }
            // A job ended by a stop is not counted as lost, whether the stop reached this process
            // or just the job.
            if (came < missing[i] && !EndedByStop(status) && !run.stopped) {
                ++run.lost;
                std::fprintf(stderr, "booktool sweep: %s: its job ended (%s) without its rows\n",
                             jobs[i].training.Name().c_str(), StatusText(status).c_str());
            }
            progress.Show(run.before + run.ran, run.ran, toRun, elapsed(), best);
            shown = elapsed();
            // Goes round at once, without the pause, to fill the free place and collect further
            // ended jobs.
            continue;
        }
        if (elapsed() - shown >= 1) {
            progress.Show(run.before + run.ran, run.ran, toRun, elapsed(), best);
            shown = elapsed();
        }
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    progress.Close();
    run.seconds = elapsed();
    return run;
}

}  // namespace booktool
