// Task selection: the choice of the pattern file and the problem book at
// start-up, and the key dispatcher that runs the command of the key pressed
// during training.
#pragma once
#include "book/book.h"
#include "net/net.h"
#include "problem/interrupt.h"
#include "problem/ptn.h"
#include "problem/train_log.h"

namespace probl {

// What the key commands work on: Teacher's net, task and book, the
// statistics of the latest walk, the training log.
struct Desk {
    net::Net6& net;
    vesk::Book& book;
    const TPtn* ptn;
    const vesk::Tally& tally;
    trainlog::Log& log;
    // The training ended although the net could not be saved (a close of the
    // machine, or a book that could no longer be read, met a failed save).
    bool MapUnsaved = false;
};

// Chooses and loads the pattern description; replaces Ptn only when a new
// one could be built (a refusal is shown).
void PatrnInit(TPtn*& Ptn);
// Chooses and loads the problem book (a refusal is shown).
void ProblInit(vesk::Book& book, const TPtn* Ptn);

// Runs the command of the interrupt's key, then clears the key and the
// keyboard buffer (but called without a key, after a line search that gave
// up, it leaves the keyboard alone). On Esc it saves the net and returns at
// once, leaving the key set; when that save fails, training goes on as
// after any other command. A close of the machine (pc::CloseRequested) ends
// the command in progress and then acts as Esc, but ends the training
// whether or not the save succeeds (a failed one sets desk.MapUnsaved).
void ChangeTask(Desk& desk, Interrupt& interrupt);

// Shows the errors of a book's reading, in the order they came.
void ShowErrors(const std::vector<net::Error>& errors);

}  // namespace probl
