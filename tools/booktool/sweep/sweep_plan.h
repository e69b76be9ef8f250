// The plan of a sweep: the fixed arguments (task, books, weight bounds,
// folds and their seed) and every training planned in its directory. The
// directory keeps it in plan.txt, so that a sweep started again, its jobs
// and --collect know what the directory holds; a sweep with other lists
// adds its trainings to those planned before, never takes any away.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/booktool/failure.h"

namespace booktool {

// One training length of one start of a net, on the whole training book or
// on all of it but one fold: what a row of results.csv tells.
struct Training {
    int size = 0, time = 0;
    std::string characteristic;  // the shortest text of the single
    int start = 0;
    long polls = 0;  // keyboard tests of training (the N of "wait N")
    int fold = 0;    // 1 .. K: trained without fold K and validated on it; 0: the whole training book

    // Its name in the sweep's directory: s33-t2-c1-k0-p300000, and -f2 for a
    // fold (a job's, without its lengths: s33-t2-c1-k0-f2).
    std::string Name() const;
};

// What the choice is among: a net's answers and its training length, over
// all its starts and folds.
struct Config {
    int size = 0, time = 0;
    std::string characteristic;
    long polls = 0;

    bool operator==(const Config&) const = default;
};
Config ConfigOf(const Training& t);
// The order of results.csv: size, time, characteristic, polls, each by value.
bool ConfigLess(const Config& a, const Config& b);
// The simpler net first: smaller Time, then smaller Size, then larger
// characteristic, then shorter training.
bool Simpler(const Config& a, const Config& b);
// A configuration in words: "Size 33, Time 2, Characteristic 1, 300000 polls".
std::string ConfigText(const Config& c);

struct Plan {
    std::string task, book, test;     // absolute paths; no test ("") is allowed with folds
    std::string low, high;            // the weight bounds, as texts of their singles
    int folds = 0;                    // 0: the test book validates; K: K folds of the training book do
    long seed = 1;                    // of the folds' draw
    int committee = 0;                // the starts of the chosen configuration that answer together (0: none)
    std::vector<Training> trainings;  // fold 0: each stands for its folds when there are folds

    // The fixed arguments as one text each, to tell two plans apart.
    std::vector<std::string> FixedLines() const;
};

// The trainings of the plan's entries ts: each fold of each (or each
// itself, without folds).
std::vector<Training> FoldTrainings(const Plan& plan, const std::vector<Training>& ts);

// The trainings of one job: one training of one start on one fold, with a
// snapshot at each of its lengths (ascending).
struct Job {
    Training training;  // polls unused
    std::vector<long> polls;
};
// The trainings grouped into jobs, in the order of their first training.
std::vector<Job> JobsOf(const std::vector<Training>& trainings);
// The training of one length of a job.
Training At(const Job& job, long polls);

// The files of a sweep's directory.
std::string PlanPath(const std::string& dir);
std::string ResultsPath(const std::string& dir);
std::string BestPath(const std::string& dir);
std::string RowPath(const std::string& dir, const Training& t);
// The map of a training, relative to the directory and under it.
std::string MapEntry(const Training& t);

std::string PlanText(const Plan& plan);
// Reads plan.txt (a regular file only); false with the failure.
bool ReadPlan(const std::string& path, Plan& plan, Failure& failure);
// The plan of the sweep in dir, when its fixed arguments are plan's (none
// when dir has no plan yet). False after a message on standard error: the
// plan cannot be read, or it is of other fixed arguments ("booktool WHO:
// DIR holds a sweep of other arguments (...)" and the remedy).
bool SameSweep(const std::string& dir, const Plan& plan, const std::string& who, const std::string& remedy,
               std::optional<Plan>& there);

// The first fixed argument in which b differs from a: "low -0.01, not low
// -0.02"; "" when none does.
std::string FixedDifference(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The whole of a regular file; other files (a FIFO, a directory, a device)
// are not opened for reading. False with why.
bool ReadRegular(const std::string& path, std::string& text, std::string& why);

}  // namespace booktool
