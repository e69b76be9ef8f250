// Test helper for either build of the network core: frees a loaded network
// and puts the core back to its state at program start.
#pragma once
#include "net/net.h"
#include "pc/heap.h"

namespace testsupport {

inline void ResetNet() {
    net::Done();
    pc::heap::SetBudget(pc::heap::Unlimited);
}

}  // namespace testsupport
