// Unit Vesk: the problem book, its training screen and (book/edits.h) its
// edits. This header gathers the unit's parts and its start-up.
#pragma once
#include "book/book.h"
#include "book/lawn.h"

namespace vesk {

// The unit's start-up: the help screen composed. The rest of the book
// starts at its values at program start (whole-book mode, the cursors at
// their corners, no page yet, bump level 0.001, no holes).
void Init(Book& book);

}  // namespace vesk
