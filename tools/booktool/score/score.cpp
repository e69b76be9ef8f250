// booktool score: a trained map answers a problem book, or the rows of a
// CSV file scaled as import scaled the task, exactly as one walk of
// Teacher's does; the confusion table, the wrong answers and the average
// errors of Teacher's totals row, and on request every answer and the plot.
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "pc/program.h"
#include "tools/booktool/codepage.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/score/score_book.h"
#include "tools/booktool/score/score_csv.h"
#include "tools/booktool/score/score_print.h"
#include "tools/booktool/score/score_screen.h"

namespace booktool {

namespace {

struct ScoreRequest {
    std::string net, task, data, scale, out, png;
};

bool FontThere() {
    const std::string prog = pc::ProgramPath();
    const std::string font = prog.substr(0, prog.rfind('/') + 1) + "ega.fnt";
    return access(font.c_str(), R_OK) == 0;
}

int RunScore(const ScoreRequest& request) {
    if (!request.png.empty() && !FontThere()) {
        std::fprintf(stderr, "booktool score: --png needs the font ega.fnt beside booktool (%s)\n",
                     pc::ProgramPath().c_str());
        return 1;
    }
    Failure f;
    net::Net6 net;
    const Task task = LoadNetAndTask(net, request.net, request.task, f);
    vesk::Book book;
    std::vector<RowExample> rows;
    const bool csv = !request.scale.empty();
    if (!task || !(csv ? RowsFromCsv(request.data, request.scale, task->EntrySize, rows, f)
                       : LoadBook(book, request.data, task->EntrySize, f))) {
        Report(f);
        return 1;
    }
    const int32_t count = net.Count;
    std::optional<ScoreScreen> screen;
    if (!request.png.empty()) screen.emplace(book);
    WalkResult r;
    if (!csv) r = screen ? WalkBook(net, *task, book, {&screen->Walk()}) : WalkBook(net, *task, book);
    else r = WalkRows(net, *task, rows);
    const std::string names[2] = {ToUtf8(task->RedName), ToUtf8(task->BlueName)};
    OutputFiles out;
    std::string err;
    bool ok = !r.outOfMemory && (!csv || !screen || screen->DrawRows(r, count, net.Time));
    if (!ok) err = "out of memory";
    if (ok && !request.out.empty()) ok = out.Add(request.out, AnswersText(r, names), err);
    if (ok && screen) {
        const std::string tmp = out.Reserve(request.png, err);
        ok = !tmp.empty() && screen->Snap(tmp, err);
    }
    screen.reset();
    if (!ok || !out.Commit(err)) {
        std::fprintf(stderr, "booktool score: %s\n", err.c_str());
        return 1;
    }
    PrintResult(request.net, request.data, r, names);
    return 0;
}

}  // namespace

void AddScore(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand(
        "score", "Answer every example of a book, or every row of a CSV file, with a trained map as one walk of "
                 "Teacher's does: the confusion table, the wrong answers and the average errors of its totals row");
    auto request = std::make_shared<ScoreRequest>();
    c->add_option("map", request->net, "the trained map (.map)")->required();
    c->add_option("task", request->task, "the pattern file (.ptn)")->required();
    c->add_option("data", request->data, "a problem book (.pbl), or a CSV file with --scale")->required();
    c->add_option("--scale", request->scale, "the NAME.scale import wrote: data is a CSV file, scaled the same way "
                                          "(rows without a class value are only answered)");
    c->add_option("--out", request->out, "write every answer: example,class,x,y,answer");
    c->add_option("--png", request->png,
                  "draw Teacher's screen after the walk, 640 x 350: a cross per example in its class colour (white "
                  "for a row without a class)");
    c->callback([request, &status] { status = RunScore(*request); });
}

}  // namespace booktool
