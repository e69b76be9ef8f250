#include "training/unattended.h"

#include "problem/walk.h"
#include "training/bfgs.h"

namespace bfgs {

net::Error Train(net::Net6& net, const probl::TPtn& ptn, vesk::Book& book, const Unattended& how,
                 Trained* trained) {
    if (!net.X) return net::Failure(" No network is loaded. ", "no network is loaded");
    if (!book.CurrPage) return net::Failure(" Incorrect pbl-file. ", "the book holds no page");
    if (ptn.EntrySize > net.Size || ptn.EntrySize > book.EntrySize)
        return net::Failure(" Problem and Net Sizes are in conflict.",
                            "the task has " + std::to_string(ptn.EntrySize) + " entries, the net " +
                                std::to_string(net.Size) + " neurons and the book " +
                                std::to_string(book.EntrySize) + " entries an example");
    book.MaxNumbOfHoles = how.holes;
    probl::Walk walk(net, book, &ptn);
    walk.keys = how.keys;
    walk.threads = how.threads;
    walk.observers = how.observers;
    Training training(walk);
    net::Error e = Teach(training);
    if (trained) trained->reachedZero = training.ReachedZero;
    return e;
}

}  // namespace bfgs
