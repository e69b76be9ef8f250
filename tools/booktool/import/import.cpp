// booktool import: a CSV file becomes a pattern file, a problem book (and a
// test book) and the scaling of its values.
#include <cstdio>

#include "tools/booktool/commands.h"
#include "tools/booktool/import/import_task.h"
#include "tools/booktool/output_files.h"
#include "tools/booktool/task_files.h"

namespace booktool {

namespace {

// The files written. The test book stands in a directory of its own,
// test/ beside the training book, under the same name: Teacher's choosers
// list directories first and start on the first file, so that Enter in
// the task's directory never picks the held-back examples.
struct Names {
    std::string ptn, pbl, testDir, test, scale;
};

Names OutputNames(const ImportRequest& request, std::string name) {
    if (name.empty()) {
        name = request.csv.substr(request.csv.rfind('/') == std::string::npos ? 0 : request.csv.rfind('/') + 1);
        // Only the last dot counts, so a.b.csv becomes a.b. A dot in first place is kept, since
        // .csv would otherwise leave an empty name.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.erase(dot);
    }
    const size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string base = name.substr(dir.size());
    return {name + ".ptn", name + ".pbl", dir + "test", dir + "test/" + base + ".pbl", name + ".scale"};
}

// Teacher's readers take what was written, as Teacher will: a last guard
// before anything is renamed into place.
bool ReadBack(const std::string& ptn, const std::vector<std::string>& books, const ImportedTask& task,
              std::string& err) {
    Failure f;
    const Task read = LoadTask(ptn, f);
    if (!read) {
        err = "the pattern file written is not read back: " + f.Text();
        return false;
    }
    // A pattern file can be accepted and still describe another task, so the entry count is
    // compared too. The books are then read with the count that was read back, just as the check
    // command does it.
    if (size_t(read->EntrySize) != task.EntrySize()) {
        err = "the pattern file written is read back with " + std::to_string(read->EntrySize) + " entries, not " +
              std::to_string(task.EntrySize());
        return false;
    }
    for (const std::string& b : books) {
        vesk::Book book;
        if (!LoadBook(book, b, read->EntrySize, f)) {
            err = "the book written is not read back: " + f.Text();
            return false;
        }
    }
    return true;
}

// Called only after Commit has succeeded, so the files it names are in place. It goes to standard
// output, while the refusals of RunImport go to standard error.
void PrintSummary(const ImportRequest& request, const ImportedTask& t, const Names& n) {
    const std::string& red = t.redName;
    const std::string& blue = t.blueName;
    // Prints nothing when the two names agree, so a line appears only for a name that the screen
    // will show differently.
    const auto shown = [](const std::string& name, const char* cls, const std::string& as) {
        if (as != name)
            std::printf("  Teacher's screen shows %s (%s) as %s\n", Quote(name).c_str(), cls, Quote(as).c_str());
    };
    // In count, index 0 is Red and index 1 is Blue; the names beside them must keep that order.
    const auto book = [&](const std::string& name, const ImportedBook& b, const std::string& note) {
        std::printf("  %-24s %zu examples: %zu %s (Red), %zu %s (Blue) on %zu page%s%s\n", name.c_str(),
                    b.examples.size(), b.count[0], red.c_str(), b.count[1], blue.c_str(), b.pages.size(),
                    b.pages.size() == 1 ? "" : "s", note.c_str());
    };
    // A class column without a name is shown by its number. The string from to_string lives until
    // the whole printf statement ends, so its c_str() is still valid when it is printed.
    std::printf("booktool import: %s: %zu rows; class column \"%s\": %s is Red, %s is Blue\n", request.csv.c_str(),
                t.rows,
                t.scale.classColumn.empty() ? std::to_string(t.scale.classNumber).c_str() : t.scale.classColumn.c_str(),
                red.c_str(), blue.c_str());
    shown(red, "Red", t.redShown);
    shown(blue, "Blue", t.blueShown);
    book(n.pbl, t.train, "");
    if (!t.test.examples.empty()) {
        char note[96];
        std::snprintf(note, sizeof note, " (%g of each class held back, seed %llu)", request.test,
                      (unsigned long long)request.seed);
        book(n.test, t.test, note);
    }
    size_t holes = 0;
    for (const PatternField& f : t.fields) holes += f.holeable;
    std::printf("  %-24s entry size %zu: %zu features%s; hole-able %zu\n", n.ptn.c_str(), t.EntrySize(),
                t.fields.size(), t.scale.bias ? " and the bias" : "", holes);
    std::printf("  %-24s the features' ranges and the class mapping, to score new data\n", n.scale.c_str());
    // Each entry needs a neuron and the output needs 2 more: 5 entries give Size 7, and 62 give
    // exactly 64. From 63 entries on the message speaks of shared neurons, and the size suggested
    // for mapsmith is held at 64.
    const size_t size = t.EntrySize() + 2;
    if (size <= 64)
        std::printf("The smallest net that fits: Size %zu (%zu entries, and 2 output neurons of their own).\n", size,
                    t.EntrySize());
    else
        std::printf(
            "The smallest net that fits: Size 64, where the last entries share the 2 output neurons "
            "(leave out a column to keep them apart).\n");
    std::printf(
        "Next:\n  booktool check %s %s%s\n  mapsmith   (a map of Size %zu or more; then train it with teacher)\n",
        n.ptn.c_str(), n.pbl.c_str(), t.test.examples.empty() ? "" : (" --test " + n.test).c_str(),
        std::min<size_t>(size, 64));
    if (!t.test.examples.empty())
        std::printf("  booktool score MAP %s %s   (once, for the figure to report: Teacher never trains on it)\n",
                    n.ptn.c_str(), n.test.c_str());
}

// The order of steps matters: the import and the check of the targets come before any writing, the
// texts go into temporaries, these are read back, and Commit comes last. A refusal on the way
// therefore comes before any file takes its final name.
int RunImport(const ImportRequest& request, const std::string& name, bool force) {
    ImportedTask task;
    std::vector<Failure> faults;
    if (!ImportTask(request, task, faults)) {
        ReportAll(faults);
        return 1;
    }
    const Names n = OutputNames(request, name);
    std::vector<std::string> targets = {n.ptn, n.pbl, n.scale};
    // The test book is a target only when examples were held back. The same condition guards its
    // writing, its reading back and its lines in the summary, and these must stay in step.
    if (!task.test.examples.empty()) targets.push_back(n.test);
    std::string err;
    if (!CheckTargets(targets, {{request.csv, "the CSV file"}}, force, err)) {
        std::fprintf(stderr, "booktool import: %s\n", err.c_str());
        return 1;
    }
    // The pattern file gets the names as the screen shows them, not redName and blueName; the
    // summary prints the full ones and tells where they differ.
    const std::string ptn = PatternText(task.redShown, task.blueShown, task.fields, task.scale.bias);
    OutputFiles out;
    // The chain stops at the first step that fails, so err keeps the message of that step.
    bool ok = out.Add(n.ptn, ptn, err) && out.Add(n.pbl, BookText(task.train.examples, task.train.pages), err) &&
              out.Add(n.scale, ScaleText(task.scale), err);
    // The directory must exist before a file can be added in it.
    if (ok && !task.test.examples.empty())
        ok = out.MakeDirectory(n.testDir, err) && out.Add(n.test, BookText(task.test.examples, task.test.pages), err);
    // The temporaries hold the texts; read them back before they take the names.
    std::vector<std::string> books = {out.Temp(n.pbl)};
    if (!task.test.examples.empty()) books.push_back(out.Temp(n.test));
    // With ok in front, a failed write skips both the reading back and the commit, and err is left
    // as it was. ReadBack must stay ahead of Commit, or a text that the readers refuse would
    // already have replaced a good file.
    ok = ok && ReadBack(out.Temp(n.ptn), books, task, err) && out.Commit(err);
    if (!ok) {
        std::fprintf(stderr, "booktool import: %s\n", err.c_str());
        return 1;
    }
    PrintSummary(request, task, n);
    return 0;
}

}  // namespace

void AddImport(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand("import",
                                     "Turn a CSV file into a task for Teacher: NAME.ptn, NAME.pbl, "
                                     "NAME.scale (and test/NAME.pbl with --test)");
    // The options keep references to these objects and fill them during the parse, after this
    // function has returned. That is why they are held by shared pointers, which the callback
    // copies and so keeps alive.
    auto request = std::make_shared<ImportRequest>();
    auto name = std::make_shared<std::string>();
    c->add_option("data", request->csv,
                  "the CSV file (comma, semicolon or tab; a header row when the first row is "
                  "not all numbers)")
        ->required();
    c->add_option("--class", request->classColumn, "the class column, by header name or by number from 1")->required();
    c->add_option("--red", request->red,
                  "the class value that is Red (default: the first in sorted order; needed with more than two "
                  "values: that value against all others)");
    c->add_option("--columns", request->columns, "the feature columns, by name or number (default: all but the class)")
        ->delimiter(',');
    c->add_option("--holes", request->holes,
                  "feature columns that may be blanked out as unknown (a missing value there is 0), or all")
        ->delimiter(',');
    // The flag says no while the request says yes, so it has a variable of its own that the
    // callback turns round.
    auto noBias = std::make_shared<bool>(false);
    c->add_flag("--no-bias", *noBias, "leave out the constant entry 1 that stands in for the bias the net lacks");
    // Both ends of the range pass this check; a share outside it is a parse error, which Main
    // turns into status 1.
    c->add_option("--test", request->test,
                  "the share of each class held back for test/NAME.pbl, between 0 and 1 (0: none, every row "
                  "trains)")
        ->check(CLI::Range(0.0, 1.0));
    c->add_option("--seed", request->seed, "the seed of the random choice of the test share (default 1)");
    c->add_option("--na-values", request->naValues,
                  "texts that mark a missing value, e.g. \"?,NA\" (an empty cell always does): a hole in a hole-able "
                  "column, refused elsewhere")
        ->delimiter(',');
    c->add_option("--red-name", request->redName,
                  "the name Teacher shows for Red (default: its class value; at most 10 characters of code page 866)");
    c->add_option("--blue-name", request->blueName, "the name Teacher shows for Blue (default: its class value)");
    c->add_option("-o,--output", *name, "NAME of the files written (default: the CSV file's base name)");
    auto force = std::make_shared<bool>(false);
    c->add_flag("--force", *force, ForceHelp);
    // Runs once the options are filled in. Counting --red tells an option that was given from one
    // left out, which the text alone could not do if the value given were empty. The raw pointer c
    // stays valid because app owns the subcommand.
    c->callback([c, request, name, noBias, force, &status] {
        request->redGiven = c->count("--red") > 0;
        request->bias = !*noBias;
        status = RunImport(*request, *name, *force);
    });
}

}  // namespace booktool
