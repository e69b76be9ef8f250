/*
 * Loads a map and its pattern file, checks that they fit, and walks a book with them. The net
 * comes first because the task's entry size is held against its size, and the book last because it
 * is read with that entry size.
 */
#include "tools/booktool/score/score_book.h"

namespace booktool {

namespace {

bool LoadNet(net::Net6& net, const std::string& path, Failure& failure) {
    const net::Error e = net::BUILDNET(net, path);
    // Whether net.X is set decides, not the returned error, which only adds its words to the
    // message.
    if (net.X) return true;
    failure = Failure{path, 1, 1, "Teacher's map reader refuses the file: not a map of 2 to 64 neurons"};
    if (e) failure.message += TeacherSays(e.Plain());
    return false;
}

}  // namespace

Task LoadNetAndTask(net::Net6& net, const std::string& map, const std::string& task, Failure& failure) {
    if (!LoadNet(net, map, failure)) return nullptr;
    Task t = LoadTask(task, failure);
    // A null task passes on with the failure LoadTask was given. Entries fewer than the neurons
    // are accepted; only more are refused.
    if (!t || t->EntrySize <= net.Size) return t;
    failure = Failure{task, 1, 1,
                      "its " + std::to_string(t->EntrySize) + " entries do not fit the net of " +
                          std::to_string(net.Size) + " neurons" + TeacherSays(SizesInConflict)};
    return nullptr;
}

bool ScoreBook(const std::string& map, const std::string& task, const std::string& book, WalkResult& result,
               Failure& failure) {
    net::Net6 net;
    const Task t = LoadNetAndTask(net, map, task, failure);
    vesk::Book b;
    if (!t || !LoadBook(b, book, t->EntrySize, failure)) return false;
    result = WalkBook(net, *t, b);
    return true;
}

}  // namespace booktool
