/*
 * Turns the rows of a sweep with folds into one summary per configuration and picks the winner.
 * Summarise gathers the means, deviations and counts; Choose ranks the complete summaries with
 * Before; WholeBookTrainings turns the winner back into trainings on the whole book. Choose
 * returns a pointer into the vector it was given, so that vector must outlive the choice
 * unchanged.
 */
#include "tools/booktool/sweep/sweep_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace booktool {

namespace {

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Values in the order they came: their mean and sample standard deviation.
struct Moments {
    std::vector<double> v;
    void Add(double x) { v.push_back(x); }
    double Mean() const {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / double(v.size());
    }
    double Sd() const {
        // A sample deviation divides by one less than the count, so a single value has none. For
        // 2, 4 and 6 the mean is 4, the squares sum to 8, and the root of 8 / 2 is 2.
        if (v.size() < 2) return 0;
        const double m = Mean();
        double squares = 0;
        for (double x : v) squares += (x - m) * (x - m);
        return std::sqrt(squares / double(v.size() - 1));
    }
};

}  // namespace

Row Summary::AsRow() const {
    Row r;
    r.kind = SummaryRow;
    // Start and fold are 0 as fillers, since a summary covers several of each.
    r.training = Training{config.size, config.time, config.characteristic, 0, config.polls, 0};
    if (scored > 0) {
        r.trainWrong = Fixed(trainWrong, 4);
        r.trainAverage = Fixed(trainAverage, 7);
        r.validWrong = Fixed(validWrong, 4);
        r.validAverage = Fixed(validAverage, 7);
        if (scored > 1) {
            r.validWrongSd = Fixed(validWrongSd, 4);
            r.validAverageSd = Fixed(validAverageSd, 7);
        }
    }
    // With 6 planned, 1 failed and 4 scored, the status reads "1 of 6 trainings failed; 4 of 6
    // scored".
    if (Complete()) r.status = StatusOk;
    else
        r.status = (failed > 0 ? std::to_string(failed) + " of " + std::to_string(planned) + " trainings failed; "
                               : std::string()) +
                   std::to_string(scored) + " of " + std::to_string(planned) + " scored";
    return r;
}

std::vector<Summary> Summarise(const Plan& plan, const Rows& rows) {
    std::vector<Summary> out;
    // Finds or adds a configuration. The reference holds only until the next addition, which may
    // move the vector.
    const auto summary = [&out](const Config& c) -> Summary& {
        for (Summary& s : out)
            if (s.config == c) return s;
        out.emplace_back();
        out.back().config = c;
        return out.back();
    };
    for (const Training& t : plan.trainings) summary(ConfigOf(t));
    // Adds configurations that have rows but are not in the plan; fold 0 marks whole-book rows,
    // which must not count as validation.
    for (const auto& [name, r] : rows)
        if (r.training.fold > 0) summary(ConfigOf(r.training));
    std::sort(out.begin(), out.end(),
              [](const Summary& a, const Summary& b) { return ConfigLess(a.config, b.config); });
    // The rows in the order of results.csv, so that the sums are always formed alike.
    const std::vector<const Row*> order = InResultsOrder(rows);
    for (Summary& s : out) {
        // A set, so a start seen in both plan and rows counts once and the starts come out
        // ascending.
        std::set<int> k;
        for (const Training& t : plan.trainings)
            if (ConfigOf(t) == s.config) k.insert(t.start);
        Moments trainWrong, trainAverage, validWrong, validAverage;
        for (const Row* r : order) {
            if (r->training.fold == 0 || !(ConfigOf(r->training) == s.config)) continue;
            k.insert(r->training.start);
            if (!r->Scored()) {
                ++s.failed;
                continue;
            }
            ++s.scored;
            trainWrong.Add(std::atof(r->trainWrong.c_str()));
            trainAverage.Add(std::atof(r->trainAverage.c_str()));
            validWrong.Add(std::atof(r->validWrong.c_str()));
            validAverage.Add(std::atof(r->validAverage.c_str()));
        }
        s.starts.assign(k.begin(), k.end());
        // Starts 0 and 1 with 5 folds make 10 planned trainings.
        s.planned = s.starts.size() * size_t(plan.folds);
        s.trainWrong = trainWrong.Mean();
        s.trainAverage = trainAverage.Mean();
        s.validWrong = validWrong.Mean();
        s.validAverage = validAverage.Mean();
        s.validWrongSd = validWrong.Sd();
        s.validAverageSd = validAverage.Sd();
    }
    return out;
}

bool Before(const Summary& a, const Summary& b) {
    if (a.validWrong != b.validWrong) return a.validWrong < b.validWrong;
    if (a.validAverage != b.validAverage) return a.validAverage < b.validAverage;
    return Simpler(a.config, b.config);
}

Choice Choose(const std::vector<Summary>& summaries) {
    Choice c;
    for (const Summary& s : summaries) {
        // A configuration with a failure is never counted as waiting, even if other rows are
        // absent, so it cannot hold up the choice.
        if (s.failed > 0) ++c.failed;
        else if (!s.Complete()) ++c.waiting;
    }
    // A configuration still waiting might turn out best, so none is chosen early.
    if (c.waiting > 0) return c;
    for (const Summary& s : summaries)
        if (s.Complete() && (!c.chosen || Before(s, *c.chosen))) c.chosen = &s;
    return c;
}

std::vector<Training> WholeBookTrainings(const Summary& s, size_t n) {
    std::vector<Training> v;
    // At least one start is taken, even for n of 0, and no more than there are.
    for (size_t i = 0; i < std::max<size_t>(n, 1) && i < s.starts.size(); ++i)
        v.push_back(Training{s.config.size, s.config.time, s.config.characteristic, s.starts[i], s.config.polls, 0});
    return v;
}

}  // namespace booktool
