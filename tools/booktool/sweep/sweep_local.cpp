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

std::string BestSoFar(const std::vector<std::optional<Row>>& rows) {
    const Row* best = nullptr;
    for (const auto& r : rows)
        if (r && r->Scored() && (!best || Better(*r, *best))) best = &*r;
    if (!best) return "";
    return best->training.Name() + ": test " + best->testWrong + " wrong (" + best->testAverage + ")";
}

}  // namespace

LocalRun RunLocal(const Plan& plan, const std::string& dir, int jobs) {
    LocalRun run;
    std::vector<std::optional<Row>> rows = ReadRows(plan, dir);
    std::vector<size_t> todo;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]) ++run.before;
        else todo.push_back(i);
    CatchStops();
    const auto began = Clock::now();
    const auto elapsed = [&began] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    Progress progress(int(plan.trainings.size()));
    std::string best = BestSoFar(rows);
    std::map<pid_t, size_t> running;
    size_t next = 0;
    double shown = -1;
    while (next < todo.size() || !running.empty()) {
        if (StopRequested() && !run.stopped) {
            run.stopped = true;
            for (const auto& [pid, i] : running) kill(pid, SIGTERM);
        }
        while (!run.stopped && next < todo.size() && int(running.size()) < jobs) {
            const size_t i = todo[next++];
            const pid_t pid = Spawn(JobCommand(plan, plan.trainings[i], dir), "", "", true);
            if (pid > 0) running[pid] = i;
            else ++run.lost;
        }
        if (running.empty()) break;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0 && running.count(pid)) {
            const size_t i = running[pid];
            running.erase(pid);
            rows[i] = ReadRow(dir, plan.trainings[i]);
            if (rows[i]) {
                ++run.ran;
                std::string err;
                if (!WriteResults(dir, rows, err)) std::fprintf(stderr, "booktool sweep: %s\n", err.c_str());
                best = BestSoFar(rows);
            } else if (!EndedByStop(status) && !run.stopped) {
                ++run.lost;
                std::fprintf(stderr, "booktool sweep: %s: its job ended (%s) without a row\n",
                             plan.trainings[i].Name().c_str(),
                             StatusText(status).c_str());
            }
            progress.Show(run.before + run.ran, run.ran, int(todo.size()), elapsed(), best);
            shown = elapsed();
            continue;
        }
        if (elapsed() - shown >= 1) {
            progress.Show(run.before + run.ran, run.ran, int(todo.size()), elapsed(), best);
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
