// Batches of presentations: their layout ahead of the walk, their passes on
// the blocked kernels and the gradient of a range of rows.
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

void Batch::Shape(int n, int time, int chunks) {
    blocks_.resize(size_t(chunks));
    for (net::block::Block& b : blocks_) b.Shape(n, time, Chunk);
    slots_.assign(size_t(chunks) * Chunk, Slot{});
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

int Presentations::Fill(Batch& b, bool gradient) {
    int count = 0;
    for (; count < b.Capacity() && !finished_; ++count) {
        std::copy(in_, in_ + n_, b.BlockOf(count).In(count % Chunk));
        Slot& slot = b.At(count);
        slot.rx = rx_;
        slot.ry = ry_;
        slot.w = w_;
        slot.back = gradient && w_ > RealType(0);
        Advance();
    }
    return count;
}

void Presentations::Take() {
    const int entries = ptn_ ? ptn_->EntrySize : 0;
    for (int i = 0; i < entries; ++i) in_[i] = ex_->Ex[i];
    number_ = 0;
    pos_ = 0;
    std::fill(set_, set_ + 64, false);
    core::Target(book_.Cx[ex_->ExType], book_.Cy[ex_->ExType], rx_, ry_);
    w_ = core::Weight(*ex_);
}

void Presentations::Advance() {
    const bool complete = !ptn_ || core::StepHoles(holes_, *ptn_, book_.MaxNumbOfHoles, in_, ex_->Ex);
    if (!complete) return;
    ++completed_;
    ex_ = ex_->Next;
    if (ex_) Take();
    finished_ = page_ ? completed_ == total_ : ex_ == nullptr;
}

void Present(const Net& net, Batch& b, int chunk, int count, bool gradient) {
    net::block::Block& block = b.BlockOf(chunk * Chunk);
    net::block::Forw(net.w, net.c, block, count);
    for (int k = 0; k < count; ++k) {
        Slot& slot = b.At(chunk * Chunk + k);
        slot.fault = Faults([&] {
            core::Estimate(net.n, block.Al(k, net.time), slot.rx, slot.ry, slot.w, block.Err(k), slot.hh);
        });
        block.SetBack(k, slot.back);
    }
    if (gradient) net::block::Back(net.w, net.c, block, count);
    for (int k = 0; k < count; ++k)
        if (block.Fault(k)) b.At(chunk * Chunk + k).fault = true;
}

bool Frontier::Wait(int p) const {
    for (;;) {
        if (p < committed_.load(std::memory_order_acquire)) return true;
        if (settled_.load(std::memory_order_acquire)) return p < committed_.load(std::memory_order_acquire);
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

bool Accumulate(const Net& net, const Batch& b, const Frontier& committed, int r0, int r1, RealType* g) {
    if (net.time < 2 || r0 >= r1) return false;
    // The pairs in the order Back adds them, handed on a few stretches of
    // the update at a time; a fault is only looked at as a whole.
    constexpr int Held = 96;
    net::block::Pair pairs[Held];
    uint8_t fault = 0;
    int p = 0, t = net.time;  // the next pair: d[t] and al[t-1] of presentation p
    for (bool more = true; more;) {
        int held = 0;
        while (held < Held && (more = committed.Wait(p))) {
            const net::block::Block& block = b.BlockOf(p);
            const int q = p % Chunk;
            const bool back = block.HasBack(q);
            if (back) pairs[held++] = {block.D(q, t), block.Al(q, t - 1), block.DRange(q, t), block.AlRange(q, t - 1), 0};
            if (!back || t == 2) {
                ++p;
                t = net.time;
            } else {
                --t;
            }
        }
        if (held) net::block::Update(net.n, r0, r1, g, pairs, held, &fault);
    }
    return fault != 0;
}

}  // namespace probl::walk
