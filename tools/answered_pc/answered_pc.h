// The emulated PC as a command-line tool runs it: the screen layer in text
// mode, no heap limit, and a keyboard that answers every message box at
// once with Enter and otherwise has no key waiting. The text of each box
// is kept, so that the tool can say in its own words what went wrong.
#pragma once
#include <string>
#include <vector>

namespace answeredpc {

// Starts the machine once; later calls do nothing.
void StartMachine();

// The text of every message box shown since the machine started (UTF-8).
const std::vector<std::string>& Messages();

}  // namespace answeredpc
