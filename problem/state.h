// The state of unit Probl, with its values at program start: the pattern
// description in force, the flags and the presentation of the example walk,
// and the outcome of the training's end. The unit's start-up and end are
// probl::Init and probl::Done (problem/walk.h).
#pragma once
#include <cstdint>

#include "net/real_type.h"

namespace probl {

class TPtn;

struct State {
    // The description in force (problem/ptn.h); none at start.
    TPtn* Ptn = nullptr;

    // The example walk (problem/walk.h).
    uint16_t LastKey = 0;           // last key read during a walk (key word), 0 when none
    bool KeyPressed = false;        // a key was pressed during the current walk
    bool ChangeFlag = false;        // a second key was pressed: the walk was broken off
    net::RealType CurrExWeight = 0;  // weight digit of the example being presented
    int16_t NumberOfHoles = 0;      // entries blanked out in the current presentation
    net::RealType HH = 0;           // error of the latest presentation
    bool HoleSet[64] = {};          // HoleSet[k-1]: the entry at Ptn->HoleList[k-1] is blanked out
    int16_t HolePos = 0;            // index (1-based) into the hole list of the latest hole; 0: none
    // Row 24 (80 cells) as it stood when the walk started; reserved at start-up.
    void* StatusLineSave = nullptr;

    // The training ended although the net could not be saved (a close of the
    // machine, or a book that could no longer be read, met a failed save).
    bool MapUnsaved = false;
};

// The program's unit Probl.
inline State state;

}  // namespace probl
