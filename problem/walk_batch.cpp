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

int Presentations::Fill(Batch& b, int first, int count, bool gradient) {
    int laid = 0;
    for (; laid < count && !finished_; ++laid) {
        const int p = first + laid;
        std::copy(in_, in_ + n_, b.BlockOf(p).In(p % Chunk));
        Slot& slot = b.At(p);
        slot.rx = rx_;
        slot.ry = ry_;
        slot.w = w_;
        slot.back = gradient && w_ > RealType(0);
        Advance();
    }
    return laid;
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

void Accumulator::Add(const Net& net, const Batch& b, int committed, RealType* g) {
    if (time_ < 2 || r0_ >= r1_) {
        p_ = std::max(p_, committed);
        return;
    }
    // The pairs in the order Back adds them, handed on a few stretches of
    // the update at a time; a fault is only looked at as a whole. The
    // vectors were written on other threads: those of the next group are
    // asked for while the update runs through the group before.
    constexpr int Held = 96;
    net::block::Pair groups[2][Held];
    const auto gather = [&](net::block::Pair* pairs) {
        int held = 0;
        while (held < Held && p_ < committed) {
            const net::block::Block& block = b.BlockOf(p_);
            const int q = p_ % Chunk;
            const bool back = block.HasBack(q);
            if (back)
                pairs[held++] = {block.D(q, t_), block.Al(q, t_ - 1), block.DRange(q, t_), block.AlRange(q, t_ - 1), 0};
            if (!back || t_ == 2) {
                ++p_;
                t_ = time_;
            } else {
                --t_;
            }
        }
        for (int k = 0; k < held; ++k) {
            for (int j = 0; j < net.n; j += 8) __builtin_prefetch(pairs[k].y + j);
            for (int i = r0_; i < r1_; i += 8) __builtin_prefetch(pairs[k].d + i);
            __builtin_prefetch(pairs[k].d + r1_ - 1);
        }
        return held;
    };
    int held = gather(groups[0]);
    for (int k = 0; held; k ^= 1) {
        const int following = gather(groups[k ^ 1]);
        net::block::Update(net.n, r0_, r1_, g, groups[k], held, &fault_);
        held = following;
    }
}

bool Accumulate(const Net& net, const Batch& b, const Frontier& committed, int r0, int r1, RealType* g) {
    Accumulator sum(r0, r1, net.time);
    for (;;) {
        const bool settled = committed.Settled();
        const int n = committed.Count();
        if (sum.Done() < n && (settled || n - sum.Done() >= OwnerStretch))
            sum.Add(net, b, n, g);
        else if (settled)
            return sum.Fault();
        else
            Pause();
    }
}

}  // namespace probl::walk
