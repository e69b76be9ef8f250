// booktool score with several maps: the committee answers each example with
// the mean of its members' outputs x and y, and counts wrong answers and
// errors as Teacher's walk counts them for such outputs.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <sstream>

#include "tests/booktool/booktool_fixture.h"

namespace {

using booktooltest::Booktool;
using booktooltest::Names;
using booktooltest::SixByteMap;
using booktooltest::TempDir;
using booktooltest::Text;

// The lines of a text from the first that begins with start on.
std::string From(const std::string& text, const std::string& start) {
    const size_t a = text.find(start);
    return a == std::string::npos ? "<no " + start + ">" : text.substr(a);
}

struct Answer {
    std::string cls, answer;
    double x = 0, y = 0;
};

// The fields of a line of an --out file.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream l(line);
    while (std::getline(l, cell, ',')) f.push_back(cell);
    return f;
}

// The rows of an --out file, its columns found by the header's names.
std::vector<Answer> Answers(const std::string& text) {
    std::vector<Answer> v;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = Fields(line);
    const auto column = [&header](const char* name) {
        return size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const size_t cls = column("class"), x = column("x"), y = column("y"), answer = column("answer");
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() != header.size() || std::max({cls, x, y, answer}) >= f.size()) return {};
        v.push_back(Answer{f[cls], f[answer], std::stod(f[x]), std::stod(f[y])});
    }
    return v;
}

class Committee : public ::testing::Test {
protected:
    void SetUp() override {
        std::string csv = "u,v,k\n";
        for (int i = 0; i < 30; ++i)
            csv += std::to_string(std::sin(i)) + "," + std::to_string(std::cos(2 * i)) + (i % 3 ? ",p\n" : ",q\n");
        dir.Write("d.csv", csv);
        EXPECT_EQ(Booktool(dir.path(), {"import", "d.csv", "--class", "k", "-o", "d"}).status, 0);
        const char* const maps[] = {"m0.map", "m1.map", "m2.map"};
        for (int m = 0; m < 3; ++m) {
            std::vector<double> w;
            for (int k = 0; k < 25; ++k) w.push_back(std::cos(3.0 * k + m) * 0.6);
            dir.Write(maps[m], SixByteMap(5, 2 + m % 2, 0.3 + 0.2 * m, w));
        }
    }
    TempDir dir;
};

// A committee of one map given twice answers as the map ((x + x) / 2 is x
// exactly): the same outputs, and Teacher's wrong answers and averages to the last digit, on a
// book and on the rows of a CSV file.
TEST_F(Committee, OfOneMapRepeatedIsThatMap) {
    struct Case {
        std::vector<std::string> data;
    } cases[] = {{{"d.pbl"}}, {{"d.csv", "--scale", "d.scale"}}};
    for (const Case& c : cases) {
        for (const char* map : {"m0.map", "m1.map"}) {
            std::vector<std::string> alone = {"score", map, "d.ptn"}, twice = {"score", map, map, "d.ptn"};
            alone.insert(alone.end(), c.data.begin(), c.data.end());
            twice.insert(twice.end(), c.data.begin(), c.data.end());
            // The answers of the case before are replaced.
            alone.insert(alone.end(), {"--out", "one.csv", "--force"});
            twice.insert(twice.end(), {"--out", "two.csv", "--force"});
            const auto one = Booktool(dir.path(), alone), two = Booktool(dir.path(), twice);
            ASSERT_EQ(one.status, 0) << one.err;
            ASSERT_EQ(two.status, 0) << two.err;
            const std::string title = "booktool score: a committee of 2 maps on " + c.data[0] + ": 30 examples";
            EXPECT_EQ(two.out.rfind(title, 0), 0u) << two.out;
            EXPECT_EQ(From(two.out, "  "), From(one.out, "  ")) << map << " on " << c.data[0];
            EXPECT_EQ(Text(dir.Path("two.csv")), Text(dir.Path("one.csv"))) << map << " on " << c.data[0];
        }
    }
}

// Three different maps: each answer is the mean of the members' outputs,
// Red exactly where x < y, and the wrong answers are the answers not of the
// example's class.
TEST_F(Committee, AnswersWithTheMeanOfItsMembersOutputs) {
    std::vector<std::vector<Answer>> members;
    for (const char* map : {"m0.map", "m1.map", "m2.map"}) {
        ASSERT_EQ(Booktool(dir.path(), {"score", map, "d.ptn", "d.pbl", "--out", "a.csv", "--force"}).status, 0);
        members.push_back(Answers(Text(dir.Path("a.csv"))));
        ASSERT_EQ(members.back().size(), 30u);
    }
    const auto r = Booktool(dir.path(), {"score", "m0.map", "m1.map", "m2.map", "d.ptn", "d.pbl", "--out", "c.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Answer> c = Answers(Text(dir.Path("c.csv")));
    ASSERT_EQ(c.size(), 30u);
    int wrong = 0, disagree = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const double x = (members[0][i].x + members[1][i].x + members[2][i].x) / 3;
        const double y = (members[0][i].y + members[1][i].y + members[2][i].y) / 3;
        EXPECT_NEAR(c[i].x, x, 1e-12) << "example " << i + 1;
        EXPECT_NEAR(c[i].y, y, 1e-12) << "example " << i + 1;
        EXPECT_EQ(c[i].answer, c[i].x < c[i].y ? "p" : "q") << "example " << i + 1;
        EXPECT_EQ(c[i].cls, members[0][i].cls);
        wrong += c[i].answer != c[i].cls;
        disagree += members[0][i].answer != members[1][i].answer || members[1][i].answer != members[2][i].answer;
    }
    EXPECT_GT(disagree, 0) << "members that always agree test no mean";
    EXPECT_NE(r.out.find("wrong answers: " + std::to_string(wrong) + " of 30 "), std::string::npos) << r.out;
}

TEST_F(Committee, APictureOfACommitteeIsRefusedAndNothingWritten) {
    dir.Write("bad.map", "not a map");
    const std::vector<std::string> before = Names(dir.path());
    const auto r = Booktool(dir.path(),
                            {"score", "m0.map", "m1.map", "d.ptn", "d.pbl", "--out", "o.csv", "--png", "o.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "booktool score: --png draws the walk of one map, not of a committee\n");
    EXPECT_EQ(Names(dir.path()), before);
    const auto bad = Booktool(dir.path(), {"score", "m0.map", "bad.map", "d.ptn", "d.pbl", "--out", "o.csv"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("bad.map:1:1: ", 0), 0u) << bad.err;
    EXPECT_EQ(Names(dir.path()), before);
}

}  // namespace
