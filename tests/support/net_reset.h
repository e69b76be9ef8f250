// Test helper for either build of the network core: frees a loaded network
// and puts every global of the core back to its value at program start.
#pragma once
#include "net/net_private.h"
#include "pc/heap.h"

namespace testsupport {

inline void ResetNet() {
    using namespace net;
    FreeNetwork();
    for (auto& a : Al) a = nullptr;
    G = nullptr;
    Locked = false;
    NetName.clear();
    Count = 0;
    Size = Time = 0;
    Step = Characteristic = RealType(0);
    fNet = NetSaveFile{};
    RandSeed = 0;
    Prefix = MapPrefix{};
    HeaderSize = RealSize = SynapsCount = 0;
    LongMapFile.clear();
    pc::heap::SetBudget(pc::heap::Unlimited);
}

}  // namespace testsupport
