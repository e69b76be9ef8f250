/*
 * Puts a walk's result into words, as CSV text with a line for each answer and as a summary on
 * standard output. AnswersText only builds a string. PrintResult prints the table and the average
 * texts as they stand in the result, so FillTotals must have run before, and takes its counts from
 * the tally.
 */
#include "tools/booktool/score/score_print.h"

#include <algorithm>
#include <cstdio>

#include "tools/booktool/display_width.h"
#include "tools/booktool/scale_file.h"

namespace booktool {

namespace {

std::string Exact(double v) {
    char buf[64];
    // 17 significant digits let a double be read back as the same value.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

}  // namespace

std::string AnswersText(const WalkResult& r, const std::string names[2], const IdColumn& id) {
    const bool ids = !id.name.empty() && id.values;
    std::string t = "example," + (ids ? CsvField(id.name) + "," : "") + "class,x,y,answer,score\n";
    for (size_t i = 0; i < r.answers.size(); ++i) {
        const Answer& a = r.answers[i];
        // at throws when there are fewer id values than answers. A class of -1 leaves its field
        // empty, as names has no such index.
        t += std::to_string(i + 1) + "," + (ids ? CsvField(id.values->at(i)) + "," : "") +
             (a.cls >= 0 ? CsvField(names[a.cls]) : "") + "," + Exact(a.x) + "," + Exact(a.y) + "," +
             CsvField(names[a.blue]) + "," + Exact(a.y - a.x) + "\n";
    }
    return t;
}

void PrintResult(const std::string& map, const std::string& data, const WalkResult& r, const std::string names[2]) {
    const int red = r.tally.ExCount[0], blue = r.tally.ExCount[1], n = red + blue, wrong = r.tally.ErrCount;
    std::printf("booktool score: %s on %s: %zu examples, %d %s (Red), %d %s (Blue)\n", map.c_str(), data.c_str(),
                r.answers.size(), red, names[0].c_str(), blue, names[1].c_str());
    // Without a classed example the percentage would divide by zero, and the averages and the
    // totals row are empty.
    if (n > 0) {
        const std::string head[2] = {"answer " + names[0], "answer " + names[1]};
        const size_t w0 = std::max<size_t>(DisplayWidth(head[0]), 6), w1 = std::max<size_t>(DisplayWidth(head[1]), 6);
        // The 6 is the width of "class " before the name.
        const size_t wc = std::max(DisplayWidth(names[0]), DisplayWidth(names[1])) + 6;
        std::printf("  %s  %s  %s\n", PadRight("", wc).c_str(), PadLeft(head[0], w0).c_str(),
                    PadLeft(head[1], w1).c_str());
        for (int c = 0; c < 2; ++c)
            std::printf("  %s  %s  %s\n", PadRight("class " + names[c], wc).c_str(),
                        PadLeft(std::to_string(r.table[c][0]), w0).c_str(),
                        PadLeft(std::to_string(r.table[c][1]), w1).c_str());
        std::printf("wrong answers: %d of %d (%.1f %%)\n", wrong, n, 100.0 * wrong / n);
        std::printf("average error: %s in total; %s %s, %s %s\n", r.total.c_str(), names[0].c_str(),
                    r.red.empty() ? "-" : r.red.c_str(), names[1].c_str(), r.blue.empty() ? "-" : r.blue.c_str());
        std::string row = r.totals;
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::printf("totals row:%s\n", row.c_str());
    }
    // The subtraction is unsigned, so the tally must not count more examples than there are
    // answers. With 10 answers and 7 counted, 3 rows had no class.
    const size_t loose = r.answers.size() - size_t(n);
    if (loose > 0) {
        size_t answeredBlue = 0;
        // The condition adds 1 for each Blue answer without a class; the rest of loose are Red.
        for (const Answer& a : r.answers) answeredBlue += a.cls < 0 && a.blue;
        std::printf("answered only: %zu rows without a class value: %zu %s, %zu %s\n", loose, loose - answeredBlue,
                    names[0].c_str(), answeredBlue, names[1].c_str());
    }
}

}  // namespace booktool
