/*
 * Turns a training's result into comma-separated text and back, and gathers a sweep's row files
 * into one table. RowFileText puts the plan's fixed lines before the line of RowLine; reading goes
 * back through ReadRegular, RowOfFile and ParseRow, and takes a row only when its fixed lines
 * agree with the plan and the name rebuilt from its fields agrees with the name asked for.
 * ScanRows does this for a directory, ReadRow for one training. InResultsOrder and Better are
 * separate orders, one for listing and one for choosing.
 */
#include "tools/booktool/sweep/sweep_rows.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tools/booktool/output_files.h"

namespace booktool {

namespace {

// Must equal the names in ResultsHeader and the fields RowLine writes; a column added there also
// shifts the indexes in ParseRow.
constexpr size_t Columns = 17;

// A status text that keeps the row one line of plain fields.
std::string PlainField(std::string s) {
    for (char& c : s)
        if (c == ',' || c == '\n' || c == '\r' || c == '"') c = c == ',' ? ';' : ' ';
    return s;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) f.push_back(cell);
    // getline gives no cell after a final comma: "a,b," yields two, and the empty third is added
    // here. An empty line has no fields at all.
    if (!line.empty() && line.back() == ',') f.emplace_back();
    return f;
}

bool Whole(const std::string& s, long& v) {
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12x" fails by the end pointer; ""
    // would stop on the terminating zero too and needs its own test.
    return !s.empty() && *end == 0;
}

// The row of a row file whose text is text, when it is a whole row of
// training name trained with fixed; else why, and the line it concerns.
bool RowOfFile(const std::string& text, const std::vector<std::string>& fixed, const std::string& name, Row& row,
               std::string& why, int& line) {
    // A row file is whole with its last newline: it is renamed into place complete.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Until a check below finds an earlier line, the failure concerns the row itself, which is the
    // last line.
    line = int(lines.size());
    // The last newline is tested on text because getline hides its absence. ParseRow comes last,
    // when the count has shown that lines is not empty.
    if (text.empty() || text.back() != '\n' || lines.size() != fixed.size() + 1 || !ParseRow(lines.back(), row)) {
        why = "not a whole row of a training";
        line = 1;
        return false;
    }
    const std::vector<std::string> own(lines.begin(), lines.end() - 1);
    for (size_t i = 0; i < fixed.size(); ++i)
        if (own[i] != fixed[i]) {
            why = "a row of other arguments (" + own[i] + ", not " + fixed[i] + ")";
            line = int(i) + 1;
            return false;
        }
    // The name comes from the row's own fields, so a row file copied or renamed to another
    // training's name is refused.
    if (row.training.Name() != name) {
        why = "the row of " + row.training.Name() + ", not of " + name;
        return false;
    }
    return true;
}

}  // namespace

std::string RowLine(const Row& r) {
    const Training& t = r.training;
    const bool one = r.kind == TrainingRow || r.kind == BestRow;
    // Only training and best rows belong to a single start; the other kinds print the text in
    // starts. Fold 0 becomes an empty field, which ParseRow reads back as 0.
    const std::string start = one ? std::to_string(t.start) : r.starts;
    const std::string fold = r.kind == TrainingRow && t.fold > 0 ? std::to_string(t.fold) : "";
    // Only the status is cleaned of commas and newlines; the other texts must hold none, or the
    // fields would shift when read back.
    return r.kind + "," + std::to_string(t.size) + "," + std::to_string(t.time) + "," + t.characteristic + "," + start +
           "," + std::to_string(t.polls) + "," + fold + "," + r.trainWrong + "," + r.trainAverage + "," + r.validWrong +
           "," + r.validAverage + "," + r.validWrongSd + "," + r.validAverageSd + "," + r.testWrong + "," +
           r.testAverage + "," + r.map + "," + PlainField(r.status) + "\n";
}

bool ParseRow(const std::string& line, Row& r) {
    const std::vector<std::string> f = Split(line);
    if (f.size() != Columns || f[0] != TrainingRow) return false;
    long size = 0, time = 0, start = 0, fold = 0;
    // Clears what an earlier row left in r. From here on r is overwritten even when the result is
    // false.
    r = Row{};
    if (!Whole(f[1], size) || !Whole(f[2], time) || !Whole(f[4], start) || !Whole(f[5], r.training.polls) ||
        (!f[6].empty() && (!Whole(f[6], fold) || fold < 1)))
        return false;
    r.training.size = int(size);
    r.training.time = int(time);
    r.training.characteristic = f[3];
    r.training.start = int(start);
    r.training.fold = int(fold);
    r.trainWrong = f[7];
    r.trainAverage = f[8];
    r.validWrong = f[9];
    r.validAverage = f[10];
    r.validWrongSd = f[11];
    r.validAverageSd = f[12];
    r.testWrong = f[13];
    r.testAverage = f[14];
    r.map = f[15];
    r.status = f[16];
    return !r.status.empty();
}

std::string RowFileText(const Plan& plan, const Row& row) {
    std::string s;
    for (const std::string& l : plan.FixedLines()) s += l + "\n";
    return s + RowLine(row);
}

Rows ScanRows(const Plan& plan, const std::string& dir, std::vector<std::string>* refused) {
    namespace fs = std::filesystem;
    Rows rows;
    std::error_code ec;
    std::vector<std::string> names;
    // A missing rows directory sets ec, so the loop does not run and the result is empty, not an
    // error.
    for (fs::directory_iterator it(dir + "/rows", ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting keeps the refusals in the same order from run to
    // run.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> fixed = plan.FixedLines();
    for (const std::string& file : names) {
        // Hidden files are rows on their way into place.
        if (file[0] == '.') continue;
        const std::string path = dir + "/rows/" + file;
        std::string text, why;
        int line = 1;
        Row row;
        const bool csv = file.size() > 4 && file.compare(file.size() - 4, 4, ".csv") == 0;
        const std::string name = csv ? file.substr(0, file.size() - 4) : file;
        if (!csv) why = "not a row file (NAME.csv)";
        else if (ReadRegular(path, text, why) && RowOfFile(text, fixed, name, row, why, line)) {
            rows[name] = row;
            continue;
        }
        if (refused)
            refused->push_back(path + ":" + std::to_string(line) + ":1: " + why + ": refused, not in results.csv");
    }
    return rows;
}

std::optional<Row> ReadRow(const Plan& plan, const std::string& dir, const Training& t) {
    std::string text, why;
    int line = 0;
    Row row;
    // The same checks as in ScanRows, but the reason is dropped: a training without a row file and
    // one whose file is refused both give none.
    if (!ReadRegular(RowPath(dir, t), text, why) || !RowOfFile(text, plan.FixedLines(), t.Name(), row, why, line))
        return {};
    return row;
}

std::vector<const Row*> InResultsOrder(const Rows& rows) {
    std::vector<const Row*> v;
    // The pointers lead into rows, which must outlive the returned vector.
    for (const auto& [name, r] : rows) v.push_back(&r);
    std::stable_sort(v.begin(), v.end(), [](const Row* a, const Row* b) {
        const Config ca = ConfigOf(a->training), cb = ConfigOf(b->training);
        // When neither configuration is less they rank equal, and start and fold decide: start 0
        // fold 2 comes before start 1 fold 1.
        if (ConfigLess(ca, cb) || ConfigLess(cb, ca)) return ConfigLess(ca, cb);
        return std::make_pair(a->training.start, a->training.fold) <
               std::make_pair(b->training.start, b->training.fold);
    });
    return v;
}

bool WriteResults(const std::string& dir, const std::vector<Row>& lines, std::string& err) {
    std::string s = std::string(ResultsHeader) + "\n";
    for (const Row& r : lines) s += RowLine(r);
    OutputFiles out;
    return out.Add(ResultsPath(dir), s, err) && out.Commit(err);
}

bool Better(const Row& a, const Row& b) {
    if (a.Scored() != b.Scored()) return a.Scored();
    // Two unscored rows are equal, so neither is better; sorting needs this to hold both ways
    // round.
    if (!a.Scored()) return false;
    // Compared as numbers, since as texts "10" would come before "9". Three wrong answers with
    // average 0.20 beat four with 0.10.
    const long wa = std::atol(a.validWrong.c_str()), wb = std::atol(b.validWrong.c_str());
    if (wa != wb) return wa < wb;
    const double va = std::atof(a.validAverage.c_str()), vb = std::atof(b.validAverage.c_str());
    if (va != vb) return va < vb;
    const Config ca = ConfigOf(a.training), cb = ConfigOf(b.training);
    if (Simpler(ca, cb) || Simpler(cb, ca)) return Simpler(ca, cb);
    return a.training.start < b.training.start;
}

}  // namespace booktool
