// The task's files read by Teacher's own readers (the pattern-file reader
// and the problem-book reader of the library), exactly as Teacher reads
// them; a refusal becomes a Failure: where the reader stopped and why, and
// the message Teacher shows for it.
#pragma once
#include <memory>
#include <string>

#include "book/book.h"
#include "net/error.h"
#include "problem/ptn.h"
#include "tools/booktool/failure.h"

namespace booktool {

// A pattern file read, given back when it goes.
struct TaskDone {
    void operator()(probl::TPtn* p) const { p->Done(); }
};
using Task = std::unique_ptr<probl::TPtn, TaskDone>;

// Reads the pattern file; none with the failure.
Task LoadTask(const std::string& path, Failure& failure);
// Reads the problem book into book (holding none yet) with entries in
// every example; false with the failure (an empty book is refused, as
// Teacher refuses to train on one).
bool LoadBook(vesk::Book& book, const std::string& path, int16_t entries, Failure& failure);

// A refusal of a reader of path: its place and what was wrong, with what
// Teacher shows.
Failure ReadFailure(const std::string& path, const net::Error& e);
// What Teacher shows for e, as a refusal ends: ` (Teacher: "MESSAGE")`.
std::string TeacherSays(const std::string& message);

// Teacher's message for a task whose entries do not fit the net.
inline constexpr char SizesInConflict[] = "Problem and Net Sizes are in conflict.";

}  // namespace booktool
