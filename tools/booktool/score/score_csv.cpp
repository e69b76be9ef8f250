/*
 * Turns the rows of a CSV file into scaled examples and collects the faults of the rows on the
 * way. RowsFromCsv reads the scale file, compares its entry count with the task's, fixes the
 * column positions in a CsvLayout through FindColumn, then takes each row through width, class,
 * scaling and range. A fault in the set-up ends the work at once, while a fault in a row lets the
 * next row be read. CheckRange gathers one Beyond per feature, and RangeWarnings makes the
 * warnings of them after the last row.
 */
#include "tools/booktool/score/score_csv.h"

#include <algorithm>

#include "tools/booktool/columns.h"
#include "tools/booktool/csv_table.h"
#include "tools/booktool/scaled_values.h"

namespace booktool {

namespace {

constexpr size_t ValuesShown = 3;  // of the values beyond the range, in a warning

// Where the columns of the scale file stand in a CSV file to score.
struct CsvLayout {
    std::vector<size_t> features;
    long classColumn = -1;  // -1: the file has no class column; every row is only answered
    long id = -1;
};

// The column of a scale file's entry: by name in a file with a header row
// (a name that two columns have is refused: which one it means is not
// known), else by number.
enum class Found { Yes, No, Twice };
// By name, every column is compared, so that a second match is noticed while index keeps the
// first. By number, the count from 1 becomes an index from 0: column 3 gives index 2, and 0 or a
// number past the width gives No.
Found FindColumn(const Columns& cols, int number, const std::string& name, bool byName, size_t& index, Failure& twice) {
    if (byName) {
        size_t n = 0;
        for (size_t i = 0; i < cols.width; ++i)
            if (cols.Name(i) == name && n++ == 0) index = i;
        // Called for the message it leaves in twice, which the caller reports; n alone decides
        // what is returned.
        if (n > 1) cols.Find(name, "the task's column", index, twice);
        return n == 0 ? Found::No : n == 1 ? Found::Yes : Found::Twice;
    }
    if (number < 1 || size_t(number) > cols.width) return Found::No;
    index = size_t(number - 1);
    return Found::Yes;
}

// Values of one feature beyond the training range.
struct Beyond {
    size_t count = 0;
    int line = 0, field = 0;  // the first
    // Both are set when a column has values on either side; RangeText then shows the whole range
    // instead of the one end that was passed.
    bool low = false, high = false;
    std::string shown;
};

std::string RangeText(const ScaledFeature& f, const Beyond& b) {
    if (b.low && !b.high) return "min " + Number(f.minimum);
    if (b.high && !b.low) return "max " + Number(f.maximum);
    return Number(f.minimum) + " to " + Number(f.maximum);
}

// Counts (or, strictly, refuses) the values of the row beyond the range.
void CheckRange(const CsvToScore& request, const Scale& s, const CsvRow& row, const CsvLayout& layout,
                std::vector<Beyond>& beyond, std::vector<Failure>& faults) {
    // One k serves layout.features, s.features and beyond: the layout is filled in the order of
    // the scale's features, and beyond has their number.
    for (size_t k = 0; k < layout.features.size(); ++k) {
        const ScaledFeature& f = s.features[k];
        const std::string& cell = row.fields[layout.features[k]];
        double v = 0;
        if (IsMissingIn(s, cell) || !ParseNumber(cell, v) || !BeyondRange(v, f.minimum, f.maximum)) continue;
        const int field = int(layout.features[k]) + 1;
        const std::string name = f.column.empty() ? "column " + std::to_string(f.number) : f.column;
        // Strictly, each such cell is a fault of its own and the tally below is skipped, so beyond
        // stays at zero.
        if (request.strictRange) {
            faults.push_back(Failure{request.data, row.line, field,
                                     Quote(cell) + " in " + name + " lies beyond the training range " +
                                         Number(f.minimum) + " to " + Number(f.maximum) +
                                         " by more than a tenth of it (--strict-range)"});
            continue;
        }
        Beyond& b = beyond[k];
        // Line and field are taken from the first value only, so the warning points there however
        // many follow.
        if (b.count++ == 0) b.line = row.line, b.field = field;
        (v < f.minimum ? b.low : b.high) = true;
        // count already includes this value, so the third is still shown; with 5 values the text
        // holds three and RangeWarnings adds the dots.
        if (b.count <= ValuesShown)
            b.shown += (b.count > 1 ? ", " : "") + Quote(cell) + " (line " + std::to_string(row.line) + ")";
    }
}

std::vector<Failure> RangeWarnings(const CsvToScore& request, const Scale& s, const std::vector<Beyond>& beyond) {
    std::vector<Failure> w;
    for (size_t k = 0; k < beyond.size(); ++k) {
        const Beyond& b = beyond[k];
        if (b.count == 0) continue;
        const ScaledFeature& f = s.features[k];
        const std::string name = f.column.empty() ? "column " + std::to_string(f.number) : f.column;
        w.push_back(Failure{request.data, b.line, b.field,
                            std::to_string(b.count) + (b.count == 1 ? " row has " : " rows have ") + name +
                                " beyond the training range (" + RangeText(f, b) +
                                ") by more than a tenth of it: " + b.shown + (b.count > ValuesShown ? ", ..." : "") +
                                "; the net never saw such values (--strict-range refuses them)"});
    }
    return w;
}

}  // namespace

bool RowsFromCsv(const CsvToScore& request, int16_t entries, ScoredRows& out, std::vector<Failure>& faults) {
    const std::string& data = request.data;
    Failure f;
    // Files the fault and yields false, so that a step of the set-up can report and return in one
    // statement.
    const auto failed = [&faults](const Failure& why) {
        faults.push_back(why);
        return false;
    };
    Scale& s = out.scale;
    if (!ReadScale(request.scale, s, f)) return failed(f);
    // A bias takes an entry of its own: 4 features with a bias need a task of 5 entries.
    if (s.features.size() + (s.bias ? 1 : 0) != size_t(entries))
        return failed(Failure{request.scale, 1, 1,
                              "it scales " + std::to_string(s.features.size() + (s.bias ? 1 : 0)) +
                                  " entries, the task has " + std::to_string(entries)});
    CsvTable t;
    if (!ReadCsv(data, t, f)) return failed(f);
    // The first row sets the width that every later row must have. A file without rows gets width
    // 0, where no feature can be found.
    Columns cols{&t, false, t.rows.empty() ? 0 : t.rows[0].fields.size()};
    cols.header = FirstRowIsHeader(t, size_t(s.classNumber - 1));
    // Named columns are found by name in a file with a header row, else by number.
    const bool byName = cols.header && !s.features[0].column.empty();
    CsvLayout layout;
    for (const ScaledFeature& sf : s.features) {
        size_t i = 0;
        const Found found = FindColumn(cols, sf.number, sf.column, byName, i, f);
        if (found == Found::Twice) return failed(f);
        if (found == Found::No)
            return failed(Failure{data, 1, 1,
                                  "no column " + (byName ? Quote(sf.column) : std::to_string(sf.number)) +
                                      ", a feature of the task (" + request.scale + ")"});
        layout.features.push_back(i);
    }
    size_t c = 0;
    // No is not a fault here: classColumn stays -1 and every row keeps the class -1.
    const Found cls = FindColumn(cols, s.classNumber, s.classColumn, byName, c, f);
    if (cls == Found::Twice) return failed(f);
    if (cls == Found::Yes) layout.classColumn = long(c);
    if (!request.id.empty()) {
        size_t i = 0;
        if (!cols.Find(request.id, "--id", i, f)) return failed(f);
        layout.id = long(i);
        out.idName = cols.header ? cols.Name(i) : "id";
    }
    std::vector<Beyond> beyond(s.features.size());
    for (size_t r = cols.header ? 1 : 0; r < t.rows.size(); ++r) {
        const CsvRow& row = t.rows[r];
        if (row.fields.size() != cols.width) {
            // Points at the first missing or surplus field: with a width of 5, a row of 3 fields
            // gives field 4 and a row of 7 gives field 6.
            faults.push_back(Failure{data, row.line, int(std::min(row.fields.size(), cols.width)) + 1,
                                     std::to_string(row.fields.size()) + " fields; expected " +
                                         std::to_string(cols.width) + ", as many as the first row has"});
            continue;
        }
        RowExample e;
        if (layout.classColumn >= 0) {
            const std::string& value = row.fields[size_t(layout.classColumn)];
            const ClassOf k = Classify(s, value);
            if (k == ClassOf::Unknown) {
                faults.push_back(Failure{data, row.line, int(layout.classColumn) + 1,
                                         "the class value " + Quote(value) + " is neither " + Quote(s.red) + " nor " +
                                             Quote(s.blue) + "; expected one of them, or none (answered only)"});
                continue;
            }
            // Unknown has left the loop above, so -1 here stands for a row that has no class
            // value.
            e.cls = k == ClassOf::Red ? 0 : k == ClassOf::Blue ? 1 : -1;
        }
        std::vector<double> values;
        if (!ScaledEntries(t, row, layout.features, s, values, f)) {
            faults.push_back(f);
            continue;
        }
        // Comes after the scaling, so a row refused there adds nothing to the range counts.
        CheckRange(request, s, row, layout, beyond, faults);
        for (double v : values) e.values.push_back(ValueText(v));
        // Filled beside rows, past the last continue, so that ids[i] belongs to rows[i].
        if (layout.id >= 0) out.ids.push_back(row.fields[size_t(layout.id)]);
        out.rows.push_back(std::move(e));
    }
    // Strict range faults also end here, although their rows were added to out. The caller must
    // pass faults in empty, as an older entry would fail the call too.
    if (!faults.empty()) return false;
    // A file with a header row alone gets this far without a fault.
    if (out.rows.empty()) return failed(Failure{data, 1, 1, "the file holds no data rows"});
    out.warnings = RangeWarnings(request, s, beyond);
    return true;
}

}  // namespace booktool
