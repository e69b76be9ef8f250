/*
 * Turns a CSV file into an imported task, in stages that share one Work record. ImportTask reads
 * the table, settles the header, the class column and the features, then scans the cells. Only
 * rows without faults go on to the class mapping, the test split, the feature ranges and the
 * filling of the two books, and each of these stages needs what the one before it stored. A
 * problem with the request or the table as a whole stops the import at once, while faults in
 * single rows are gathered so that one run reports many of them.
 */
#include "tools/booktool/import/import_task.h"

#include <limits>
#include <set>

#include "book/book.h"
#include "tools/booktool/codepage.h"
#include "tools/booktool/columns.h"
#include "tools/booktool/csv_table.h"
#include "tools/booktool/import/split.h"
#include "tools/booktool/scaled_values.h"

namespace booktool {

namespace {

// The bias counts as an entry too: 64 features fit without it, 63 with it.
constexpr size_t MaxEntries = 64;

// The state the stages share. The pointers in data lead into table.rows, so the table must not
// change once data is filled. data and blue run in parallel, one item per accepted row.
struct Work {
    const ImportRequest& request;
    ImportedTask& task;
    std::vector<Failure>& faults;
    Failure failure;
    CsvTable table;
    Columns cols;
    size_t classColumn = 0;
    // Zero-based CSV columns in entry order. Position k here belongs to task.fields[k] and
    // task.scale.features[k], so the three lists must grow together.
    std::vector<size_t> features;
    std::vector<const CsvRow*> data;  // rows behind the header
    std::vector<bool> blue;           // class of each data row

    // Takes a zero-based field and stores it one-based. The result is false in every case, so a
    // stage can stop with "return w.Fail(...)".
    bool Fail(int line, size_t field, const std::string& what) {
        failure = Failure{table.path, line, int(field) + 1, what};
        return Failed();
    }
    // The failure in `failure` is the one that stops the import.
    bool Failed() {
        faults.push_back(failure);
        return false;
    }
    // Records a fault without stopping. The caller has to look at faults afterwards, since nothing
    // is returned.
    void Fault(int line, size_t field, const std::string& what) {
        faults.push_back(Failure{table.path, line, int(field) + 1, what});
    }
    // Reads task.scale.missing, which ImportTask must have set before the first cell is judged.
    bool Missing(const std::string& cell) const { return IsMissingIn(task.scale, cell); }
};

// Settles which columns are features, in the order of --columns or else in file order, and which
// of them may have holes. The class column must be known before, since it is left out or refused
// here.
bool FindFeatures(Work& w) {
    const ImportRequest& request = w.request;
    if (request.columns.empty()) {
        for (size_t i = 0; i < w.cols.width; ++i)
            if (i != w.classColumn) w.features.push_back(i);
    } else {
        for (const std::string& c : request.columns) {
            size_t i = 0;
            // Find is handed w.failure to describe the problem in, so Failed passes that on
            // instead of composing a new message.
            if (!w.cols.Find(c, "--columns", i, w.failure)) return w.Failed();
            if (i == w.classColumn) return w.Fail(1, i, "--columns " + c + ": the class column cannot be a feature");
            for (size_t f : w.features)
                if (f == i) return w.Fail(1, i, "--columns " + c + ": the column is named twice");
            w.features.push_back(i);
        }
    }
    if (w.features.empty()) return w.Fail(1, w.classColumn, "no feature column: the file holds the class column only");
    std::vector<bool> holeable(w.features.size(), false);
    // "all" has this meaning only when it stands alone; beside other names it is looked up as a
    // column.
    if (request.holes.size() == 1 && request.holes[0] == "all") {
        holeable.assign(w.features.size(), true);
    } else {
        for (const std::string& h : request.holes) {
            size_t i = 0, k = 0;
            if (!w.cols.Find(h, "--holes", i, w.failure)) return w.Failed();
            while (k < w.features.size() && w.features[k] != i) ++k;
            // The class column ends up here as well, because it is never among the features.
            if (k == w.features.size()) return w.Fail(1, i, "--holes " + h + ": not one of the feature columns");
            holeable[k] = true;
        }
    }
    std::vector<size_t> used = w.features;
    used.push_back(w.classColumn);
    if (!w.cols.Distinct(used, w.failure)) return w.Failed();
    const size_t entries = w.features.size() + (request.bias ? 1 : 0);
    // The column reported is the first feature that no longer fits: index 63 with the bias, index
    // 64 without. More than 64 entries guarantee that this index exists.
    if (entries > MaxEntries)
        return w.Fail(1, w.features[MaxEntries - (request.bias ? 1 : 0)],
                      std::to_string(entries) + " entries (" + std::to_string(w.features.size()) + " features" +
                          (request.bias ? " and the bias" : "") +
                          "); a net holds at most 64: choose the features with --columns");
    // Names come from the CSV column, but the scale also keeps the one-based number, which is all
    // it has when there is no header.
    for (size_t k = 0; k < w.features.size(); ++k) {
        w.task.fields.push_back({w.cols.Name(w.features[k]), bool(holeable[k])});
        ScaledFeature f;
        f.number = int(w.features[k]) + 1;
        f.column = w.cols.header ? w.cols.Name(w.features[k]) : "";
        f.holeable = holeable[k];
        w.task.scale.features.push_back(f);
    }
    return true;
}

// The names Teacher shows: the class values, or --red-name and
// --blue-name; refused when the screen would show both alike.
bool ShowNames(Work& w) {
    ImportedTask& t = w.task;
    t.redShown = ShownName(w.request.redName.empty() ? t.redName : w.request.redName);
    t.blueShown = ShownName(w.request.blueName.empty() ? t.blueName : w.request.blueName);
    if (t.redShown.find_first_not_of(' ') == std::string::npos ||
        t.blueShown.find_first_not_of(' ') == std::string::npos)
        return w.Fail(1, w.classColumn,
                      "a class would have an empty name on Teacher's screen; give it one with " +
                          std::string(t.redShown.empty() ? "--red-name" : "--blue-name"));
    // The scale gets a shown name only when the request chose one, not when it was taken from the
    // class value.
    if (!w.request.redName.empty()) t.scale.redShown = t.redShown;
    if (!w.request.blueName.empty()) t.scale.blueShown = t.blueShown;
    // The comparison is made on the shown forms, so two values that differ in the file can still
    // be refused.
    if (t.redShown != t.blueShown) return true;
    return w.Fail(1, w.classColumn,
                  "the classes " + Quote(t.redName) + " (Red) and " + Quote(t.blueName) +
                      " (Blue) would both show as " + Quote(t.redShown) +
                      " on Teacher's screen (10 characters of code page 866); choose the names it shows with "
                      "--red-name and --blue-name");
}

// Decides which class value is Red and which is Blue, then classifies the rows. It needs at least
// one data row. The set sorts values as text, so without --red the values "9" and "10" make "10"
// Red.
bool MapClasses(Work& w) {
    const ImportRequest& request = w.request;
    std::set<std::string> values;
    const CsvRow* third = nullptr;
    for (const CsvRow* r : w.data) {
        const std::string& v = r->fields[w.classColumn];
        // insert reports true only for a value not seen before, so third is the row where the
        // third distinct value first appears.
        if (values.insert(v).second && values.size() == 3 && !third) third = r;
    }
    const size_t line1 = size_t(w.data.front()->line);
    if (values.size() == 1)
        return w.Fail(int(line1), w.classColumn,
                      "the class column holds only the value " + Quote(*values.begin()) + "; expected two classes");
    if (request.redGiven && !values.count(request.red)) {
        std::string list;
        for (const std::string& v : values) list += (list.empty() ? "" : ", ") + Quote(v);
        return w.Fail(1, w.classColumn,
                      "--red " + Quote(request.red) +
                          ": no row has this class value, so Red would have no examples (values: " + list + ")");
    }
    // With more than two values third has been set, so it can be used here.
    if (values.size() > 2 && !request.redGiven)
        return w.Fail(third->line, w.classColumn,
                      "a third class value " + Quote(third->fields[w.classColumn]) +
                          "; with more than two values, --red VALUE says which one is Red against all others");
    Scale& s = w.task.scale;
    s.classNumber = int(w.classColumn) + 1;
    s.classColumn = w.cols.header ? w.cols.Name(w.classColumn) : "";
    s.red = request.redGiven ? request.red : *values.begin();
    // With two values the one that is not Red becomes Blue by name. More than two get this far
    // only with --red: for a, b and c with --red b, Blue stands for a and c.
    if (values.size() == 2) {
        for (const std::string& v : values)
            if (v != s.red) s.blue = v;
    } else {
        s.blueIsRest = true;
    }
    w.task.redName = s.red;
    w.task.blueName = s.blueIsRest ? RestName : s.blue;
    if (!ShowNames(w)) return false;
    // Classify works from the scale, so red, blue and blueIsRest must be final by now.
    for (const CsvRow* r : w.data) w.blue.push_back(Classify(s, r->fields[w.classColumn]) == ClassOf::Blue);
    return true;
}

// The ranges of the features over the training rows (every value checked
// before).
bool TakeRanges(Work& w, const std::vector<bool>& held) {
    for (size_t k = 0; k < w.features.size(); ++k) {
        ScaledFeature& f = w.task.scale.features[k];
        // Starting from plus and minus infinity, the first value sets both ends, and lo <= hi
        // stays false when no value was found.
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (size_t i = 0; i < w.data.size(); ++i) {
            const std::string& cell = w.data[i]->fields[w.features[k]];
            double v = 0;
            // Held-back rows do not shape the scaling: with training values 2 and 5 and a
            // held-back 9 the range is 2 to 5. Missing cells do not count either.
            if (held[i] || w.Missing(cell) || !ParseNumber(cell, v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        f.minimum = lo <= hi ? lo : 0;  // no value at all: a constant column
        f.maximum = lo <= hi ? hi : 0;
    }
    return true;
}

bool SplitShares(Work& w, std::vector<bool>& held) {
    held.assign(w.data.size(), false);
    // held already has one false per row, as the later stages index it by row even when there is
    // no test book.
    if (w.request.test <= 0) return true;
    size_t n[2] = {0, 0};
    for (bool b : w.blue) ++n[b];
    for (int c = 0; c < 2; ++c) {
        // HoldBack uses the same TestCount, so this check foresees its result. With a share of
        // 0.25, four rows give 1 and pass, while a single row gives 0 and is refused.
        const size_t k = TestCount(n[c], w.request.test);
        const std::string name = c ? w.task.blueName : w.task.redName;
        if (k == 0 || k == n[c])
            return w.Fail(1, w.classColumn,
                          "--test " + Number(w.request.test) + " holds back " + std::to_string(k) + " of the " +
                              std::to_string(n[c]) + " " + Quote(name) + " rows; both books need examples of both " +
                              "classes");
    }
    held = HoldBack(w.blue, w.request.test, w.request.seed);
    return true;
}

// Scales each row into the book it belongs to, then lays out the pages. The ranges must be taken
// before.
bool FillBooks(Work& w, const std::vector<bool>& held) {
    for (size_t i = 0; i < w.data.size(); ++i) {
        BookExample e;
        e.blue = w.blue[i];
        // A row that cannot be scaled is noted and the loop goes on, so the other rows are still
        // checked.
        if (!ScaledEntries(w.table, *w.data[i], w.features, w.task.scale, e.values, w.failure)) {
            w.faults.push_back(w.failure);
            continue;
        }
        ImportedBook& b = held[i] ? w.task.test : w.task.train;
        ++b.count[e.blue];
        b.examples.push_back(std::move(e));
    }
    if (!w.faults.empty()) return false;
    for (ImportedBook* b : {&w.task.train, &w.task.test}) {
        if (b->examples.empty()) continue;
        std::vector<bool> classes;
        for (const BookExample& e : b->examples) classes.push_back(e.blue);
        std::string err;
        // Empty pages are the sign of failure, with the reason in err. Page entries count within
        // this book's examples, not within the CSV rows.
        b->pages = vesk::LayOutPages(classes, err);
        if (b->pages.empty())
            return w.Fail(1, w.classColumn, std::string(b == &w.task.test ? "the test book: " : "the book: ") + err);
    }
    return true;
}

// Every row's class value and feature values: a class value, and a number
// or, in a hole-able column, a missing value. Each fault is kept.
void ScanCells(Work& w) {
    for (const CsvRow* r : w.data) {
        if (w.Missing(r->fields[w.classColumn]))
            w.Fault(r->line, w.classColumn, "no class value; every row needs one in the class column");
        for (size_t k = 0; k < w.features.size(); ++k) {
            const std::string& cell = r->fields[w.features[k]];
            const std::string name = w.cols.header ? Quote(w.cols.Name(w.features[k])) : w.cols.Name(w.features[k]);
            double v = 0;
            // Missing is asked before ParseNumber, so a marker that also reads as a number, such
            // as -999, is taken as missing.
            if (w.Missing(cell)) {
                if (!w.task.scale.features[k].holeable)
                    w.Fault(r->line, w.features[k],
                            "a missing value" + (IsMissing(cell) ? std::string() : " (" + Quote(cell) + ")") + " in " +
                                name + ", which is not hole-able; expected a number, or make the column " +
                                "hole-able with --holes " + w.cols.Name(w.features[k]) +
                                ", where a missing value is 0 (unknown)");
            } else if (!ParseNumber(cell, v)) {
                w.Fault(r->line, w.features[k],
                        Quote(cell) + " is not a number; expected a decimal number such as -0.25 or 3e-2" +
                            (w.request.naValues.empty() ? ", or name the text that marks a missing value with "
                                                          "--na-values"
                                                        : ""));
            }
        }
    }
}

}  // namespace

// On false the task may be partly filled, so only a true result makes it usable.
bool ImportTask(const ImportRequest& request, ImportedTask& task, std::vector<Failure>& faults) {
    task = ImportedTask{};
    faults.clear();
    // The braces follow the order of Work's members; a member added or moved there must be matched
    // here.
    Work w{request, task, faults, {}, {}, {}, 0, {}, {}, {}};
    task.scale.missing = request.naValues;
    if (!ReadCsv(request.csv, w.table, w.failure)) return w.Failed();
    if (w.table.rows.empty()) return w.Fail(1, 0, "the file holds no rows");
    w.cols.table = &w.table;
    w.cols.width = w.table.rows[0].fields.size();
    const bool byNumber = IsColumnNumber(request.classColumn);
    // A one-based "3" becomes index 2. Cutting to nine digits keeps stoul from overflowing, and
    // SIZE_MAX stands for no column.
    const size_t skip = byNumber ? std::stoul(request.classColumn.substr(0, 9)) - 1 : SIZE_MAX;
    w.cols.header = FirstRowIsHeader(w.table, skip);
    if (!w.cols.Find(request.classColumn, "--class", w.classColumn, w.failure)) return w.Failed();
    if (!FindFeatures(w)) return false;
    // Rows of the wrong width stay out of data, so later stages can index fields by column without
    // a check. The fault points at the first absent or surplus field: with 5 expected, a row of 3
    // is reported at field 4 and a row of 7 at field 6.
    for (size_t i = w.cols.header ? 1 : 0; i < w.table.rows.size(); ++i) {
        const CsvRow& r = w.table.rows[i];
        if (r.fields.size() != w.cols.width)
            w.Fault(r.line, std::min(r.fields.size(), w.cols.width),
                    std::to_string(r.fields.size()) + " fields; expected " + std::to_string(w.cols.width) +
                        ", as many as the first row has");
        else w.data.push_back(&r);
    }
    // When rows exist but all have the wrong width, their faults are reported below instead.
    if (w.data.empty() && faults.empty()) return w.Fail(1, 0, "the file holds a header row and no data rows");
    ScanCells(w);
    if (!faults.empty()) return false;
    task.rows = w.data.size();
    task.scale.bias = request.bias;
    std::vector<bool> held;
    // The order matters: the split needs the classes, the ranges need to know which rows are held
    // back, and the books need the ranges.
    return MapClasses(w) && SplitShares(w, held) && TakeRanges(w, held) && FillBooks(w, held);
}

}  // namespace booktool
