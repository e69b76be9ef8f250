// The rows of a sweep. Each training has its row in a file of its own,
// DIR/rows/NAME.csv (written whole or not at all): the fixed arguments it
// was trained with, then its line of results.csv. results.csv holds every
// row of the directory whose fixed arguments are the directory's, whatever
// lists the last command gave; a row of other arguments is refused, named
// and never ranked.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

inline constexpr const char* ResultsHeader =
    "row,size,time,characteristic,start,polls,fold,train_wrong,train_average,valid_wrong,valid_average,"
    "valid_wrong_sd,valid_average_sd,test_wrong,test_average,map,status";

// The status of a training scored on its books.
inline constexpr const char* StatusOk = "ok";

// The kinds of rows of results.csv.
inline constexpr const char* TrainingRow = "training";    // one training
inline constexpr const char* SummaryRow = "summary";      // a configuration over its starts and folds
inline constexpr const char* BestRow = "best";            // the chosen configuration on the whole book: best.map
inline constexpr const char* CommitteeRow = "committee";  // its starts answering together

struct Row {
    std::string kind = TrainingRow;
    Training training;   // a summary's start and fold are not shown
    std::string starts;  // the start column of a committee: "0..4"
    // Teacher's wrong answers and average error on the book trained on, on
    // the book that validates (the fold left out, or the --test book
    // without folds), their spread over a summary's trainings, and on the
    // test book (the chosen configuration alone); empty where not scored.
    std::string trainWrong, trainAverage, validWrong, validAverage, validWrongSd, validAverageSd, testWrong,
        testAverage;
    std::string map;     // the trained map, relative to the directory; empty when there is none
    std::string status;  // "ok", or what went wrong: "map not made: ...", "training failed: ..."

    bool Scored() const { return status == StatusOk; }
};

// The row as a line of results.csv (with its newline).
std::string RowLine(const Row& row);
// A line of a training's row read back; false when it is none.
bool ParseRow(const std::string& line, Row& row);

// A training's row file: the fixed arguments, then the row.
std::string RowFileText(const Plan& plan, const Row& row);

// The rows of a directory, by the names of their trainings.
using Rows = std::map<std::string, Row>;

// The rows in dir/rows whose fixed arguments are the plan's. Each file
// that is not a training's whole row of those arguments (another
// training's, other arguments, not a regular file) is named in refused,
// as FILE:LINE:FIELD: message.
Rows ScanRows(const Plan& plan, const std::string& dir, std::vector<std::string>* refused = nullptr);
// The row of one training, when it has a whole one of the plan's arguments.
std::optional<Row> ReadRow(const Plan& plan, const std::string& dir, const Training& t);

// The training rows in the order of results.csv: by configuration
// (ConfigLess), then start, then fold.
std::vector<const Row*> InResultsOrder(const Rows& rows);

// Writes dir/results.csv: the header and the lines; false with err.
bool WriteResults(const std::string& dir, const std::vector<Row>& lines, std::string& err);

// The order of the best without folds: fewer wrong answers on the book
// that validates, then a smaller average error there, then the simpler
// net (smaller Time, smaller Size, larger characteristic, shorter
// training), then the smaller start; rows not scored come last.
bool Better(const Row& a, const Row& b);

}  // namespace booktool
