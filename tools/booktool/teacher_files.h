// Teacher's own readers run in this process on the emulated PC: the map
// reader of the network core, the pattern-file reader and the problem-book
// reader, exactly as Teacher runs them. Their message boxes are answered at
// once; what they showed and where the reader stopped become a Failure.
#pragma once
#include <string>
#include <vector>

#include "tools/answered_pc/answered_pc.h"
#include "tools/booktool/failure.h"

namespace booktool {

// The machine the readers run on: every message box answered at once with
// Enter, and otherwise no key waiting (a walk is never interrupted).
using answeredpc::Messages;
using answeredpc::StartMachine;

// Reads the map into the network core (net::state); false with the
// failure.
bool LoadNet(const std::string& path, Failure& failure);
// Reads the pattern file into probl::state.Ptn; false with the failure.
bool LoadTask(const std::string& path, Failure& failure);
// Reads the problem book against probl::state.Ptn into the book of unit Vesk;
// false with the failure. An empty book is refused here, as Teacher refuses
// to train on one.
bool LoadBook(const std::string& path, Failure& failure);

// Gives back the book, the task, the network and what the walk reserved,
// and puts their units back to their state at program start.
void ReleaseAll();

// Pattern-file and book text holds code page 866; users' files and
// terminals hold UTF-8. Characters code page 866 lacks become "?".
std::string ToCp866(const std::string& utf8);
std::string ToUtf8(const std::string& cp866);

}  // namespace booktool
