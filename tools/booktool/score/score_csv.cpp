#include "tools/booktool/score/score_csv.h"

#include <algorithm>

#include "tools/booktool/columns.h"
#include "tools/booktool/csv_table.h"
#include "tools/booktool/scale_file.h"
#include "tools/booktool/scaled_values.h"

namespace booktool {

namespace {

// Where the columns of the scale file stand in a CSV file to score.
struct CsvLayout {
    std::vector<size_t> features;
    long classColumn = -1;  // -1: the file has no class column; every row is only answered
};

bool FindColumn(const Columns& cols, int number, const std::string& name, bool byName, size_t& index) {
    if (byName) {
        for (size_t i = 0; i < cols.width; ++i)
            if (cols.Name(i) == name) return index = i, true;
        return false;
    }
    if (number < 1 || size_t(number) > cols.width) return false;
    index = size_t(number - 1);
    return true;
}

}  // namespace

bool RowsFromCsv(const std::string& data, const std::string& scale, int16_t entries, std::vector<RowExample>& out,
                 Failure& f) {
    Scale s;
    if (!ReadScale(scale, s, f)) return false;
    if (s.features.size() + (s.bias ? 1 : 0) != size_t(entries)) {
        f = Failure{scale, 1, 1,
                    "it scales " + std::to_string(s.features.size() + (s.bias ? 1 : 0)) + " entries, the task has " +
                        std::to_string(entries)};
        return false;
    }
    CsvTable t;
    if (!ReadCsv(data, t, f)) return false;
    Columns cols{&t, false, t.rows.empty() ? 0 : t.rows[0].fields.size()};
    cols.header = FirstRowIsHeader(t, size_t(s.classNumber - 1));
    // Named columns are found by name in a file with a header row, else by number.
    const bool byName = cols.header && !s.features[0].column.empty();
    CsvLayout layout;
    for (const ScaledFeature& sf : s.features) {
        size_t i = 0;
        if (!FindColumn(cols, sf.number, sf.column, byName, i)) {
            f = Failure{data, 1, 1,
                        "no column " + (byName ? "\"" + sf.column + "\"" : std::to_string(sf.number)) +
                            ", a feature of the task (" + scale + ")"};
            return false;
        }
        layout.features.push_back(i);
    }
    size_t c = 0;
    if (FindColumn(cols, s.classNumber, s.classColumn, byName, c)) layout.classColumn = long(c);
    for (size_t r = cols.header ? 1 : 0; r < t.rows.size(); ++r) {
        const CsvRow& row = t.rows[r];
        if (row.fields.size() != cols.width) {
            f = Failure{data, row.line, int(std::min(row.fields.size(), cols.width)) + 1,
                        std::to_string(row.fields.size()) + " fields; expected " + std::to_string(cols.width) +
                            ", as many as the first row has"};
            return false;
        }
        RowExample e;
        if (layout.classColumn >= 0) {
            const ClassOf k = Classify(s, row.fields[size_t(layout.classColumn)]);
            if (k == ClassOf::Unknown) {
                f = Failure{data, row.line, int(layout.classColumn) + 1,
                            "the class value \"" + row.fields[size_t(layout.classColumn)] + "\" is neither \"" + s.red +
                                "\" nor \"" + s.blue + "\"; expected one of them, or none (answered only)"};
                return false;
            }
            e.cls = k == ClassOf::Red ? 0 : k == ClassOf::Blue ? 1 : -1;
        }
        std::vector<double> values;
        if (!ScaledEntries(t, row, layout.features, s, values, f)) return false;
        for (double v : values) e.values.push_back(ValueText(v));
        out.push_back(std::move(e));
    }
    if (out.empty()) {
        f = Failure{data, 1, 1, "the file holds no data rows"};
        return false;
    }
    return true;
}

}  // namespace booktool
