// A training log as Teacher writes it: a header row naming the columns
// seconds,count,walk,error,wrong,average,average_red,average_blue,page,
// holes,event, then one row per completed walk (walk G with gradient, H a
// line-search trial) and one per command (event set, the numbers empty).
// Logs appended by several runs repeat the header row where a run starts.
// A row that a write cut short (a full disk, a crash) is torn: the file's
// last line without a line end, a run's last row with fewer fields than
// the header row, or one that an older Teacher glued the next run's header
// row to. A long log keeps only some walks' rows: a row with the event
// "kept every 2nd G walk" says that from there on each row of a G walk
// stands for that many walks, so that each walk's number is known.
#pragma once
#include <string>
#include <vector>

#include "tools/booktool/failure.h"

namespace booktool {

struct LogWalk {
    double seconds = 0, count = 0;
    double walk = 0;       // G walks up to it, from 1 (of every run of the log)
    bool gradient = true;  // G; false for H
    double error = 0;      // the walk's weighted error sum, >= 0
    double wrong = 0;      // wrong answers
    int run = 0;           // which run of the log, from 0
};

struct LogEvent {
    double seconds = 0, count = 0;
    double walk = 0;   // G walks before it
    std::string text;  // as logged: "save", "bump 0.5", ...
    int run = 0;
};

struct TrainLog {
    std::string path;
    std::vector<LogWalk> walks;
    std::vector<LogEvent> events;
    std::vector<int> torn;  // the lines of the torn rows, left out
    bool thinned = false;   // some walks have no row
};

// Reads a log; false with the place and reason of the first fault. The
// seconds of a run appended after another go on from the last row of the
// one before, so that time runs forward through the file. Torn rows are
// left out and their lines kept in torn.
bool ReadTrainLog(const std::string& path, TrainLog& log, Failure& failure);

}  // namespace booktool
