/*
 * Turns the column names of the command line into indices of a CSV table. The flag header says
 * whether the first row holds names, and Name, Find and Distinct all go by it; FirstRowIsHeader is
 * the test that can decide it. Indices run from 0 in the code, while users and messages count from
 * 1.
 */
#include "tools/booktool/columns.h"

namespace booktool {

bool IsColumnNumber(const std::string& column) {
    return !column.empty() && column.find_first_not_of("0123456789") == std::string::npos;
}

// One field that is neither missing nor a number is enough. For the row 5.1,,setosa the answer is
// false with skip 2, since the only text is passed over, and true with skip 0.
bool FirstRowIsHeader(const CsvTable& t, size_t skip) {
    if (t.rows.empty()) return false;
    const auto& f = t.rows[0].fields;
    double v = 0;
    for (size_t i = 0; i < f.size(); ++i)
        if (i != skip && !IsMissing(f[i]) && !ParseNumber(f[i], v)) return true;
    return false;
}

bool Columns::Distinct(const std::vector<size_t>& used, Failure& failure) const {
    if (!header) return true;
    // The test used[a] < used[b] takes a pair in one order only, lets an index listed twice pass,
    // and makes used[b] the later column, where the failure is placed.
    for (size_t a = 0; a < used.size(); ++a)
        for (size_t b = 0; b < used.size(); ++b)
            if (used[a] < used[b] && Name(used[a]) == Name(used[b])) {
                failure = Failure{table->path, table->rows[0].line, int(used[b]) + 1,
                                  "the header row names two columns " + Quote(Name(used[a])) + " (fields " +
                                      std::to_string(used[a] + 1) + " and " + std::to_string(used[b] + 1) +
                                      "); give each column a name of its own, or leave one out with --columns"};
                return false;
            }
    return true;
}

std::string Columns::Name(size_t i) const {
    if (header && i < table->rows[0].fields.size()) return table->rows[0].fields[i];
    return "column " + std::to_string(i + 1);
}

bool Columns::Find(const std::string& column, const char* option, size_t& index, Failure& failure) const {
    failure = Failure{table->path, 1, 1, ""};
    size_t found = 0;
    // Names are tried before numbers, so a column headed "3" is found by that name wherever it
    // stands. The search goes on after a match, because a second one must be refused.
    if (header)
        for (size_t i = 0; i < width; ++i)
            if (table->rows[0].fields[i] == column) {
                if (found++ == 0) {
                    index = i;
                    continue;
                }
                failure = Failure{table->path, table->rows[0].line, int(i) + 1,
                                  std::string(option) + " " + Quote(column) + ": the header row names two columns so " +
                                      "(fields " + std::to_string(index + 1) + " and " + std::to_string(i + 1) +
                                      "); name the column by its number, or give the two names of their own"};
                return false;
            }
    if (found) return true;
    if (IsColumnNumber(column)) {
        // Ten digits or more become 0, which the range test refuses just as it does a typed 0;
        // stoul therefore never overflows.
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
