/*
 * Runs a net once over a set of examples and gathers what the walk reports. Walked hangs an
 * Answers observer on the walk, then takes the answers from it and the tally from the walk itself;
 * Totals derives the table and the texts from both. WalkBook does this for a given book, while
 * WalkRows builds two books from text rows and merges their answers.
 */
#include "tools/booktool/score/score_walk.h"

#include "book/totals_row.h"
#include "pc/numtext.h"
#include "problem/walk.h"
#include "text/text_file.h"

namespace booktool {

namespace {

using net::RealType;

// Each presentation's answer, in the walk's order.
class Answers final : public probl::WalkObserver {
public:
    void Presented(const probl::Walk&, const probl::Presentation& p) override {
        answers.push_back(Answer{p.example.ExType, p.x.value(), p.y.value(), !(p.x < p.y)});
    }
    std::vector<Answer> answers;
};

std::string Average(RealType sum, int n) {
    return n == 0 ? std::string() : pc::StrFixed((sum / RealType(n)).value(), 1, 7);
}

// The table, the averages and the totals row from the answers and the tally.
void Totals(WalkResult& r) {
    // The table is added to and not cleared, so it must be zero on entry: a second call on the
    // same result would double it.
    for (const Answer& a : r.answers)
        if (a.cls >= 0) ++r.table[a.cls][a.blue];
    const vesk::Tally& t = r.tally;
    const int n = t.ExCount[0] + t.ExCount[1];
    r.total = Average(t.HTotal[0] + t.HTotal[1], n);
    r.red = Average(t.HTotal[0], t.ExCount[0]);
    r.blue = Average(t.HTotal[1], t.ExCount[1]);
    if (n > 0) r.totals = vesk::TotalsText(t);
}

// One walk without backward passes on one thread, no keyboard: with holes
// off every example is presented once.
WalkResult Walked(net::Net6& net, const probl::TPtn& task, vesk::Book& book,
                  const std::vector<probl::WalkObserver*>& others) {
    probl::Walk walk(net, book, &task);
    Answers answers;
    // The walk holds pointers to its observers, so answers and the others must live until TotalHOn
    // returns.
    walk.observers = {&answers};
    walk.observers.insert(walk.observers.end(), others.begin(), others.end());
    walk.TotalHOn(1);
    WalkResult r;
    r.answers = std::move(answers.answers);
    r.tally = walk.tally;
    return r;
}

}  // namespace

void FillTotals(WalkResult& r) { Totals(r); }

WalkResult WalkBook(net::Net6& net, const probl::TPtn& task, vesk::Book& book,
                    const std::vector<probl::WalkObserver*>& others) {
    WalkResult r = Walked(net, task, book, others);
    Totals(r);
    return r;
}

WalkResult WalkRows(net::Net6& net, const probl::TPtn& task, const std::vector<RowExample>& rows) {
    // Each entry read from its text, as the book reader reads it.
    std::vector<vesk::ExampleValues> with, without;
    for (const RowExample& row : rows) {
        vesk::ExampleValues e;
        // A row without a class becomes type 0 only to fill the field; its tally is dropped and
        // its class is put back to -1 below.
        e.ExType = row.cls == 1;
        e.Ex.assign(size_t(task.EntrySize), RealType(0));
        // Entries the row lacks stay 0, and values past EntrySize are ignored.
        for (size_t i = 0; i < e.Ex.size() && i < row.values.size(); ++i) text::StrToReal(row.values[i], e.Ex[i]);
        (row.cls >= 0 ? with : without).push_back(std::move(e));
    }
    WalkResult r;
    vesk::Book counted, answered;
    if (vesk::MakeProblBook(counted, with, task.EntrySize) || vesk::MakeProblBook(answered, without, task.EntrySize)) {
        r.outOfMemory = true;
        return r;
    }
    const WalkResult a = Walked(net, task, counted, {}), b = Walked(net, task, answered, {});
    size_t i = 0, j = 0;
    // Relies on each walk giving its answers in book order: rows of class 0, -1, 1 take a[0],
    // b[0], a[1].
    for (const RowExample& row : rows) {
        Answer x = row.cls >= 0 ? a.answers[i++] : b.answers[j++];
        x.cls = row.cls;
        r.answers.push_back(x);
    }
    r.tally = a.tally;
    Totals(r);
    return r;
}

}  // namespace booktool
