// booktool score: a trained map answers a problem book, or the rows of a
// CSV file scaled as import scaled the task, exactly as one walk of
// Teacher's does; the confusion table, the wrong answers and the average
// errors of Teacher's totals row, and on request every answer and the plot.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "pc/program.h"
#include "pc/snapshot.h"
#include "problem/ptn.h"
#include "tools/booktool/columns.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/import/import_task.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/score/score_book.h"
#include "tools/booktool/score/score_walk.h"
#include "tools/booktool/teacher_files.h"

namespace booktool {

namespace {

struct ScoreRequest {
    std::string net, task, data, scale, out, png;
};

// Where the columns of the scale file stand in a CSV file to score.
struct CsvLayout {
    std::vector<size_t> features;
    long classColumn = -1;  // -1: the file has no class column; every row is only answered
};

bool FindColumn(const Columns& cols, int number, const std::string& name, bool byName, size_t& index) {
    if (byName) {
        for (size_t i = 0; i < cols.width; ++i)
            if (cols.Name(i) == name) return index = i, true;
        return false;
    }
    if (number < 1 || size_t(number) > cols.width) return false;
    index = size_t(number - 1);
    return true;
}

bool LooseFromCsv(const ScoreRequest& request, std::vector<LooseExample>& out, Failure& f) {
    Scale s;
    if (!ReadScale(request.scale, s, f)) return false;
    if (s.features.size() + (s.bias ? 1 : 0) != size_t(probl::state.Ptn->EntrySize)) {
        f = Failure{request.scale, 1, 1, "it scales " + std::to_string(s.features.size() + (s.bias ? 1 : 0)) +
                                          " entries, the task has " + std::to_string(probl::state.Ptn->EntrySize)};
        return false;
    }
    CsvTable t;
    if (!ReadCsv(request.data, t, f)) return false;
    Columns cols{&t, false, t.rows.empty() ? 0 : t.rows[0].fields.size()};
    cols.header = FirstRowIsHeader(t, size_t(s.classNumber - 1));
    // Named columns are found by name in a file with a header row, else by number.
    const bool byName = cols.header && !s.features[0].column.empty();
    CsvLayout layout;
    for (const ScaledFeature& sf : s.features) {
        size_t i = 0;
        if (!FindColumn(cols, sf.number, sf.column, byName, i)) {
            f = Failure{request.data, 1, 1, "no column " + (byName ? "\"" + sf.column + "\"" : std::to_string(sf.number)) +
                                             ", a feature of the task (" + request.scale + ")"};
            return false;
        }
        layout.features.push_back(i);
    }
    size_t c = 0;
    if (FindColumn(cols, s.classNumber, s.classColumn, byName, c)) layout.classColumn = long(c);
    for (size_t r = cols.header ? 1 : 0; r < t.rows.size(); ++r) {
        const CsvRow& row = t.rows[r];
        if (row.fields.size() != cols.width) {
            f = Failure{request.data, row.line, int(std::min(row.fields.size(), cols.width)) + 1,
                        std::to_string(row.fields.size()) + " fields; expected " + std::to_string(cols.width) +
                            ", as many as the first row has"};
            return false;
        }
        LooseExample e;
        if (layout.classColumn >= 0) {
            const ClassOf k = Classify(s, row.fields[size_t(layout.classColumn)]);
            if (k == ClassOf::Unknown) {
                f = Failure{request.data, row.line, int(layout.classColumn) + 1,
                            "the class value \"" + row.fields[size_t(layout.classColumn)] + "\" is neither \"" + s.red +
                                "\" nor \"" + s.blue + "\"; expected one of them, or none (answered only)"};
                return false;
            }
            e.cls = k == ClassOf::Red ? 0 : k == ClassOf::Blue ? 1 : -1;
        }
        std::vector<double> values;
        if (!ScaledEntries(t, row, layout.features, s, values, f)) return false;
        for (double v : values) e.values.push_back(ValueText(v));
        out.push_back(std::move(e));
    }
    if (out.empty()) {
        f = Failure{request.data, 1, 1, "the file holds no data rows"};
        return false;
    }
    return true;
}

std::string Exact(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string AnswersText(const WalkResult& r, const std::string names[2]) {
    std::string t = "example,class,x,y,answer\n";
    for (size_t i = 0; i < r.answers.size(); ++i) {
        const Answer& a = r.answers[i];
        t += std::to_string(i + 1) + "," + (a.cls >= 0 ? CsvField(names[a.cls]) : "") + "," + Exact(a.x) + "," +
             Exact(a.y) + "," + CsvField(names[a.blue]) + "\n";
    }
    return t;
}

void PrintResult(const ScoreRequest& request, const WalkResult& r, const std::string names[2]) {
    const int n = r.count[0] + r.count[1];
    std::printf("booktool score: %s on %s: %zu examples, %d %s (Red), %d %s (Blue)\n", request.net.c_str(),
                request.data.c_str(), r.answers.size(), r.count[0], names[0].c_str(), r.count[1], names[1].c_str());
    if (n > 0) {
        const std::string head[2] = {"answer " + names[0], "answer " + names[1]};
        const int w0 = int(std::max<size_t>(head[0].size(), 6)), w1 = int(std::max<size_t>(head[1].size(), 6));
        const int wc = int(std::max(names[0].size(), names[1].size())) + 6;
        std::printf("  %-*s  %*s  %*s\n", wc, "", w0, head[0].c_str(), w1, head[1].c_str());
        for (int c = 0; c < 2; ++c)
            std::printf("  %-*s  %*d  %*d\n", wc, ("class " + names[c]).c_str(), w0, r.table[c][0], w1, r.table[c][1]);
        std::printf("wrong answers: %d of %d (%.1f %%)\n", r.errors, n, 100.0 * r.errors / n);
        std::printf("average error: %s in total; %s %s, %s %s\n", r.total.c_str(), names[0].c_str(),
                    r.red.empty() ? "-" : r.red.c_str(), names[1].c_str(), r.blue.empty() ? "-" : r.blue.c_str());
        std::string row = r.row23;
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::printf("totals row:%s\n", row.c_str());
    }
    const size_t loose = r.answers.size() - size_t(n);
    if (loose > 0) {
        size_t blue = 0;
        for (const Answer& a : r.answers) blue += a.cls < 0 && a.blue;
        std::printf("answered only: %zu rows without a class value: %zu %s, %zu %s\n", loose, loose - blue,
                    names[0].c_str(), blue, names[1].c_str());
    }
}

bool FontThere() {
    const std::string prog = pc::ProgramPath();
    const std::string font = prog.substr(0, prog.rfind('/') + 1) + "ega.fnt";
    return access(font.c_str(), R_OK) == 0;
}

int RunScore(const ScoreRequest& request) {
    Failure f;
    if (!request.png.empty() && !FontThere()) {
        std::fprintf(stderr, "booktool score: --png needs the font ega.fnt beside booktool (%s)\n",
                     pc::ProgramPath().c_str());
        return 1;
    }
    std::vector<LooseExample> loose;
    bool ok = LoadNetAndTask(request.net, request.task, f);
    if (ok) ok = request.scale.empty() ? LoadBook(request.data, f) : LooseFromCsv(request, loose, f);
    if (!ok) {
        Report(f);
        ReleaseAll();
        return 1;
    }
    StartWalk(!request.png.empty());
    const WalkResult r = request.scale.empty() ? WalkBook() : WalkLoose(loose);
    const std::string names[2] = {ToUtf8(probl::state.Ptn->RedName), ToUtf8(probl::state.Ptn->BlueName)};
    OutputFiles out;
    std::string err;
    ok = !r.outOfMemory;
    if (!ok) err = "out of memory";
    if (ok && !request.out.empty()) ok = out.Add(request.out, AnswersText(r, names), err);
    if (ok && !request.png.empty()) {
        const std::string tmp = out.Reserve(request.png, err);
        ok = !tmp.empty() && pc::WriteSnapshot(tmp, err);
    }
    EndWalk();
    ReleaseAll();
    if (!ok || !out.Commit(err)) {
        std::fprintf(stderr, "booktool score: %s\n", err.c_str());
        return 1;
    }
    PrintResult(request, r, names);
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
