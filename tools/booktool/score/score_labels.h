// The names score gives the classes: the user's class values as import
// kept them in the scale file, not the short names Teacher shows.
#pragma once
#include <string>

#include "problem/ptn.h"
#include "tools/booktool/scale_file.h"

namespace booktool {

// The scale file import wrote beside the task: NAME.scale for NAME.ptn.
std::string ScaleBeside(const std::string& taskPath);

// The classes' names: Red's and Blue's value in the scale file (Blue "other"
// when it is every value but Red's), when that file's names are the ones
// the task shows; else the task's names.
void ClassLabels(const probl::TPtn& task, const Scale* scale, std::string names[2]);

}  // namespace booktool
