#include "tools/booktool/sweep/sweep_rows.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/booktool/output_files.h"

namespace booktool {

namespace {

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
    if (!line.empty() && line.back() == ',') f.emplace_back();
    return f;
}

}  // namespace

std::string RowLine(const Row& r) {
    const Training& t = r.training;
    return std::to_string(t.size) + "," + std::to_string(t.time) + "," + t.characteristic + "," +
           std::to_string(t.start) + "," + std::to_string(r.polls) + "," + r.trainWrong + "," + r.trainAverage + "," +
           r.testWrong + "," + r.testAverage + "," + r.seconds + "," + r.map + "," + PlainField(r.status) + "\n";
}

bool ParseRow(const std::string& line, Row& r) {
    const std::vector<std::string> f = Split(line);
    if (f.size() != 12) return false;
    char* end = nullptr;
    const auto whole = [&end](const std::string& s, long& v) {
        v = std::strtol(s.c_str(), &end, 10);
        return !s.empty() && *end == 0;
    };
    long size = 0, time = 0, start = 0;
    if (!whole(f[0], size) || !whole(f[1], time) || !whole(f[3], start) || !whole(f[4], r.polls)) return false;
    r.training = Training{int(size), int(time), f[2], int(start)};
    r.trainWrong = f[5];
    r.trainAverage = f[6];
    r.testWrong = f[7];
    r.testAverage = f[8];
    r.seconds = f[9];
    r.map = f[10];
    r.status = f[11];
    return !r.status.empty();
}

std::optional<Row> ReadRow(const std::string& dir, const Training& t) {
    std::ifstream in(RowPath(dir, t));
    std::string line;
    Row r;
    // A row is whole with its newline: rows are renamed into place complete.
    if (!in || !std::getline(in, line) || in.eof() || !ParseRow(line, r) || r.training.Name() != t.Name()) return {};
    return r;
}

std::vector<std::optional<Row>> ReadRows(const Plan& plan, const std::string& dir) {
    std::vector<std::optional<Row>> rows;
    for (const Training& t : plan.trainings) rows.push_back(ReadRow(dir, t));
    return rows;
}

std::string ResultsText(const std::vector<std::optional<Row>>& rows) {
    std::string s = std::string(ResultsHeader) + "\n";
    for (const std::optional<Row>& r : rows)
        if (r) s += RowLine(*r);
    return s;
}

bool WriteResults(const std::string& dir, const std::vector<std::optional<Row>>& rows, std::string& err) {
    OutputFiles out;
    return out.Add(ResultsPath(dir), ResultsText(rows), err) && out.Commit(err);
}

bool Better(const Row& a, const Row& b) {
    if (a.Scored() != b.Scored()) return a.Scored();
    if (!a.Scored()) return false;
    const long wa = std::atol(a.testWrong.c_str()), wb = std::atol(b.testWrong.c_str());
    if (wa != wb) return wa < wb;
    return std::atof(a.testAverage.c_str()) < std::atof(b.testAverage.c_str());
}

}  // namespace booktool
