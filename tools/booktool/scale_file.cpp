/*
 * Writes a Scale as CSV text, reads it back, and applies its missing markers and class mapping to
 * single cells. ScaleText builds each row after the header through Row, which quotes free text
 * with CsvField; ReadScale takes the same six fields by position and fills the Scale by the role
 * in the first. The rows may come in any order, but the features keep theirs, and that order is
 * the order of the entries. Classify relies on IsMissingIn to set empty class values apart first.
 */
#include "tools/booktool/scale_file.h"

#include <algorithm>
#include <charconv>

#include "tools/booktool/csv_table.h"

namespace booktool {

namespace {

// Written by ScaleText and compared by ReadScale name for name, so a change here makes scale files
// already written unreadable.
const char* const Header[] = {"role", "number", "column", "minimum", "maximum", "value"};

// The shortest text that reads back as v exactly.
std::string Exact(double v) {
    // The shortest form of a double takes far fewer than 64 characters, so the error code is not
    // looked at. to_chars writes no end mark; r.ptr gives the length.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A number of 0 leaves its field empty, as in "bias,,,,,1". Role, minimum and maximum go in
// unquoted, so they must not hold a comma or a quote.
std::string Row(const std::string& role, int number, const std::string& column, const std::string& minimum,
                const std::string& maximum, const std::string& value) {
    return role + "," + (number > 0 ? std::to_string(number) : "") + "," + CsvField(column) + "," + minimum + "," +
           maximum + "," + CsvField(value) + "\n";
}

}  // namespace

std::string CsvField(const std::string& s) {
    // Semicolon and tab count as delimiters too, although Row joins with commas. The test for an
    // empty text guards front and back, which need a character.
    const bool quote = s.find_first_of(",;\t\"\r\n") != std::string::npos ||
                       (!s.empty() && (s.front() == ' ' || s.back() == ' '));
    if (!quote) return s;
    std::string q = "\"";
    // A quote inside the text is doubled: 5" pipe becomes "5"" pipe".
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

bool IsMissingIn(const Scale& s, const std::string& cell) {
    if (IsMissing(cell)) return true;
    // Needs a character other than a blank in the cell, which the test above has to ensure: substr
    // throws when a is npos. For " NA " a is 1 and b is 2, which leaves "NA".
    const size_t a = cell.find_first_not_of(" \t"), b = cell.find_last_not_of(" \t");
    const std::string t = cell.substr(a, b - a + 1);
    for (const std::string& m : s.missing)
        if (t == m) return true;
    return false;
}

// The order matters: with blueIsRest a missing value or the Red one would otherwise come out as
// Blue. Unknown is possible only when Blue has a value of its own.
ClassOf Classify(const Scale& s, const std::string& value) {
    if (IsMissingIn(s, value)) return ClassOf::None;
    if (value == s.red) return ClassOf::Red;
    if (s.blueIsRest || value == s.blue) return ClassOf::Blue;
    return ClassOf::Unknown;
}

std::string ScaleText(const Scale& s) {
    std::string t;
    for (const char* h : Header) t += std::string(t.empty() ? "" : ",") + h;
    t += "\n";
    for (const ScaledFeature& f : s.features)
        t += Row(f.holeable ? "hole-able" : "feature", f.number, f.column, Exact(f.minimum), Exact(f.maximum), "");
    if (s.bias) t += Row("bias", 0, "", "", "", "1");
    t += Row("red", s.classNumber, s.classColumn, "", "", s.red);
    t += s.blueIsRest ? Row("rest", s.classNumber, s.classColumn, "", "", "")
                      : Row("blue", s.classNumber, s.classColumn, "", "", s.blue);
    for (const std::string& m : s.missing) t += Row("missing", 0, "", "", "", m);
    if (!s.redShown.empty()) t += Row("red-name", 0, "", "", "", s.redShown);
    if (!s.blueShown.empty()) t += Row("blue-name", 0, "", "", "", s.blueShown);
    return t;
}

bool ReadScale(const std::string& path, Scale& s, Failure& failure) {
    CsvTable table;
    if (!ReadCsv(path, table, failure)) return false;
    // Starts from an empty Scale, so nothing of an earlier one stays. bias is true by default, but
    // in a file only a bias row sets it. A later failure leaves s partly filled.
    s = Scale{};
    s.bias = false;
    const auto fail = [&](const CsvRow& row, int field, const std::string& what) {
        failure = Failure{path, row.line, field, what};
        return false;
    };
    if (table.rows.empty() || table.rows[0].fields != std::vector<std::string>(std::begin(Header), std::end(Header))) {
        failure = Failure{path, 1, 1, "not a scale file: expected the header role,number,column,minimum,maximum,value"};
        return false;
    }
    // Note that the rows were seen, whatever text they hold; an empty s.red would not tell a
    // missing row from an empty value.
    bool red = false, blue = false;
    for (size_t i = 1; i < table.rows.size(); ++i) {
        const CsvRow& row = table.rows[i];
        // Points at the first missing or surplus field: a row of 4 gives 5, a row of 8 gives 7.
        if (row.fields.size() != 6)
            return fail(row, int(std::min<size_t>(row.fields.size(), 6)) + 1, "expected 6 fields");
        const std::string& role = row.fields[0];
        double number = 0;
        // Worked out for each row but demanded only of features and class rows. 3.5 is refused
        // because it differs from its whole part 3.
        const bool numbered = ParseNumber(row.fields[1], number) && number >= 1 && number == double(int(number));
        if (role == "feature" || role == "hole-able") {
            ScaledFeature f;
            if (!numbered) return fail(row, 2, "expected the column's number, from 1");
            f.number = int(number);
            f.column = row.fields[2];
            if (!ParseNumber(row.fields[3], f.minimum)) return fail(row, 4, "expected the minimum, a number");
            // Equal minimum and maximum are accepted: they stand for a constant column, which
            // Scaled maps to 0.
            if (!ParseNumber(row.fields[4], f.maximum) || f.maximum < f.minimum)
                return fail(row, 5, "expected the maximum, a number not below the minimum");
            f.holeable = role == "hole-able";
            s.features.push_back(f);
        } else if (role == "bias") {
            // The row's presence is what counts; its value is not read.
            s.bias = true;
        } else if (role == "missing") {
            s.missing.push_back(row.fields[5]);
        } else if (role == "red-name" || role == "blue-name") {
            (role == "red-name" ? s.redShown : s.blueShown) = row.fields[5];
        } else if (role == "red" || role == "blue" || role == "rest") {
            if (!numbered) return fail(row, 2, "expected the class column's number, from 1");
            // The red row and the blue or rest row both carry the class column, and the one read
            // last stands.
            s.classNumber = int(number);
            s.classColumn = row.fields[2];
            if (role == "red") s.red = row.fields[5], red = true;
            else if (role == "blue") s.blue = row.fields[5], blue = true;
            else s.blueIsRest = blue = true;
        } else {
            return fail(row, 1,
                        "unknown role " + Quote(role) +
                            "; expected feature, hole-able, bias, red, blue, rest, missing, red-name or blue-name");
        }
    }
    // Checked only after the last row, since the roles may come in any order.
    if (!red || !blue || s.features.empty()) {
        failure = Failure{path, int(table.rows.back().line), 1,
                          "incomplete: expected the features, a red row and a blue (or rest) row"};
        return false;
    }
    return true;
}

}  // namespace booktool
