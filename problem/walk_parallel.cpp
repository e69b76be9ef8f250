// The walk on several threads, with the same results bit for bit as the
// walk on one.
//
// The presentations of a walk depend only on the book, the pattern, the
// number of holes and the cursors, none of which change while it runs. So a
// batch of presentations is laid out ahead (their inputs, targets and
// weights), and the threads run their forward passes, their errors and the
// error signals of every time step of their backward passes on private
// buffers. Then the presentations are committed one by one in order on the
// calling thread, exactly as the plain walk does it: the operation counter,
// the error sum, the class counter and LastExample (keyboard, drawing, the
// step to the next presentation), which may end the walk after any of them.
// Last, the gradient of the committed presentations is added into the map,
// the threads splitting its rows: each row still adds its terms presentation
// by presentation and time step by time step in the plain walk's order.
#include <algorithm>
#include <memory>
#include <vector>

#include "net/passes.h"
#include "problem/walk.h"
#include "problem/walk_core.h"
#include "problem/worker_pool.h"

namespace probl {

namespace {

// One presentation of a batch.
struct Slot {
    RealType rx = 0, ry = 0, w = 0;  // target and weight of its example
    RealType hh = 0;                 // its error
    bool back = false;               // it has a backward pass
    bool fault = false;              // its arithmetic left the 6-byte range
};

// The buffers of a batch: per presentation its input, the states of time
// steps 1..T, the output error and the error signals of steps 2..T.
class Batch {
public:
    void Shape(int n, int time, int slots, int threads) {
        n_ = n;
        time_ = time;
        stride_ = size_t(2 * time + 1) * size_t(n);
        if (data_.size() < stride_ * size_t(slots)) data_.resize(stride_ * size_t(slots));
        if (slots_.size() < size_t(slots)) slots_.resize(size_t(slots));
        if (work_.size() < size_t(n) * size_t(threads)) work_.resize(size_t(n) * size_t(threads));
    }
    RealType* In(int s) { return data_.data() + size_t(s) * stride_; }
    RealType* Al(int s, int t) { return In(s) + size_t(t) * size_t(n_); }
    RealType* Err(int s) { return In(s) + size_t(time_ + 1) * size_t(n_); }
    RealType* D(int s, int t) { return In(s) + size_t(time_ + t) * size_t(n_); }
    RealType* Work(int thread) { return work_.data() + size_t(thread) * size_t(n_); }
    Slot& At(int s) { return slots_[size_t(s)]; }

private:
    int n_ = 0, time_ = 0;
    size_t stride_ = 0;
    std::vector<RealType> data_, work_;
    std::vector<Slot> slots_;
};

// The presentations of the walk, ahead of the walk itself: the same steps
// as StartExample / NextExample, on state of its own. The book, the pattern
// and the input vector are only read.
class Presentations {
public:
    // Begins at the first example of the walk (there is one), as
    // StartExample does; the entries of the input beyond the pattern's stay
    // as input holds them.
    Presentations(int n, const vesk::Book& book, const TPtn* ptn, const RealType* input)
        : n_(n), book_(book), ptn_(ptn), holes_{number_, pos_, set_} {
        page_ = book.PageOn;
        const vesk::TPage* page = page_ ? book.CurrPage : book.FirstPage;
        total_ = page_ ? page->NRed + page->NBlue : 0;
        std::copy(input, input + n, in_);
        ex_ = page->FirstEx;
        Take();
    }
    bool Finished() const { return finished_; }

    // The current presentation into slot s of the batch, then the next one.
    void Emit(Batch& b, int s, bool gradient) {
        std::copy(in_, in_ + n_, b.In(s));
        Slot& slot = b.At(s);
        slot.rx = rx_;
        slot.ry = ry_;
        slot.w = w_;
        slot.back = gradient && w_ > RealType(0);
        slot.fault = false;
        Advance();
    }

private:
    void Take() {
        const int entries = ptn_ ? ptn_->EntrySize : 0;
        for (int i = 0; i < entries; ++i) in_[i] = ex_->Ex[i];
        number_ = 0;
        pos_ = 0;
        std::fill(set_, set_ + 64, false);
        core::Target(book_.Cx[ex_->ExType], book_.Cy[ex_->ExType], rx_, ry_);
        w_ = core::Weight(*ex_);
    }
    void Advance() {
        const bool complete = !ptn_ || core::StepHoles(holes_, *ptn_, book_.MaxNumbOfHoles, in_, ex_->Ex);
        if (!complete) return;
        ++completed_;
        ex_ = ex_->Next;
        if (ex_) Take();
        finished_ = page_ ? completed_ == total_ : ex_ == nullptr;
    }

    int n_;
    const vesk::Book& book_;
    const TPtn* ptn_;
    const vesk::TExample* ex_ = nullptr;
    int16_t number_ = 0, pos_ = 0;
    bool set_[64] = {};
    core::Holes holes_;
    RealType in_[net::MaxSize] = {};
    RealType rx_ = 0, ry_ = 0, w_ = 0;
    bool page_ = false, finished_ = false;
    int completed_ = 0, total_ = 0;
};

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

WorkerPool& Pool(int threads) {
    static std::unique_ptr<WorkerPool> pool;
    if (!pool || pool->Threads() != threads) {
        pool.reset();
        pool = std::make_unique<WorkerPool>(threads);
    }
    return *pool;
}

// Two batches: one is committed while the threads work on the other.
Batch& Buffers(int k) {
    static Batch b[2];
    return b[k];
}

// One walk; grad is the map that receives the gradient, or nullptr for a
// walk without backward passes.
RealType Walk(net::SynapsMap grad, int threads) {
    RealType S = 0;
    if (grad) net::CLRM(grad);
    StartExample();
    if (!vesk::book.CurrEx) return S;

    const int n = net::state.Size, time = net::state.Time;
    const RealType c = net::state.Characteristic;
    const RealType* x = net::state.X;
    const int slots = std::max(16, 4 * threads);
    WorkerPool& pool = Pool(threads);
    Batch* cur = &Buffers(0);
    Batch* ahead = &Buffers(1);
    cur->Shape(n, time, slots, threads);
    ahead->Shape(n, time, slots, threads);
    Presentations next(n, vesk::book, state.Ptn, net::state.Example);

    // The presentations of a batch up to the next one's start, and the work
    // on slot s of batch b: forward pass, error, error signals.
    const auto fill = [&](Batch& b) {
        int count = 0;
        while (count < slots && !next.Finished()) next.Emit(b, count++, grad != nullptr);
        return count;
    };
    const auto present = [&](Batch& b) -> WorkerPool::Job {
        return [&b, n, time, c, x](int s, int thread) {
            Slot& slot = b.At(s);
            slot.fault = Faults([&] {
                RealType* al[net::MaxTime + 1] = {};
                for (int t = 1; t <= time; ++t) al[t] = b.Al(s, t);
                net::kernel::Forw(n, time, c, x, al, al[time], b.In(s));
                core::Estimate(n, al[time], slot.rx, slot.ry, slot.w, b.Err(s), slot.hh);
                if (slot.back) {
                    RealType* d[net::MaxTime + 1] = {};
                    for (int t = 2; t <= time; ++t) d[t] = b.D(s, t);
                    net::kernel::Signals(n, time, c, x, al, b.Err(s), d, b.Work(thread));
                }
            });
        };
    };

    int count = fill(*cur);
    WorkerPool::Job job = present(*cur);
    pool.ForEach(count, job);
    for (;;) {
        // The next batch is worked on while this one is committed; then the
        // committing thread lends a hand.
        const int aheadCount = next.Finished() ? 0 : fill(*ahead);
        WorkerPool::Job aheadJob = present(*ahead);
        if (aheadCount) pool.Start(aheadCount, aheadJob);

        // Commit in order, as the plain walk does after each presentation.
        int committed = 0;
        bool over = false;
        while (committed < count && !over) {
            const int s = committed++;
            const Slot& slot = cur->At(s);
            net::AddCount(net::kernel::ForwCount(time));
            state.HH = slot.hh;
            S = state.CurrExWeight * state.HH + S;
            if (slot.back) net::AddCount(net::kernel::BackCount(time));
            if (slot.fault) real6::FaultFlag = true;
            if (grad) ShowCount(vesk::book.CurrEx->ExType);
            std::copy(cur->Al(s, time), cur->Al(s, time) + n, net::state.Al[time]);
            over = LastExample();
        }
        if (aheadCount) pool.Finish();

        // The gradient of the committed presentations, the rows split.
        if (grad && time >= 2) {
            const int chunks = std::min(pool.Threads(), n);
            std::vector<char> faults(size_t(chunks), 0);
            pool.ForEach(chunks, [&](int chunk, int) {
                const int r0 = chunk * n / chunks, r1 = (chunk + 1) * n / chunks;
                faults[size_t(chunk)] = Faults([&] {
                    for (int s = 0; s < committed; ++s) {
                        if (!cur->At(s).back) continue;
                        for (int t = time; t >= 2; --t)
                            net::kernel::AccumRows(n, r0, r1, grad, cur->D(s, t), cur->Al(s, t - 1));
                    }
                });
            });
            if (std::find(faults.begin(), faults.end(), 1) != faults.end()) real6::FaultFlag = true;
        }

        if (over || aheadCount == 0) {
            // The signal vectors as the plain walk leaves them.
            const int s = committed - 1;
            for (int t = 1; t <= time; ++t) std::copy(cur->Al(s, t), cur->Al(s, t) + n, net::state.Al[t]);
            std::copy(cur->Err(s), cur->Err(s) + n, net::state.ErrVector);
            const RealType* sv = cur->At(s).back && time >= 2 ? cur->D(s, 2) : cur->Al(s, time);
            std::copy(sv, sv + n, net::state.SV);
            return S;
        }
        std::swap(cur, ahead);
        count = aheadCount;
    }
}

}  // namespace

RealType TotalGOn(net::SynapsMap Grad, int threads) {
    return threads <= 1 ? detail::PlainTotalG(Grad) : Walk(Grad, threads);
}

RealType TotalHOn(int threads) { return threads <= 1 ? detail::PlainTotalH() : Walk(nullptr, threads); }

}  // namespace probl
