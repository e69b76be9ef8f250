/*
 * Runs the library's pattern-file and problem-book readers and, through the shared ReadFailure,
 * turns the error they report into a Failure with path, place and message.
 */
#include "tools/booktool/task_files.h"

#include "tools/booktool/codepage.h"

namespace booktool {

std::string TeacherSays(const std::string& message) { return " (Teacher: \"" + ToUtf8(message) + "\")"; }

Failure ReadFailure(const std::string& path, const net::Error& e) {
    Failure f{path, 1, 1, e.What.empty() ? "refused" : e.What};
    if (e.Line > 0) {
        f.line = e.Line;
        f.field = e.Column > 0 ? e.Column : 1;
    }
    if (e) f.message += TeacherSays(e.Plain());
    return f;
}

Task LoadTask(const std::string& path, Failure& failure) {
    net::Error e;
    Task task(probl::TPtn::Load(path, e));
    if (!task) failure = ReadFailure(path, e);
    return task;
}

bool LoadBook(vesk::Book& book, const std::string& path, int16_t entries, Failure& failure) {
    // The book's own refusal comes first (one read before, which the reader
    // falls back on, would follow).
    const std::vector<net::Error> errors = vesk::GetProblBook(book, path, entries);
    if (errors.empty()) return true;
    failure = ReadFailure(path, errors.front());
    return false;
}

}  // namespace booktool
