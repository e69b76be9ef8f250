/*
 * Derives the path of a task's scale file and picks the class names to show. ClassLabels starts
 * with the task's names and replaces both or neither.
 */
#include "tools/booktool/score/score_labels.h"

#include "tools/booktool/codepage.h"

namespace booktool {

std::string ScaleBeside(const std::string& taskPath) {
    const size_t slash = taskPath.rfind('/'), dot = taskPath.rfind('.');
    // After a slash, the dot must stand past the name's first character: "a.b/task" becomes
    // "a.b/task.scale", and "d/.ptn" becomes "d/.ptn.scale".
    const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (ext ? taskPath.substr(0, dot) : taskPath) + ".scale";
}

void ClassLabels(const probl::TPtn& task, const Scale* scale, std::string names[2]) {
    names[0] = ToUtf8(task.RedName);
    names[1] = ToUtf8(task.BlueName);
    if (!scale) return;
    const std::string red = scale->red, blue = scale->blueIsRest ? RestName : scale->blue;
    const std::string shownRed = scale->redShown.empty() ? ShownName(red) : scale->redShown;
    const std::string shownBlue = scale->blueShown.empty() ? ShownName(blue) : scale->blueShown;
    // A scale file of another task keeps the task's names.
    if (shownRed != names[0] || shownBlue != names[1]) return;
    names[0] = red;
    names[1] = blue;
}

}  // namespace booktool
