// booktool check: reads a pattern file and a problem book with Teacher's
// own readers and says whether Teacher takes them, or where and why not.
#include <cstdio>

#include "tools/booktool/commands.h"
#include "tools/booktool/task_files.h"

namespace booktool {

namespace {

int RunCheck(const std::string& ptn, const std::string& pbl) {
    Failure f;
    const Task task = LoadTask(ptn, f);
    vesk::Book book;
    if (!task || !LoadBook(book, pbl, task->EntrySize, f)) {
        Report(f);
        return 1;
    }
    int pages = 0, red = 0, blue = 0;
    for (const vesk::TPage* p = book.FirstPage; p; p = p->Next) {
        ++pages;
        red += p->NRed;
        blue += p->NBlue;
    }
    std::printf("ok: %d pages, %d red, %d blue, entry size %d, hole-able %d\n", pages, red, blue, task->EntrySize,
                task->HardNeurons);
    return 0;
}

}  // namespace

void AddCheck(CLI::App& app, int& status) {
    CLI::App* c = app.add_subcommand("check",
                                     "Read a pattern file and a problem book as Teacher does: \"ok: ...\", "
                                     "or the first fault as FILE:LINE:COLUMN: what is wrong");
    auto ptn = std::make_shared<std::string>(), pbl = std::make_shared<std::string>();
    c->add_option("task", *ptn, "the pattern file (.ptn)")->required();
    c->add_option("book", *pbl, "the problem book (.pbl)")->required();
    c->callback([ptn, pbl, &status] { status = RunCheck(*ptn, *pbl); });
}

}  // namespace booktool
