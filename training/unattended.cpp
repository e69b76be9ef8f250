/*
 * Trains a net in place without a screen. Train checks that net, task and book fit together, then
 * joins a walk and a training and runs Teach. Snapshots, passed in as the pauses, hands out the
 * net during that run, and its Finish must be called afterwards for the lengths not reached.
 */
#include "training/unattended.h"

#include "problem/walk.h"
#include "training/bfgs.h"

namespace bfgs {

net::Error Train(net::Net6& net, const probl::TPtn& ptn, vesk::Book& book, const Unattended& how, Trained* trained) {
    if (!net.X) return net::Failure(" No network is loaded. ", "no network is loaded");
    if (!book.CurrPage) return net::Failure(" Incorrect pbl-file. ", "the book holds no page");
    if (ptn.EntrySize > net.Size || ptn.EntrySize > book.EntrySize)
        return net::Failure(" Problem and Net Sizes are in conflict.",
                            "the task has " + std::to_string(ptn.EntrySize) + " entries, the net " +
                                std::to_string(net.Size) + " neurons and the book " + std::to_string(book.EntrySize) +
                                " entries an example");
    book.MaxNumbOfHoles = how.holes;
    probl::Walk walk(net, book, &ptn);
    walk.keys = how.keys;
    walk.threads = how.threads;
    walk.observers = how.observers;
    // No commands are set, so a key ends the training instead of running a command.
    Training training(walk);
    training.pauses = how.pauses;
    net::Error e = Teach(training);
    if (trained) trained->reachedZero = training.ReachedZero;
    return e;
}

// taken_ is sized from the member polls_, which is declared and so filled first; the parameter has
// been moved from.
Snapshots::Snapshots(const probl::PollsThenEsc& keys, std::vector<long> polls, Take take)
    : keys_(keys), polls_(std::move(polls)), taken_(polls_.size(), false), take_(std::move(take)) {}

void Snapshots::AtPause(const Training& tr) {
    for (size_t i = 0; i < polls_.size(); ++i) {
        // For a length of 100, a pause at 100 tests passes and one at 101 takes the net, once.
        if (taken_[i] || keys_.Tests() <= polls_[i]) continue;
        taken_[i] = true;
        take_(i, tr.walk.net);
    }
}

void Snapshots::Finish(net::Net6& net) {
    for (size_t i = 0; i < polls_.size(); ++i) {
        if (taken_[i]) continue;
        taken_[i] = true;
        take_(i, net);
    }
}

}  // namespace bfgs
