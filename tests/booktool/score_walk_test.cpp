// The rows of a CSV file are walked as books made in memory: each row is
// answered as the same example of a book read from a file, in the rows'
// order, and the rows with a class give the statistics of that book's walk
// bit for bit, whatever rows without a class stand between them.
#include <gtest/gtest.h>

#include <cmath>

#include "net/net.h"
#include "tests/booktool/booktool_fixture.h"
#include "tools/booktool/scaled_values.h"
#include "tools/booktool/score/score_walk.h"
#include "tools/booktool/task_files.h"

namespace {

using booktooltest::SixByteMap;
using booktooltest::TempDir;

// The text of a book of these rows, classes as given, pages of at most 20
// of a class in the rows' order (the way the rows' book is made).
std::string BookText(const std::vector<booktool::RowExample>& rows, const std::vector<bool>& blue) {
    std::string t, page;
    int n[2] = {0, 0};
    const auto close = [&] {
        if (n[0] + n[1] > 0) t += std::to_string(n[0]) + " " + std::to_string(n[1]) + "\n" + page;
        page.clear();
        n[0] = n[1] = 0;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (n[blue[i]] == 20) close();
        for (const std::string& v : rows[i].values) page += v + " ";
        page += blue[i] ? "\nL\n" : "\nR\n";
        ++n[blue[i]];
    }
    close();
    return t;
}

TEST(ScoreWalk, RowsAreAnsweredAndCountedAsTheSameExamplesOfABookFile) {
    TempDir dir;
    std::vector<double> w;
    for (int k = 0; k < 36; ++k) w.push_back(0.4 * std::sin(1.7 * k));
    dir.Write("n.map", SixByteMap(6, 3, 0.5, w));
    booktool::Failure f;
    const booktool::Task task = booktool::LoadTask(dir.Write("t.ptn", "Lo\nHi\n\nx 3 entries\nb 1 bias\n"), f);
    ASSERT_TRUE(task) << f.Text();

    // 47 rows with a class (more than a page of each), and 9 without one
    // among them.
    std::vector<booktool::RowExample> rows, classed, loose;
    std::vector<bool> classes, any;
    for (int k = 0; k < 56; ++k) {
        booktool::RowExample r;
        for (int i = 0; i < 3; ++i) r.values.push_back(booktool::ValueText(std::cos(0.9 * k + 2.1 * i)));
        r.values.push_back("1");
        r.cls = k % 6 == 5 ? -1 : int(k * 7 % 3 == 0);
        rows.push_back(r);
        if (r.cls >= 0) {
            classed.push_back(r);
            classes.push_back(r.cls == 1);
        } else {
            loose.push_back(r);
            any.push_back(loose.size() % 2 == 0);
        }
    }

    net::Net6 net;
    ASSERT_TRUE(!net::BUILDNET(net, dir.Path("n.map")) && net.X);
    const booktool::WalkResult got = booktool::WalkRows(net, *task, rows);
    ASSERT_FALSE(got.outOfMemory);

    vesk::Book book, other;
    ASSERT_TRUE(booktool::LoadBook(book, dir.Write("c.pbl", BookText(classed, classes)), task->EntrySize, f))
        << f.Text();
    ASSERT_NE(book.FirstPage->Next, nullptr) << "more than a page";
    ASSERT_TRUE(booktool::LoadBook(other, dir.Write("l.pbl", BookText(loose, any)), task->EntrySize, f)) << f.Text();
    const booktool::WalkResult read = booktool::WalkBook(net, *task, book),
                               answered = booktool::WalkBook(net, *task, other);

    ASSERT_EQ(got.answers.size(), rows.size());
    size_t i = 0, j = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const booktool::Answer& want = rows[k].cls >= 0 ? read.answers[i++] : answered.answers[j++];
        const booktool::Answer& a = got.answers[k];
        EXPECT_EQ(a.cls, rows[k].cls) << k;
        EXPECT_EQ(a.x, want.x) << k;
        EXPECT_EQ(a.y, want.y) << k;
        EXPECT_EQ(a.blue, want.blue) << k;
    }
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(got.tally.ExCount[c], read.tally.ExCount[c]) << c;
        EXPECT_EQ(got.tally.HTotal[c].value(), read.tally.HTotal[c].value()) << c;
        EXPECT_EQ(got.table[c][0], read.table[c][0]) << c;
        EXPECT_EQ(got.table[c][1], read.table[c][1]) << c;
    }
    EXPECT_EQ(got.tally.ErrCount, read.tally.ErrCount);
    EXPECT_EQ(got.tally.ExCount[0] + got.tally.ExCount[1], int(classed.size())) << "the rows without a class uncounted";
    EXPECT_EQ(got.totals, read.totals);
    EXPECT_EQ(got.total, read.total);
}

}  // namespace
