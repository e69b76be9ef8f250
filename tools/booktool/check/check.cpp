// booktool check: reads a pattern file and a problem book with Teacher's
// own readers and says whether Teacher takes them, or where and why not;
// then warns of what Teacher takes but is probably a mistake: text after a
// line's numbers, a task of no entries, a test book that shares examples
// with the training book.
#include <cstdio>
#include <map>

#include "tools/booktool/check/book_lines.h"
#include "tools/booktool/commands.h"
#include "tools/booktool/task_files.h"

namespace booktool {

namespace {

// An empty test means that no test book was named, and RunCheck then leaves out every step that
// concerns one.
struct CheckRequest {
    std::string ptn, pbl, test;
    bool strict = false;
};

struct Counts {
    int pages = 0, red = 0, blue = 0;
};

// Adds up the counts that the pages carry along the Next list; a book without pages gives zeros.
Counts CountsOf(const vesk::Book& book) {
    Counts c;
    for (const vesk::TPage* p = book.FirstPage; p; p = p->Next) {
        ++c.pages;
        c.red += p->NRed;
        c.blue += p->NBlue;
    }
    return c;
}

// The examples of the test book that also stand in the training book.
std::vector<Failure> Shared(const CheckRequest& r, const BookLines& train, const BookLines& test) {
    std::map<std::vector<double>, int> lines;
    for (const BookLine& e : train.examples) lines.emplace(e.values, e.line);
    std::vector<Failure> shared;
    for (const BookLine& e : test.examples) {
        const auto at = lines.find(e.values);
        if (at == lines.end()) continue;
        shared.push_back(Failure{r.test, e.line, 1,
                                 "the example also stands in the training book " + r.pbl + " (line " +
                                     std::to_string(at->second) + "): a net scored on it was trained on it"});
    }
    // The total is said once, on the last shared example: with 3 of 40 shared, the third message
    // carries it.
    if (!shared.empty())
        shared.back().message += " (" + std::to_string(shared.size()) + " of the " +
                                 std::to_string(test.examples.size()) + " examples; a test book left from an " +
                                 "earlier import?)";
    return shared;
}

int RunCheck(const CheckRequest& r) {
    Failure f;
    const Task task = LoadTask(r.ptn, f);
    vesk::Book book, test;
    // The task comes first because its EntrySize is needed to read the books. The short circuit
    // keeps a null task from being followed and leaves f with the first failure.
    if (!task || !LoadBook(book, r.pbl, task->EntrySize, f) ||
        (!r.test.empty() && !LoadBook(test, r.test, task->EntrySize, f))) {
        Report(f);
        return 1;
    }
    std::vector<Failure> warnings;
    if (task->EntrySize == 0)
        warnings.push_back(Failure{r.ptn, 1, 1,
                                   "the task has no entries (an empty or a one-line pattern file?): Teacher trains "
                                   "on it, but the net is given nothing to tell the classes by"});
    // ReadBookLines relies on a book that the loader has taken, so it may run only after the
    // return above.
    const BookLines lines = ReadBookLines(r.pbl, task->EntrySize);
    warnings.insert(warnings.end(), lines.extra.begin(), lines.extra.end());
    if (!r.test.empty()) {
        const BookLines testLines = ReadBookLines(r.test, task->EntrySize);
        warnings.insert(warnings.end(), testLines.extra.begin(), testLines.extra.end());
        const std::vector<Failure> shared = Shared(r, lines, testLines);
        warnings.insert(warnings.end(), shared.begin(), shared.end());
    }
    // Under --strict the same list goes out as plain faults, without the warning prefix, and no
    // "ok" line is printed.
    if (r.strict && !warnings.empty()) {
        ReportAll(warnings);
        return 1;
    }
    WarnAll(warnings);
    const Counts c = CountsOf(book);
    std::printf("ok: %d pages, %d red, %d blue, entry size %d, hole-able %d\n", c.pages, c.red, c.blue, task->EntrySize,
                task->HardNeurons);
    if (!r.test.empty()) {
        const Counts t = CountsOf(test);
        std::printf("ok: %d pages, %d red, %d blue in the test book\n", t.pages, t.red, t.blue);
    }
    return 0;
}

}  // namespace

void AddCheck(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand("check",
                                     "Read a pattern file and a problem book as Teacher does: \"ok: ...\", "
                                     "or the first fault as FILE:LINE:COLUMN: what is wrong; warnings for what "
                                     "Teacher takes but is probably a mistake");
    // The callback runs after this function has returned, so the request is shared and captured by
    // value. status is captured by reference and must outlive the parse.
    auto request = std::make_shared<CheckRequest>();
    c->add_option("task", request->ptn, "the pattern file (.ptn)")->required();
    c->add_option("book", request->pbl, "the problem book (.pbl)")->required();
    c->add_option("--test", request->test,
                  "the book to test on: read as well, and a warning for each of its examples that the training "
                  "book holds too");
    c->add_flag("--strict", request->strict, "make the warnings refusals (exit status 1)");
    c->callback([request, &status] { status = RunCheck(*request); });
}

}  // namespace booktool
