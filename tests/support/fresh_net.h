// Test helper for either real of the network core: the net a test works on,
// made anew whenever the test wants the core at its state of program start.
#pragma once
#include <optional>

#include "net/net.h"
#include "pc/heap.h"

namespace testsupport {

template <class R>
class FreshNet {
public:
    FreshNet() { Renew(); }
    FreshNet(const FreshNet&) = delete;
    FreshNet& operator=(const FreshNet&) = delete;

    // The net. A reference to it stays good across Renew: the new net is
    // made in the same place.
    net::Net<R>& operator*() { return *net_; }

    // Ends the net (its destructor gives back its blocks) and lifts the
    // heap budget.
    void End() {
        net_.reset();
        pc::heap::SetBudget(pc::heap::Unlimited);
    }
    // A new net at the values of program start, the heap budget lifted.
    net::Net<R>& Renew() {
        End();
        return net_.emplace();
    }

private:
    std::optional<net::Net<R>> net_;
};

}  // namespace testsupport
