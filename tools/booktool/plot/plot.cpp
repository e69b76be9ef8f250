// booktool plot: the learning curves of training logs as a PNG picture.
#include <sys/stat.h>

#include <cstdio>

#include "tools/booktool/commands.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/plot/curve_draw.h"
#include "tools/booktool/plot/png_rgb.h"
#include "tools/booktool/plot/train_log.h"

namespace booktool {

namespace {

// The options of one call, with their defaults: AddPlot binds them to the command line and RunPlot
// reads them.
struct PlotRequest {
    std::vector<std::string> logs;
    std::string out;
    std::string x = "walks";
    bool logX = false, force = false;
};

// Each log must have at least one gradient walk, because first and last are read below without a
// check.
void PrintSummary(const PlotRequest& request, const std::vector<TrainLog>& logs) {
    std::printf("booktool plot: %s, %d x %d, x = %s%s, from %zu log%s\n", request.out.c_str(), CurveWidth, CurveHeight,
                request.x.c_str(), request.logX ? " (logarithmic)" : "", logs.size(), logs.size() == 1 ? "" : "s");
    for (const TrainLog& log : logs) {
        size_t g = 0;
        const LogWalk *first = nullptr, *last = nullptr;
        for (const LogWalk& w : log.walks)
            if (w.gradient) {
                ++g;
                if (!first) first = &w;
                last = &w;
            }
        // Walks without a gradient are the trials, so they are what remains after the count.
        const size_t trials = log.walks.size() - g, commands = log.events.size();
        std::printf(
            "  %s: %zu gradient walk%s, %zu trial%s, %zu command%s; error %.6g to %.6g, wrong answers %.0f to %.0f\n",
            log.path.c_str(), g, g == 1 ? "" : "s", trials, trials == 1 ? "" : "s", commands, commands == 1 ? "" : "s",
            first->error, last->error, first->wrong, last->wrong);
        // Here the number of rows is not the number of walks, so the total is taken from the
        // number that the last gradient walk carries.
        if (log.thinned)
            std::printf("  %s: a long log: of its %.0f gradient walks only some have a row\n", log.path.c_str(),
                        last->walk);
    }
}

// Reads all the logs, checks the target, draws, encodes and only then writes; the first failure is
// reported on standard error and returns 1. The summary is printed only once the picture stands
// under its final name.
int RunPlot(const PlotRequest& request) {
    std::vector<TrainLog> logs(request.logs.size());
    Failure f;
    for (size_t i = 0; i < logs.size(); ++i)
        if (!ReadTrainLog(request.logs[i], logs[i], f)) {
            Report(f);
            return 1;
        }
    std::string err;
    std::vector<Input> inputs;
    // Naming the logs as inputs makes CheckTargets refuse an output that is one of them, even with
    // --force.
    for (const std::string& log : request.logs) inputs.push_back({log, "a log"});
    if (!CheckTargets({request.out}, inputs, request.force, err)) {
        std::fprintf(stderr, "booktool plot: %s\n", err.c_str());
        return 1;
    }
    // A torn row is no failure: the log is still drawn from its other rows.
    for (const TrainLog& log : logs)
        for (int line : log.torn)
            std::fprintf(stderr, "%s:%d: warning: a torn row, cut short while it was written, is left out\n",
                         log.path.c_str(), line);
    std::vector<uint8_t> rgb;
    std::string png;
    OutputFiles out;
    // Anything but the two names compared means walks; the check in AddPlot lets only the three
    // names through.
    const XAxis axis = request.x == "seconds" ? XAxis::Seconds : request.x == "count" ? XAxis::Count : XAxis::Walks;
    // Each step needs the result of the one before, and || stops at the first that fails, with its
    // reason in err. If Commit is not reached, the destructor of out removes the temporary file.
    if (!DrawCurves(logs, axis, request.logX, rgb, err) || !EncodePng(CurveWidth, CurveHeight, rgb, png, err) ||
        !out.Add(request.out, png, err) || !out.Commit(err)) {
        std::fprintf(stderr, "booktool plot: %s\n", err.c_str());
        return 1;
    }
    PrintSummary(request, logs);
    return 0;
}

}  // namespace

void AddPlot(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand(
        "plot",
        "Draw the learning curves of training logs (teacher --train-log) as a PNG of 800 x 500: the error "
        "of the gradient walks on a logarithmic axis (an error of 0 on its bottom edge, labelled 0), the wrong "
        "answers on a second axis, the commands marked and named; one curve per log");
    // Shared because the callback runs during parsing, after AddPlot has returned. The options
    // write into this object and the callback's copy of the pointer keeps it alive.
    auto request = std::make_shared<PlotRequest>();
    c->add_option("logs", request->logs, "the training logs (CSV), one curve each")->required();
    c->add_option("-o,--output", request->out, "the picture to write (PNG)")->required();
    c->add_option("--x", request->x,
                  "what the x axis counts: walks (the gradient walks, passes over the book or page; default), count "
                  "(the operation counter) or seconds")
        ->check(CLI::IsMember({"walks", "count", "seconds"}));
    c->add_flag("--log-x", request->logX, "a logarithmic x axis");
    c->add_flag("--force", request->force, ForceHelp);
    // status is held by reference, so the caller's variable must outlive the parsing.
    c->callback([request, &status] { status = RunPlot(*request); });
}

}  // namespace booktool
