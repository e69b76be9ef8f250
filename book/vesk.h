// Unit Vesk: the problem book, its training screen and (book/edits.h) its
// edits. This header gathers the unit's parts and its start-up.
#pragma once
#include "book/book.h"
#include "book/lawn.h"

namespace vesk {

// The unit's start-up: whole-book mode, the cursors at their corners, no
// page yet, bump level 0.001, no holes, and the help screen composed.
void Init();

}  // namespace vesk
