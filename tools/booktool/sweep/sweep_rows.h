// The rows of a sweep: one per training, in its own file DIR/rows/NAME.csv
// (written whole or not at all), merged into DIR/results.csv in the order
// of the plan.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/booktool/sweep/sweep_plan.h"

namespace booktool {

inline constexpr const char* ResultsHeader =
    "size,time,characteristic,start,polls,train_wrong,train_average,test_wrong,test_average,seconds,map,status";

// The status of a training scored on both books.
inline constexpr const char* StatusOk = "ok";

struct Row {
    Training training;
    long polls = 0;
    // Teacher's wrong answers and average error on the training book and on
    // the test book; empty when the map was not scored.
    std::string trainWrong, trainAverage, testWrong, testAverage;
    std::string seconds;  // the training's time, in seconds
    std::string map;      // the trained map, relative to the directory; empty when there is none
    std::string status;   // "ok", or what went wrong: "teacher exit 70", "map not scored: ..."

    bool Scored() const { return status == StatusOk; }
};

// The row as a line of results.csv (with its newline).
std::string RowLine(const Row& row);
// A line of a row file read back; false when it is none.
bool ParseRow(const std::string& line, Row& row);

// The row of a training read from its file; none when there is no whole row.
std::optional<Row> ReadRow(const std::string& dir, const Training& t);

// The rows the plan's trainings have in dir, in the plan's order (none
// where a training has no row file yet).
std::vector<std::optional<Row>> ReadRows(const Plan& plan, const std::string& dir);
// results.csv: the header and every row there is, in the plan's order.
std::string ResultsText(const std::vector<std::optional<Row>>& rows);

// Writes dir/results.csv of the rows; false with err.
bool WriteResults(const std::string& dir, const std::vector<std::optional<Row>>& rows, std::string& err);

// The order of the best: fewer wrong answers on the test book, then a
// smaller average error there; rows not scored come last.
bool Better(const Row& a, const Row& b);

}  // namespace booktool
