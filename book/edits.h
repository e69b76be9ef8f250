// The edits of unit Vesk started from the key dispatcher during training:
// noise on the weights, the number of entries blanked out at once, the
// weights of the current page's examples, and the save before quitting.
// They change memory only; the problem-book file is never written.
#pragma once
#include <cstdint>

#include "book/book.h"
#include "net/net.h"

namespace vesk {

// Asks for a level L (0 .. 1) and adds L times uniform noise in [-0.5, 0.5)
// to the synapse map X; true when it did (the prompt was not escaped and
// there was memory for the noise; a shortage is shown).
bool Bump(Book& book, net::Net6& net, const Tally& tally);
// Asks for MaxNumbOfHoles, 0 .. HardNeurons (the task's hole-able entries);
// true when a number was given (the prompt was not escaped).
bool Entropy(Book& book, const Tally& tally, int16_t HardNeurons);
// The weight editor of the current page (page mode only): arrows move the
// selection within and between the class columns, a digit becomes the
// selected example's weight, Enter ends (and so does a close of the
// machine, pc::CloseRequested).
void Weights(Book& book);
// Writes the net to its map file; true when it was written (a failure has
// been shown to the user).
bool Quit(net::Net6& net);

}  // namespace vesk
