// The example walk of the tests, written out as the system walks, step by
// step and apart from the library's walk: StartExample, then presentation
// by presentation the forward pass, Est, the backward pass (with gradient)
// and LastExample, with the net's own Forw and Back, until LastExample says
// the walk is over. It keeps the statistics with vesk::TallyExample, draws
// what Teacher's training screen draws in the order the system draws it,
// and polls the keyboard after every presentation. The tests hold the
// library's walk, on any number of threads, against it.
#pragma once
#include <cstdint>

#include "book/book.h"
#include "net/net.h"
#include "problem/interrupt.h"
#include "problem/keyboard.h"
#include "problem/ptn.h"

namespace refwalk {

using net::RealType;

class Walk {
public:
    // draws: the training screen follows the walk (it reserves the saved
    // status row, as the start-up does, and frees it when it goes).
    Walk(net::Net6& net, vesk::Book& book, const probl::TPtn* ptn, bool draws = true);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    net::Net6& net;
    vesk::Book& book;
    const probl::TPtn* ptn;           // none: every example is presented once
    probl::Keyboard* keys = nullptr;  // none: never interrupted
    probl::Interrupt* interrupt = nullptr;

    // What the latest walk leaves, named as in the library's walk.
    vesk::Tally tally;
    vesk::TExample* CurrEx = nullptr;
    int16_t NumberOfHoles = 0;
    RealType HH = 0;
    RealType CurrExWeight = 0;

    RealType TotalG(net::SynapsMap Grad);
    RealType TotalH();

private:
    RealType Run(net::SynapsMap Grad);
    void TakeExample();
    void StartExample();
    void NextExample();
    bool LastExample();
    void Est();
    void PlaceHole(int k);
    void RemoveHole(int k);
    int16_t HardNeurons() const { return ptn ? ptn->HardNeurons : 0; }

    const bool draws_;
    bool gradient_ = false;
    bool holeSet_[probl::MaxEntries] = {};
    int16_t holePos_ = 0;
    RealType rx_ = 0, ry_ = 0;
    void* statusLineSave_ = nullptr;
};

}  // namespace refwalk
