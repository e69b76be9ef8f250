// The example walk: presents the examples of the current page (page mode)
// or of the whole book to the net, once unchanged and once for every way of
// blanking out up to MaxNumbOfHoles of their hole-able entries, sums the
// weighted errors and, with TotalG, their gradient; polls the keyboard after
// every presentation so the user can interrupt.
#pragma once
#include <cstdint>

#include "net/net.h"
#include "problem/state.h"

namespace probl {

using net::RealType;

// The unit's start-up: reserves StatusLineSave.
void Init();
// The unit's end: frees the pattern description and StatusLineSave and puts
// the state back to its values at program start.
void Done();

void StartExample();
void NextExample();
bool LastExample();
void Est();
void TakeExample();
void ShowCount(bool Class);

// One walk with backward passes: clears Grad, fills it with -1/4 of the
// gradient of the total weighted error and yields that error.
RealType TotalG(net::SynapsMap Grad);
// One walk without backward passes: the total weighted error.
RealType TotalH();
// (Both give the training log the row of a walk that was not broken off,
// problem/train_log.h.)

// The same walks on the blocked kernels, many presentations at once, on
// `threads` threads (1: on the calling thread alone), with the same results
// bit for bit as the plain walks: the sum, the gradient, Count, the signal
// vectors, the screen and the keyboard. TotalG and TotalH use WalkThreads()
// threads.
RealType TotalGOn(net::SynapsMap Grad, int threads);
RealType TotalHOn(int threads);
// pc::Threads() (the --threads option, all cores by default), or 1 for a net
// too small to gain from more.
int WalkThreads();

namespace detail {
// The walks presentation by presentation on the calling thread, with the
// kernels of one presentation: the reference of the walks above.
RealType PlainTotalG(net::SynapsMap Grad);
RealType PlainTotalH();
}  // namespace detail

}  // namespace probl
