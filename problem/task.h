// Task selection: the choice of the pattern file and the problem book at
// start-up, and the key dispatcher that runs the command of the key pressed
// during training.
#pragma once

namespace probl {

// Chooses and loads the pattern description; replaces Ptn only when a new
// one could be built.
void PatrnInit();
// Chooses and loads the problem book.
void ProblInit();
// Runs the command of LastKey, then clears LastKey and the keyboard buffer.
// On Esc it saves the net and returns at once, leaving LastKey set.
void ChangeTask();

}  // namespace probl
