// booktool score: a trained map answers a problem book, or the rows of a
// CSV file scaled as import scaled the task, exactly as one walk of
// Teacher's does; the confusion table, the wrong answers and the average
// errors of Teacher's totals row, and on request every answer and the plot.
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "pc/program.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/score/score_book.h"
#include "tools/booktool/score/score_committee.h"
#include "tools/booktool/score/score_csv.h"
#include "tools/booktool/score/score_labels.h"
#include "tools/booktool/score/score_print.h"
#include "tools/booktool/score/score_screen.h"

namespace booktool {

namespace {

struct ScoreRequest {
    std::string net, task, data, scale, out, png, id;
    bool force = false, strictRange = false;
    std::vector<std::string> files;  // the maps, the task and the data as given
    std::vector<std::string> maps;   // one map, or the members of a committee
};

bool FontThere() {
    const std::string prog = pc::ProgramPath();
    const std::string font = prog.substr(0, prog.rfind('/') + 1) + "ega.fnt";
    return access(font.c_str(), R_OK) == 0;
}

// The outputs asked for, checked against the inputs before anything is read.
bool OutputsAllowed(const ScoreRequest& request) {
    std::vector<std::string> outputs;
    if (!request.out.empty()) outputs.push_back(request.out);
    if (!request.png.empty()) outputs.push_back(request.png);
    std::vector<Input> inputs = {{request.task, "the pattern file"}, {request.data, "the data"}};
    for (const std::string& map : request.maps) inputs.push_back({map, "the map"});
    if (!request.scale.empty()) inputs.push_back({request.scale, "the scale file"});
    std::string err;
    if (CheckTargets(outputs, inputs, request.force, err)) return true;
    std::fprintf(stderr, "booktool score: %s\n", err.c_str());
    return false;
}

// The scale file that names the classes of a book: the one beside the task,
// when there is one that reads.
std::optional<Scale> ScaleOfBook(const std::string& task) {
    Scale s;
    Failure f;
    const std::string path = ScaleBeside(task);
    if (access(path.c_str(), R_OK) != 0 || !ReadScale(path, s, f)) return std::nullopt;
    return s;
}

// The maps, the task and the data from the files given.
bool SplitFiles(ScoreRequest& request) {
    const std::vector<std::string>& f = request.files;
    if (f.size() < 3) {
        std::fprintf(stderr,
                     "booktool score: expected MAP... TASK DATA, %zu file%s given (see booktool score --help)\n",
                     f.size(), f.size() == 1 ? "" : "s");
        return false;
    }
    request.maps.assign(f.begin(), f.end() - 2);
    request.net = f[0];
    request.task = f[f.size() - 2];
    request.data = f.back();
    return true;
}

// A committee of the maps scored on the book or on the rows read: its answers
// written and printed as one map's are.
int RunCommittee(const ScoreRequest& request, vesk::Book& book, const ScoredRows& rows, const std::string names[2]) {
    if (!request.png.empty()) {
        std::fprintf(stderr, "booktool score: --png draws the walk of one map, not of a committee\n");
        return 1;
    }
    const bool csv = !request.scale.empty();
    const vesk::Book targets;  // a book's class targets at their start, as the rows' books have them
    const MemberWalk walk = [&](net::Net6& net, const probl::TPtn& t) {
        return csv ? WalkRows(net, t, rows.rows) : WalkBook(net, t, book);
    };
    WalkResult r;
    Failure f;
    if (!WalkCommittee(request.maps, request.task, walk, csv ? targets.Cx : book.Cx, csv ? targets.Cy : book.Cy, r,
                       f)) {
        Report(f);
        return 1;
    }
    OutputFiles out;
    std::string err;
    if (!request.out.empty() &&
        (!out.Add(request.out, AnswersText(r, names, {rows.idName, &rows.ids}), err) || !out.Commit(err))) {
        std::fprintf(stderr, "booktool score: %s\n", err.c_str());
        return 1;
    }
    for (const Failure& w : rows.warnings) Warn(w);
    PrintResult(CommitteeName(request.maps.size()), request.data, r, names);
    return 0;
}

int RunScore(const ScoreRequest& request) {
    if (!request.png.empty() && !FontThere()) {
        std::fprintf(stderr, "booktool score: --png needs the font ega.fnt beside booktool (%s)\n",
                     pc::ProgramPath().c_str());
        return 1;
    }
    const bool csv = !request.scale.empty();
    if (!request.id.empty() && !csv) {
        std::fprintf(stderr, "booktool score: --id names a column of a CSV file: it needs --scale\n");
        return 1;
    }
    if (!OutputsAllowed(request)) return 1;
    Failure f;
    net::Net6 net;
    const Task task = LoadNetAndTask(net, request.net, request.task, f);
    vesk::Book book;
    ScoredRows rows;
    std::vector<Failure> faults;
    if (!task || !(csv ? RowsFromCsv({request.data, request.scale, request.id, request.strictRange}, task->EntrySize,
                                     rows, faults)
                       : LoadBook(book, request.data, task->EntrySize, f))) {
        if (faults.empty()) faults.push_back(f);
        ReportAll(faults);
        return 1;
    }
    const std::optional<Scale> scale = csv ? std::optional<Scale>(rows.scale) : ScaleOfBook(request.task);
    std::string names[2];
    ClassLabels(*task, scale ? &*scale : nullptr, names);
    if (request.maps.size() > 1) return RunCommittee(request, book, rows, names);
    const int32_t count = net.Count;
    std::optional<ScoreScreen> screen;
    if (!request.png.empty()) screen.emplace(book);
    WalkResult r;
    if (!csv) r = screen ? WalkBook(net, *task, book, {&screen->Walk()}) : WalkBook(net, *task, book);
    else r = WalkRows(net, *task, rows.rows);
    OutputFiles out;
    std::string err;
    bool ok = !r.outOfMemory && (!csv || !screen || screen->DrawRows(r, count, net.Time));
    if (!ok) err = "out of memory";
    if (ok && !request.out.empty()) ok = out.Add(request.out, AnswersText(r, names, {rows.idName, &rows.ids}), err);
    if (ok && screen) {
        const std::string tmp = out.Reserve(request.png, err);
        ok = !tmp.empty() && screen->Snap(tmp, err);
    }
    screen.reset();
    if (!ok || !out.Commit(err)) {
        std::fprintf(stderr, "booktool score: %s\n", err.c_str());
        return 1;
    }
    for (const Failure& w : rows.warnings) Warn(w);
    PrintResult(request.net, request.data, r, names);
    return 0;
}

}  // namespace

void AddScore(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand(
        "score",
        "Answer every example of a book, or every row of a CSV file, with a trained map as one walk of "
        "Teacher's does: the confusion table, the wrong answers and the average errors of its totals row");
    auto request = std::make_shared<ScoreRequest>();
    c->add_option("files", request->files,
                  "MAP... TASK DATA: the trained map (.map), or several that answer as a committee (the mean of "
                  "their outputs x and y); the pattern file (.ptn); a problem book (.pbl), or a CSV file with --scale")
        ->required();
    c->add_option("--scale", request->scale,
                  "the NAME.scale import wrote: data is a CSV file, scaled the same way "
                  "(rows without a class value are only answered)");
    c->add_option("--out", request->out,
                  "write every answer: example,class,x,y,answer,score (score = y - x: above 0 where the net answers "
                  "Red); the classes by the labels of the scale file");
    c->add_option("--id", request->id,
                  "with --scale: a column of the CSV file (name or number) copied to --out "
                  "after the example's number");
    c->add_flag("--strict-range", request->strictRange,
                "with --scale: refuse values beyond the training range by more than a tenth of it (by default "
                "they are counted in a warning)");
    c->add_option("--png", request->png,
                  "draw Teacher's screen after the walk, 640 x 350: a cross per example in its class colour (white "
                  "for a row without a class)");
    c->add_flag("--force", request->force, ForceHelp);
    c->callback([request, &status] { status = SplitFiles(*request) ? RunScore(*request) : 1; });
}

}  // namespace booktool
