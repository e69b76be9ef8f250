// Task selection: the choice of the pattern file and the problem book at
// start-up, and the key dispatcher that runs the command of the key pressed
// during training.
#pragma once
#include "problem/state.h"

namespace probl {

// Chooses and loads the pattern description; replaces Ptn only when a new
// one could be built.
void PatrnInit();
// Chooses and loads the problem book.
void ProblInit();

// Runs the command of LastKey, then clears LastKey and the keyboard buffer
// (but called without a key, after a line search that gave up, it leaves
// the keyboard alone). On Esc it saves the net and returns at once, leaving
// LastKey set; when that save fails, training goes on as after any other
// command. A close of the machine (pc::CloseRequested) ends the command in
// progress and then acts as Esc, but ends the training whether or not the
// save succeeds (a failed one sets state.MapUnsaved).
void ChangeTask();

}  // namespace probl
