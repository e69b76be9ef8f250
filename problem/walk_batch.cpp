// Batches of presentations: their layout ahead of the walk, their passes on
// the blocked kernels, the pairs of their gradient and the bands of G.
#include "problem/walk_batch.h"

#include <algorithm>

namespace probl::walk {

namespace {

// Runs f with the calling thread's fault flag cleared and gives whether f
// raised it; the flag is put back as it was.
template <class F>
bool Faults(F&& f) {
    const bool before = real6::Faulted();
    real6::ClearFault();
    f();
    const bool raised = real6::Faulted();
    real6::FaultFlag = before;
    return raised;
}

}  // namespace

void Batch::Shape(int n, int time, int chunks, int spares, int size) {
    size_ = size;
    blocks_.resize(size_t(chunks));
    for (net::block::Block& b : blocks_) b.Shape(n, time, size);
    if (spares_.size() < size_t(spares)) spares_.resize(size_t(spares));
    for (OwnBlock& own : spares_) {
        own.block.Shape(n, time, size);
        own.pairs.resize(size_t(size) * size_t(std::max(1, time - 1)));
    }
    if (slots_.size() != size_t(chunks) * size) slots_.assign(size_t(chunks) * size, Slot{});
    BindHome();
}

void Batch::CopyIn(int chunk, OwnBlock& own, int count) {
    net::block::Block& home = blocks_[size_t(chunk)];
    const int n = home.Size();
    for (int k = 0; k < count; ++k) {
        std::copy(home.In(k), home.In(k) + n, own.block.In(k));
        // What the passes read; a pass of the same block that ended first
        // may be writing the error and fault (Bind).
        const Slot& slot = slots_[size_t(chunk) * size_ + size_t(k)];
        Slot& to = own.slots[k];
        to.rx = slot.rx;
        to.ry = slot.ry;
        to.w = slot.w;
        to.back = slot.back;
    }
}

void Batch::Bind(int chunk, OwnBlock& own, int count) {
    bound_[size_t(chunk)] = &own.block;
    for (int k = 0; k < count; ++k) {
        Slot& slot = slots_[size_t(chunk) * size_ + size_t(k)];
        slot.hh = own.slots[k].hh;
        slot.fault = own.slots[k].fault;
    }
}

void Batch::BindHome() {
    bound_.resize(blocks_.size());
    for (size_t c = 0; c < blocks_.size(); ++c) bound_[c] = &blocks_[c];
}

Presentations::Presentations(int n, const vesk::Book& book, const TPtn* ptn, const RealType* input)
    : n_(n), book_(book), ptn_(ptn), holes_{number_, pos_, set_} {
    page_ = book.PageOn;
    const vesk::TPage* page = page_ ? book.CurrPage : book.FirstPage;
    total_ = page_ ? page->NRed + page->NBlue : 0;
    std::copy(input, input + n, in_);
    ex_ = page->FirstEx;
    Take();
}

int Presentations::Fill(Batch& b, int first, int count, bool gradient) {
    int laid = 0;
    for (; laid < count && !finished_; ++laid) {
        const int p = first + laid;
        std::copy(in_, in_ + n_, b.HomeOf(p).In(p % b.BlockSize()));
        Slot& slot = b.At(p);
        slot.rx = rx_;
        slot.ry = ry_;
        slot.w = w_;
        slot.example = ex_;
        slot.holes = number_;
        slot.back = gradient && w_ > RealType(0);
        slot.completes = Advance();
        slot.ends = finished_;
    }
    return laid;
}

void Presentations::Take() {
    const int entries = ptn_ ? ptn_->EntrySize : 0;
    // The book's examples lie apart in memory: the entries of the next one
    // and the one after it are asked for while this one is presented.
    if (const vesk::TExample* after = ex_->Next) {
        __builtin_prefetch(after->Next);
        for (int i = 0; i < entries; i += 8) __builtin_prefetch(after->Ex + i);
    }
    for (int i = 0; i < entries; ++i) in_[i] = ex_->Ex[i];
    number_ = 0;
    pos_ = 0;
    std::fill(set_, set_ + 64, false);
    core::Target(book_.Cx[ex_->ExType], book_.Cy[ex_->ExType], rx_, ry_);
    w_ = core::Weight(*ex_);
}

bool Presentations::Advance() {
    const bool complete = !ptn_ || core::StepHoles(holes_, *ptn_, book_.MaxNumbOfHoles, in_, ex_->Ex);
    if (!complete) return false;
    ++completed_;
    ex_ = ex_->Next;
    if (ex_) Take();
    finished_ = page_ ? completed_ == total_ : ex_ == nullptr;
    return true;
}

void Present(const Arith& net, net::block::Block& block, Slot* slots, int count, bool gradient,
             const net::block::Poll* poll) {
    // Estimate reads the two outputs of the last state, and the error is 0
    // on every other row.
    net::block::Forw(net.w, net.c, block, count, nullptr, poll, 2);
    for (int k = 0; k < count; ++k) {
        Slot& slot = slots[k];
        slot.fault = Faults(
            [&] { core::Estimate(net.n, block.Al(k, net.time), slot.rx, slot.ry, slot.w, block.Err(k), slot.hh); });
        block.SetBack(k, slot.back);
    }
    if (gradient) net::block::Back(net.w, net.c, block, count, nullptr, poll);
    for (int k = 0; k < count; ++k)
        if (block.Fault(k)) slots[k].fault = true;
}

int Pairs(const Batch& b, int from, int to, int time, net::block::Pair* out) {
    int k = 0;
    EachPair(b, from, to, time, [&](const net::block::Pair& pair) { out[k++] = pair; });
    return k;
}

net::block::Part BandOf(int k, int bands, int n) {
    constexpr int Rows = net::block::PanelRows;
    const int panels = (n + Rows - 1) / Rows;
    return net::block::Part{std::min(n, k * panels / bands * Rows), std::min(n, (k + 1) * panels / bands * Rows)};
}

}  // namespace probl::walk
