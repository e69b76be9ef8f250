/*
 * Turns the CSV rows of a training log into walks and events on one time line. ReadTrainLog finds
 * the columns by name, then goes through the rows once, in file order, since the time offset, the
 * count of G walks and the step all carry over from earlier rows. Each row is sorted out in a
 * fixed order: run start, torn row, wrong field count, event, walk. RowReader reads the fields and
 * words the failures.
 */
#include "tools/booktool/plot/train_log.h"

#include <algorithm>
#include <cmath>

#include "problem/train_log.h"
#include "tools/booktool/csv_table.h"

namespace booktool {

namespace {

using probl::trainlog::Header;

// The columns the plot reads, in the order of Column.
const char* const Needed[] = {"seconds", "count", "walk", "error", "wrong", "event"};
enum Column { Seconds, Count, Walk, Error, Wrong, Event, NColumns };

// Holds references only, so it must not outlive the row, the column table or the failure it was
// made with; ReadTrainLog makes a new one for each row it reads.
struct RowReader {
    const std::string& path;
    const CsvRow& row;
    const size_t (&at)[NColumns];
    Failure& failure;

    const std::string& Field(Column c) const { return row.fields[at[c]]; }
    // Returns false so that a caller can return the call itself. The table at counts fields from
    // 0, the failure from 1.
    bool Fail(Column c, const std::string& message) const {
        failure = Failure{path, row.line, int(at[c]) + 1, std::string(Needed[c]) + ": " + message};
        return false;
    }
    // A finite number of 0 or more; whole when asked.
    bool Number(Column c, bool whole, double& v) const {
        const std::string& f = Field(c);
        if (!ParseNumber(f, v)) return Fail(c, Quote(f) + " is not a number");
        if (v < 0) return Fail(c, Quote(f) + " is negative; expected 0 or more");
        if (whole && v != std::floor(v)) return Fail(c, Quote(f) + " is not a whole number");
        return true;
    }
};

// Other columns are ignored, and of two with the same name the first is taken. Needs at least the
// header row in t.
bool FindColumns(const CsvTable& t, size_t (&at)[NColumns], Failure& f) {
    const std::vector<std::string>& names = t.rows[0].fields;
    for (int c = 0; c < NColumns; ++c) {
        size_t i = 0;
        while (i < names.size() && names[i] != Needed[c]) ++i;
        if (i == names.size()) {
            f = Failure{t.path, t.rows[0].line, 1,
                        std::string("no column \"") + Needed[c] + "\" in the header row; a training log begins with " +
                            "the row " + Header};
            return false;
        }
        at[c] = i;
    }
    return true;
}

// A torn row with the header row of the next run glued to it, as Teacher
// wrote it after a full disk before it started each header on a line of
// its own: the header's first field ends the torn row's last field.
bool GluedToHeader(const std::vector<std::string>& fields, const std::vector<std::string>& header) {
    // Keeps the unsigned subtraction below from wrapping. With a header of 11 fields, a row of 12
    // gives at = 1: in "12.5,3seconds,count,..." the joint is "3seconds", and the fields after it
    // must equal the header from its second field on.
    if (fields.size() <= header.size()) return false;
    const size_t at = fields.size() - header.size();
    const std::string &joint = fields[at], &first = header[0];
    return joint.size() > first.size() && joint.compare(joint.size() - first.size(), first.size(), first) == 0 &&
           std::equal(header.begin() + 1, header.end(), fields.begin() + long(at) + 1);
}

// The step of a "kept every 2nd G walk" row; 0 for any other event.
long KeptStep(const std::string& event, bool& gradient) {
    // The text is not parsed but compared with what KeptEvent builds for the steps 1, 2, 4 and so
    // on below 2^40, first with gradient, then without. A text with another step counts as an
    // ordinary event.
    for (const bool g : {true, false}) {
        long step = 1;
        while (step < (1L << 40) && probl::trainlog::KeptEvent(step, g) != event) step *= 2;
        if (step < (1L << 40)) {
            gradient = g;
            return step;
        }
    }
    return 0;
}

}  // namespace

bool ReadTrainLog(const std::string& path, TrainLog& log, Failure& f) {
    log = TrainLog{path, {}, {}, {}, false};
    CsvTable t;
    if (!ReadCsv(path, t, f)) return false;
    if (t.rows.empty()) {
        f = Failure{path, 1, 1, std::string("the log is empty; a training log begins with the row ") + Header};
        return false;
    }
    size_t at[NColumns];
    if (!FindColumns(t, at, f)) return false;
    const std::vector<std::string>& header = t.rows[0].fields;
    int run = 0;
    // last already includes the offset, so runs add up: after a run that ended at 120 seconds, a
    // row at 5 seconds is stored as 125.
    double offset = 0, last = 0;  // seconds added to this run's; the latest seconds so far
    double walks = 0;             // G walks so far
    long step = 1;                // G walks a kept row of the run stands for
    const auto startsRun = [&](size_t r) {
        return t.rows[r].fields == header || GluedToHeader(t.rows[r].fields, header);
    };
    for (size_t r = 1; r < t.rows.size(); ++r) {
        const CsvRow& row = t.rows[r];
        if (startsRun(r)) {  // the next run appended to the log
            // A glued row is both the torn end of one run and the header of the next, so its line
            // is noted and a new run still starts.
            if (row.fields != header) log.torn.push_back(row.line);
            ++run;
            offset = last;
            // A kept row holds for its own run only, while walks is not reset and numbers on
            // across the runs.
            step = 1;
            continue;
        }
        const bool lastOfFile = r + 1 == t.rows.size();
        // A last line without its end is dropped even when it has all its fields, as the last of
        // them may be cut short. A short row that has its line end is torn only right before a run
        // start; elsewhere it fails below.
        if ((lastOfFile && !t.lastLineEnded) ||
            (!lastOfFile && startsRun(r + 1) && row.fields.size() < header.size())) {
            log.torn.push_back(row.line);
            continue;
        }
        if (row.fields.size() != header.size()) {
            // Points at the first missing or the first surplus field: with a header of 11 fields,
            // a row of 9 gives 10 and a row of 13 gives 12.
            f = Failure{path, row.line, int(std::min(row.fields.size(), header.size())) + 1,
                        std::to_string(row.fields.size()) + " fields; expected " + std::to_string(header.size()) +
                            ", as many as the header row has"};
            return false;
        }
        const RowReader rd{path, row, at, f};
        double seconds = 0, count = 0;
        if (!rd.Number(Seconds, false, seconds) || !rd.Number(Count, true, count)) return false;
        seconds += offset;
        // Set before the row is known to be an event, so that events move the time on as walks do.
        last = seconds;
        if (!IsMissing(rd.Field(Event))) {
            bool gradient = false;
            if (const long kept = KeptStep(rd.Field(Event), gradient)) {
                log.thinned = true;
                // A kept row for H walks only marks the log as thinned, since H walks do not
                // advance the number.
                if (gradient) step = kept;
                continue;
            }
            log.events.push_back(LogEvent{seconds, count, walks, rd.Field(Event), run});
            continue;
        }
        LogWalk w{seconds, count, walks, true, 0, 0, run};
        const std::string& letter = rd.Field(Walk);
        if (letter != "G" && letter != "H")
            return rd.Fail(Walk, Quote(letter) +
                                     " is no walk; expected G (a walk with gradient) or H (a line-search "
                                     "trial), or an event");
        w.gradient = letter == "G";
        // With walks at 100 and a step of 4 the next G row becomes walk 104; an H row keeps the
        // number of the last G walk.
        if (w.gradient) w.walk = walks += double(step);
        if (!rd.Number(Error, false, w.error) || !rd.Number(Wrong, true, w.wrong)) return false;
        log.walks.push_back(w);
    }
    bool gradient = false;
    // A failure here leaves log filled with what was read, so the result has to be checked before
    // log is used.
    for (const LogWalk& w : log.walks) gradient = gradient || w.gradient;
    if (!gradient) {
        f = Failure{path, t.rows.back().line + 1, 1,
                    log.walks.empty() && log.events.empty()
                        ? "the log holds no rows after its header row: no walk was logged"
                        : "the log holds no gradient walk (walk G): there is no error to draw"};
        return false;
    }
    return true;
}

}  // namespace booktool
