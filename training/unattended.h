// Training without a screen or a person: a net trained on a task and a
// book through the library alone, as headless Teacher trains it from a key
// script. With PollsThenEsc(N) as the keyboard, the net ends as Teacher
// saves it for "Enter Enter Enter wait N Esc" on the same map, task and
// book (the walk and the line search in progress finish, then the
// training stops as Esc stops it).
#pragma once
#include <functional>
#include <vector>

#include "book/book.h"
#include "net/net.h"
#include "problem/keyboard.h"
#include "problem/ptn.h"
#include "problem/walk_observer.h"
#include "training/bfgs.h"

namespace bfgs {

struct Unattended {
    probl::Keyboard* keys = nullptr;              // polled after every presentation; none: until the error is 0
    int threads = 1;                              // threads of the walks of a large enough net
    int16_t holes = 0;                            // the most entries blanked out at once (Teacher's F7)
    std::vector<probl::WalkObserver*> observers;  // told of every walk (a training log, ...)
    Pauses* pauses = nullptr;                     // told where a key would end the training (Snapshots)
};

// Snapshots of one training for several lengths: with PollsThenEsc(N) as
// the training's keyboard (N the longest), take(i, net) gets the net as a
// training of polls[i] polls (PollsThenEsc(polls[i])) would end it: where
// the Esc of that training, seen at its test polls[i] + 1, has been noticed
// and the walk and the line search in progress have finished. Lengths the
// training does not reach (its error became 0 before) get the net it ends
// with, from Finish. The net is handed over as a training saves it (SAVENET
// takes it as it is, as Teacher's F2 saves while training).
class Snapshots final : public Pauses {
public:
    using Take = std::function<void(size_t index, net::Net6& net)>;
    Snapshots(const probl::PollsThenEsc& keys, std::vector<long> polls, Take take);

    void AtPause(const Training& tr) override;
    // After the training: the lengths not yet taken.
    void Finish(net::Net6& net);

private:
    const probl::PollsThenEsc& keys_;
    std::vector<long> polls_;
    std::vector<bool> taken_;
    Take take_;
};

// What an unattended training gives besides the net.
struct Trained {
    bool reachedZero = false;  // the error became exactly 0
};

// Trains net, in place. Refuses a task whose entry size fits neither the
// net nor the book (Teacher's " Problem and Net Sizes are in conflict."),
// and a shortage of memory for the training's maps.
net::Error Train(net::Net6& net, const probl::TPtn& ptn, vesk::Book& book, const Unattended& how,
                 Trained* trained = nullptr);

}  // namespace bfgs
