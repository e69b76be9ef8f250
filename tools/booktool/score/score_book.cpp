#include "tools/booktool/score/score_book.h"

#include "net/net.h"
#include "problem/ptn.h"
#include "tools/booktool/teacher_files.h"

namespace booktool {

bool LoadNetAndTask(const std::string& map, const std::string& task, Failure& failure) {
    if (!LoadNet(map, failure) || !LoadTask(task, failure)) return false;
    if (probl::state.Ptn->EntrySize <= net::state.Size) return true;
    failure = Failure{task, 1, 1,
                      "its " + std::to_string(probl::state.Ptn->EntrySize) + " entries do not fit the net of " +
                          std::to_string(net::state.Size) +
                          " neurons (Teacher: \"Problem and Net Sizes are in conflict.\")"};
    return false;
}

bool ScoreBook(const std::string& map, const std::string& task, const std::string& book, WalkResult& result,
               Failure& failure) {
    const bool ok = LoadNetAndTask(map, task, failure) && LoadBook(book, failure);
    if (ok) {
        StartWalk(false);
        result = WalkBook();
        EndWalk();
    }
    ReleaseAll();
    return ok;
}

}  // namespace booktool
