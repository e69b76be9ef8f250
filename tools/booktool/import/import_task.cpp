#include "tools/booktool/import/import_task.h"

#include <limits>
#include <set>

#include "book/book.h"
#include "tools/booktool/columns.h"
#include "tools/booktool/csv_table.h"
#include "tools/booktool/import/split.h"
#include "tools/booktool/scaled_values.h"

namespace booktool {

namespace {

constexpr size_t MaxEntries = 64;

struct Work {
    const ImportRequest& request;
    ImportedTask& task;
    Failure& failure;
    CsvTable table;
    Columns cols;
    size_t classColumn = 0;
    std::vector<size_t> features;
    std::vector<const CsvRow*> data;  // rows behind the header
    std::vector<bool> blue;           // class of each data row

    bool Fail(int line, size_t field, const std::string& what) {
        failure = Failure{table.path, line, int(field) + 1, what};
        return false;
    }
};

bool FindFeatures(Work& w) {
    const ImportRequest& request = w.request;
    if (request.columns.empty()) {
        for (size_t i = 0; i < w.cols.width; ++i)
            if (i != w.classColumn) w.features.push_back(i);
    } else {
        for (const std::string& c : request.columns) {
            size_t i = 0;
            if (!w.cols.Find(c, "--columns", i, w.failure)) return false;
            if (i == w.classColumn) return w.Fail(1, i, "--columns " + c + ": the class column cannot be a feature");
            for (size_t f : w.features)
                if (f == i) return w.Fail(1, i, "--columns " + c + ": the column is named twice");
            w.features.push_back(i);
        }
    }
    if (w.features.empty()) return w.Fail(1, w.classColumn, "no feature column: the file holds the class column only");
    std::vector<bool> holeable(w.features.size(), false);
    if (request.holes.size() == 1 && request.holes[0] == "all") {
        holeable.assign(w.features.size(), true);
    } else {
        for (const std::string& h : request.holes) {
            size_t i = 0, k = 0;
            if (!w.cols.Find(h, "--holes", i, w.failure)) return false;
            while (k < w.features.size() && w.features[k] != i) ++k;
            if (k == w.features.size()) return w.Fail(1, i, "--holes " + h + ": not one of the feature columns");
            holeable[k] = true;
        }
    }
    const size_t entries = w.features.size() + (request.bias ? 1 : 0);
    if (entries > MaxEntries)
        return w.Fail(1, w.features[MaxEntries - (request.bias ? 1 : 0)],
                      std::to_string(entries) + " entries (" + std::to_string(w.features.size()) + " features" +
                          (request.bias ? " and the bias" : "") +
                          "); a net holds at most 64: choose the features with --columns");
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

bool MapClasses(Work& w) {
    const ImportRequest& request = w.request;
    std::set<std::string> values;
    const CsvRow* third = nullptr;
    for (const CsvRow* r : w.data) {
        const std::string& v = r->fields[w.classColumn];
        if (IsMissing(v))
            return w.Fail(r->line, w.classColumn, "no class value; every row needs one in the class column");
        if (values.insert(v).second && values.size() == 3 && !third) third = r;
    }
    const size_t line1 = size_t(w.data.front()->line);
    if (values.size() == 1)
        return w.Fail(int(line1), w.classColumn,
                      "the class column holds only the value " + Quote(*values.begin()) + "; expected two classes");
    if (request.redGiven && !values.count(request.red)) {
        std::string list;
        for (const std::string& v : values) list += (list.empty() ? "" : ", ") + v;
        return w.Fail(1, w.classColumn,
                      "--red " + request.red + ": no row has this class value, so Red would have no examples (values: " +
                          list + ")");
    }
    if (values.size() > 2 && !request.redGiven)
        return w.Fail(third->line, w.classColumn,
                      "a third class value " + Quote(third->fields[w.classColumn]) +
                          "; with more than two values, --red VALUE says which one is Red against all others");
    Scale& s = w.task.scale;
    s.classNumber = int(w.classColumn) + 1;
    s.classColumn = w.cols.header ? w.cols.Name(w.classColumn) : "";
    s.red = request.redGiven ? request.red : *values.begin();
    if (values.size() == 2) {
        for (const std::string& v : values)
            if (v != s.red) s.blue = v;
    } else {
        s.blueIsRest = true;
    }
    w.task.redName = s.red;
    w.task.blueName = s.blueIsRest ? RestName : s.blue;
    for (const CsvRow* r : w.data) w.blue.push_back(Classify(s, r->fields[w.classColumn]) == ClassOf::Blue);
    return true;
}

// Every feature value of every row is a number or, in a hole-able column,
// missing; the ranges are taken over the training rows.
bool TakeRanges(Work& w, const std::vector<bool>& held) {
    for (size_t k = 0; k < w.features.size(); ++k) {
        ScaledFeature& f = w.task.scale.features[k];
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (size_t i = 0; i < w.data.size(); ++i) {
            const std::string& cell = w.data[i]->fields[w.features[k]];
            double v = 0;
            if (IsMissing(cell)) {
                if (!f.holeable)
                    return w.Fail(w.data[i]->line, w.features[k],
                                  "a missing value; expected a number (or make the column hole-able with --holes, "
                                  "where a missing value is 0, unknown)");
                continue;
            }
            if (!ParseNumber(cell, v))
                return w.Fail(w.data[i]->line, w.features[k],
                              Quote(cell) + " is not a number; expected a decimal number such as -0.25 or 3e-2");
            if (held[i]) continue;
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
    if (w.request.test <= 0) return true;
    size_t n[2] = {0, 0};
    for (bool b : w.blue) ++n[b];
    for (int c = 0; c < 2; ++c) {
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

bool FillBooks(Work& w, const std::vector<bool>& held) {
    for (size_t i = 0; i < w.data.size(); ++i) {
        BookExample e;
        e.blue = w.blue[i];
        if (!ScaledEntries(w.table, *w.data[i], w.features, w.task.scale, e.values, w.failure)) return false;
        ImportedBook& b = held[i] ? w.task.test : w.task.train;
        ++b.count[e.blue];
        b.examples.push_back(std::move(e));
    }
    for (ImportedBook* b : {&w.task.train, &w.task.test}) {
        if (b->examples.empty()) continue;
        std::vector<bool> classes;
        for (const BookExample& e : b->examples) classes.push_back(e.blue);
        std::string err;
        b->pages = vesk::LayOutPages(classes, err);
        if (b->pages.empty())
            return w.Fail(1, w.classColumn, std::string(b == &w.task.test ? "the test book: " : "the book: ") + err);
    }
    return true;
}

}  // namespace

bool ImportTask(const ImportRequest& request, ImportedTask& task, Failure& failure) {
    task = ImportedTask{};
    Work w{request, task, failure, {}, {}, 0, {}, {}, {}};
    if (!ReadCsv(request.csv, w.table, failure)) return false;
    if (w.table.rows.empty()) return w.Fail(1, 0, "the file holds no rows");
    w.cols.table = &w.table;
    w.cols.width = w.table.rows[0].fields.size();
    const bool byNumber = IsColumnNumber(request.classColumn);
    const size_t skip = byNumber ? std::stoul(request.classColumn.substr(0, 9)) - 1 : SIZE_MAX;
    w.cols.header = FirstRowIsHeader(w.table, skip);
    if (!w.cols.Find(request.classColumn, "--class", w.classColumn, failure)) return false;
    if (!FindFeatures(w)) return false;
    for (size_t i = w.cols.header ? 1 : 0; i < w.table.rows.size(); ++i) {
        const CsvRow& r = w.table.rows[i];
        if (r.fields.size() != w.cols.width)
            return w.Fail(r.line, std::min(r.fields.size(), w.cols.width),
                          std::to_string(r.fields.size()) + " fields; expected " + std::to_string(w.cols.width) +
                              ", as many as the first row has");
        w.data.push_back(&r);
    }
    if (w.data.empty()) return w.Fail(1, 0, "the file holds a header row and no data rows");
    task.rows = w.data.size();
    task.scale.bias = request.bias;
    std::vector<bool> held;
    return MapClasses(w) && SplitShares(w, held) && TakeRanges(w, held) && FillBooks(w, held);
}

}  // namespace booktool
