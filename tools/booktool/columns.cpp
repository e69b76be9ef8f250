/*
 * Turns a column named on the command line into an index from 0. FirstRowIsHeader judges whether
 * the first row holds names, and Columns::Find uses that answer to choose between names and
 * numbers. With header set, the table must have a first row of at least width fields, as Find
 * reads them without a check.
 */
#include "tools/booktool/columns.h"

namespace booktool {

bool IsColumnNumber(const std::string& column) {
    return !column.empty() && column.find_first_not_of("0123456789") == std::string::npos;
}

bool FirstRowIsHeader(const CsvTable& t, size_t skip) {
    if (t.rows.empty()) return false;
    const auto& f = t.rows[0].fields;
    double v = 0;
    // One field that is neither missing nor a number settles it: "id,3" is a header, but with skip
    // 0 only the 3 is looked at and it is not.
    for (size_t i = 0; i < f.size(); ++i)
        if (i != skip && !IsMissing(f[i]) && !ParseNumber(f[i], v)) return true;
    return false;
}

std::string Columns::Name(size_t i) const {
    if (header && i < table->rows[0].fields.size()) return table->rows[0].fields[i];
    return "column " + std::to_string(i + 1);
}

bool Columns::Find(const std::string& column, const char* option, size_t& index, Failure& failure) const {
    // Names are tried before numbers, so a header field "3" wins over the third column.
    if (header)
        for (size_t i = 0; i < width; ++i)
            if (table->rows[0].fields[i] == column) {
                index = i;
                return true;
            }
    failure = Failure{table->path, 1, 1, ""};
    if (IsColumnNumber(column)) {
        // Ten or more digits become 0, which the range check refuses, so std::stoul cannot
        // overflow; "3" gives index 2.
        const unsigned long n = column.size() < 10 ? std::stoul(column) : 0;
        if (n >= 1 && n <= width) {
            index = n - 1;
            return true;
        }
        failure.message = std::string(option) + " " + column + ": no such column; the rows have " +
                          std::to_string(width) + " fields, numbered from 1";
        return false;
    }
    if (!header) {
        failure.message = std::string(option) + " " + column +
                          ": the first row is all numbers, so the file has no header row to name columns; name "
                          "them by number from 1";
        return false;
    }
    std::string names;
    for (size_t i = 0; i < width; ++i) names += (i ? ", " : "") + Name(i);
    failure.message = std::string(option) + " " + column + ": no column of that name in the header row (" + names + ")";
    return false;
}

}  // namespace booktool
