// booktool sweep built, beside the built Teacher, Mapsmith and mkmap: every
// map, at each length of training, is the one Teacher saves with the same
// key script from Mapsmith's map (start 0) or mkmap's (start k), trained on
// the whole training book or on a fold's book, and scored as booktool
// score scores it; with folds the choice follows the stated order and
// best.map is a training of the chosen configuration on the whole book.
// The files do not depend on -j, on stops and resumes, or on GNU parallel
// running the emitted jobs; every row trained is kept, a row of other
// arguments is refused, and nothing is left behind when the sweep is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/booktool/tool_process.h"
#include "tests/generator/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using booktooltest::RunTool;
using booktooltest::ToolProcess;
using booktooltest::ToolRun;
using e2e::TempDir;

const std::string Examples = EXAMPLES_DIR;
const std::string Header =
    "row,size,time,characteristic,start,polls,fold,train_wrong,train_average,valid_wrong,valid_average,"
    "valid_wrong_sd,valid_average_sd,test_wrong,test_average,map,status";

std::string Text(const std::string& path) {
    const e2e::Bytes b = e2e::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// Splits at commas and knows no quoting, so a comma inside a cell would make two cells of it. A
// newline at the end of the line stays in the last cell.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) f.push_back(cell);
    // getline yields nothing after a final comma, so the empty last cell is added by hand: "a,b,"
    // gives three cells, not two.
    if (!line.empty() && line.back() == ',') f.emplace_back();
    return f;
}

// A final newline adds no empty line, so a results file of a header and 8 rows gives 9 lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> l;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) l.push_back(line);
    return l;
}

// A line of text that begins with start, without start.
std::string After(const std::string& text, const std::string& start) {
    const size_t a = text.find(start);
    if (a == std::string::npos) return "<no line " + start + ">";
    return text.substr(a + start.size(), text.find('\n', a) - a - start.size());
}

// The wrong answers and the average error booktool score prints.
std::pair<std::string, std::string> Figures(const ToolRun& score) {
    const std::string w = After(score.out, "wrong answers: "), a = After(score.out, "average error: ");
    return {w.substr(0, w.find(' ')), a.substr(0, a.find(' '))};
}

// A row of results.csv by its column names.
using Record = std::map<std::string, std::string>;
std::vector<Record> Records(const std::string& results) {
    const std::vector<std::string> lines = Lines(results);
    std::vector<Record> v;
    if (lines.empty()) return v;
    const std::vector<std::string> names = Fields(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        Record r;
        for (size_t k = 0; k < names.size() && k < f.size(); ++k) r[names[k]] = f[k];
        r["#fields"] = std::to_string(f.size());
        v.push_back(r);
    }
    return v;
}

std::string NameOf(const Record& r) {
    std::string n = "s" + r.at("size") + "-t" + r.at("time") + "-c" + r.at("characteristic") + "-k" + r.at("start") +
                    "-p" + r.at("polls");
    return r.at("fold").empty() ? n : n + "-f" + r.at("fold");
}

// Every file under dir, by its path relative to dir, with its bytes.
std::map<std::string, e2e::Bytes> Files(const std::string& dir) {
    std::map<std::string, e2e::Bytes> m;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) m[fs::relative(e.path(), dir).string()] = e2e::ReadBytes(e.path().string());
    return m;
}

// The file's identity and time of change: a file written again (renamed
// into place) has another.
struct Stamp {
    ino_t inode = 0;
    timespec mtime{};
    bool operator==(const Stamp& o) const {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
Stamp StampOf(const std::string& path) {
    struct stat st {};
    // A file that is not there gets the zero stamp, so one that was stamped and later vanished
    // compares as changed.
    if (stat(path.c_str(), &st) != 0) return {};
    return Stamp{st.st_ino, st.st_mtim};
}

// A problem book's examples (their two lines each) by page.
struct BookText {
    std::vector<std::vector<std::string>> pages;  // each example "values\nclass\n"
};
BookText ParseBook(const std::string& text) {
    BookText b;
    std::vector<std::string> lines;
    for (const std::string& l : Lines(text))
        if (!l.empty()) lines.push_back(l);
    for (size_t i = 0; i < lines.size();) {
        std::istringstream h(lines[i++]);
        int red = 0, blue = 0;
        h >> red >> blue;
        b.pages.emplace_back();
        for (int k = 0; k < red + blue && i + 1 < lines.size() + 1; ++k, i += 2)
            b.pages.back().push_back(lines[i] + "\n" + lines[i + 1] + "\n");
    }
    return b;
}

// The book of the examples (numbered from 1 in the book's order) for which
// keep says so, each page of the book keeping what it has of them; "" when
// a page would lose a class.
template <class Keep>
std::string SubBook(const BookText& b, Keep keep) {
    std::string out;
    size_t n = 0;
    for (const auto& page : b.pages) {
        std::string body;
        int of[2] = {0, 0};
        for (const std::string& e : page)
            if (keep(++n)) {
                body += e;
                ++of[e[e.find('\n') + 1] == 'L' || e[e.find('\n') + 1] == 'l'];
            }
        if (of[0] + of[1] == 0) continue;
        if (of[0] == 0 || of[1] == 0) return "";
        out += std::to_string(of[0]) + " " + std::to_string(of[1]) + "\n" + body + "\n";
    }
    return out;
}

// The arguments with option's value replaced (added when it is not there).
std::vector<std::string> Set(std::vector<std::string> args, const std::string& option, const std::string& value) {
    const auto at = std::find(args.begin(), args.end(), option);
    if (at == args.end()) args.insert(args.end(), {option, value});
    else *(at + 1) = value;
    return args;
}

// Keyboard tests of a training of breast-cancer that lasts a second or so
// in this build: the sanitizers' build trains some 25 times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* LongPolls = "200000";
#else
constexpr const char* LongPolls = "5000000";
#endif

class Sweep : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((task / "test").c_str(), 0777);  // the test books where import puts them
        for (const char* f : {"iris.ptn", "iris.pbl", "test/iris.pbl"})
            e2e::WriteBytes(task / f, e2e::ReadBytes(Examples + "/iris/" + f));
        for (const char* f : {"breast-cancer.ptn", "breast-cancer.pbl", "test/breast-cancer.pbl"})
            e2e::WriteBytes(task / f, e2e::ReadBytes(Examples + "/breast-cancer/" + f));
    }
    // The small sweep of iris: 2 sizes x 2 times x 2 starts, at each of the lengths.
    std::vector<std::string> Args(const std::string& polls, const std::vector<std::string>& more) const {
        std::vector<std::string> a = {BOOKTOOL_BIN,       "sweep",
                                      task / "iris.ptn",  task / "iris.pbl",
                                      "--test",           task / "test/iris.pbl",
                                      "--size",           "7,8",
                                      "--time",           "2,3",
                                      "--characteristic", "0.3",
                                      "--starts",         "2",
                                      "--polls",          polls};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    // A sweep of breast-cancer long enough to be stopped on the way: 8
    // trainings of a second or so.
    std::vector<std::string> LongArgs(const std::string& dir) const {
        return {BOOKTOOL_BIN,
                "sweep",
                task / "breast-cancer.ptn",
                task / "breast-cancer.pbl",
                "--test",
                task / "test/breast-cancer.pbl",
                "--size",
                "33,40",
                "--time",
                "2,3",
                "--characteristic",
                "1",
                "--starts",
                "2",
                "--polls",
                LongPolls,
                "-j",
                "2",
                "-o",
                dir};
    }
    ToolRun Run(const std::vector<std::string>& argv) { return RunTool(argv, work.path(), scratch.path(), Env()); }
    // Whatever a job would put under $TMPDIR goes to tmp.
    std::vector<std::string> Env() const { return {"TMPDIR=" + tmp.path()}; }
    ToolRun Booktool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {BOOKTOOL_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunTool(argv, work.path(), scratch.path());
    }
    // The row files of a sweep's directory.
    std::vector<std::string> Rows(const std::string& dir) const {
        std::vector<std::string> v;
        if (fs::exists(dir + "/rows"))
            for (const std::string& n : e2e::Names(dir + "/rows"))
                if (n[0] != '.') v.push_back(n);
        return v;
    }
    // Waits until the sweep's directory holds n rows; false after a minute.
    bool WaitForRows(const std::string& dir, size_t n) const {
        for (int i = 0; i < 6000; ++i) {
            if (Rows(dir).size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Teacher's training of map in a directory with the task and the book
    // alone, for polls keyboard tests: the map it saves.
    e2e::Bytes TeachersMap(const e2e::Bytes& map, const std::string& ptn, const std::string& book, long polls) {
        TempDir d;
        e2e::WriteBytes(d / "net.map", map);
        e2e::WriteBytes(d / "task.ptn", e2e::ReadBytes(ptn));
        e2e::WriteBytes(d / "book.pbl", e2e::ReadBytes(book));
        const auto t = e2e::Run(TEACHER_BIN, d.path(), "Enter Enter Enter\nwait " + std::to_string(polls) + "\nEsc\n",
                                scratch.path());
        EXPECT_EQ(t.status, 0) << t.stderrText;
        return e2e::ReadBytes(d / "net.map");
    }
    // mkmap's map of a net and start.
    e2e::Bytes MkmapMap(const std::string& size, const std::string& time, const std::string& c, const std::string& k) {
        TempDir d;
        EXPECT_EQ(RunTool({MKMAP_BIN, "--size", size, "--time", time, "--characteristic", c, "--start", k, "-o",
                           d / "net.map"},
                          d.path(), scratch.path())
                      .status,
                  0);
        return e2e::ReadBytes(d / "net.map");
    }

    TempDir task, work, scratch, tmp;
};

// Each map of a list of lengths, trained once a start with a snapshot at
// each, is the map Teacher saves for that length alone, from Mapsmith's map
// (start 0) or mkmap's; its rows are those of a sweep of that length alone.
TEST_F(Sweep, EachSnapshotIsTeachersMapOfItsLengthScoredAsScoreDoes) {
    const ToolRun r = Run(Args("2000,2001,5000", {"-j", "4", "-o", work / "s"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Record> rows = Records(Text(work / "s/results.csv"));
    EXPECT_EQ(Lines(Text(work / "s/results.csv"))[0], Header);
    ASSERT_EQ(rows.size(), 24u);
    std::set<std::string> seen;
    for (const Record& f : rows) {
        const std::string name = NameOf(f);
        seen.insert(name);
        ASSERT_EQ(f.at("#fields"), "17") << name;
        EXPECT_EQ(f.at("row"), "training");
        EXPECT_EQ(f.at("map"), "maps/" + name + ".map");
        EXPECT_EQ(f.at("status"), "ok");
        e2e::Bytes start;
        if (f.at("start") == "0") {
            // Mapsmith's own map, answered in its dialog.
            TempDir d;
            const std::string answers = "Space \"net.map\" Enter \"" + f.at("size") + "\" Enter \"" + f.at("time") +
                                        "\" Enter \"" + f.at("characteristic") + "\" Enter Enter Enter Enter Enter\n";
            ASSERT_EQ(e2e::Run(MAPSMITH_BIN, d.path(), answers, scratch.path()).status, 0);
            start = e2e::ReadBytes(d / "net.map");
        } else {
            start = MkmapMap(f.at("size"), f.at("time"), f.at("characteristic"), f.at("start"));
        }
        EXPECT_TRUE(TeachersMap(start, task / "iris.ptn", task / "iris.pbl", std::stol(f.at("polls"))) ==
                    e2e::ReadBytes(work / ("s/" + f.at("map"))))
            << name << ": not the map Teacher saves for this length";
        const std::string map = work / ("s/" + f.at("map"));
        EXPECT_EQ(Figures(Booktool({"score", map, task / "iris.ptn", task / "iris.pbl"})),
                  std::make_pair(f.at("train_wrong"), f.at("train_average")))
            << name;
        EXPECT_EQ(Figures(Booktool({"score", map, task / "iris.ptn", task / "test/iris.pbl"})),
                  std::make_pair(f.at("valid_wrong"), f.at("valid_average")))
            << name;
    }
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_NE(e2e::ReadBytes(work / "s/maps/s7-t2-c0.3-k0-p2000.map"),
              e2e::ReadBytes(work / "s/maps/s7-t2-c0.3-k1-p2000.map"))
        << "the two starts differ";
    EXPECT_NE(e2e::ReadBytes(work / "s/maps/s7-t2-c0.3-k0-p2000.map"),
              e2e::ReadBytes(work / "s/maps/s7-t2-c0.3-k0-p5000.map"))
        << "the lengths differ";
    EXPECT_NE(r.out.find("24 of 24 trainings have their row"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The best by wrong answers on the book that validates"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(TEACHER_BIN)), std::string::npos) << r.out;

    // One length alone: the same rows and maps.
    ASSERT_EQ(Run(Args("2001", {"-j", "4", "-o", work / "alone"})).status, 0);
    const std::vector<std::string> alone = Rows(work / "alone");
    ASSERT_EQ(alone.size(), 8u);
    for (const std::string& row : alone) {
        EXPECT_EQ(Text(work / ("alone/rows/" + row)), Text(work / ("s/rows/" + row))) << row;
        const std::string map = "maps/" + row.substr(0, row.size() - 4) + ".map";
        EXPECT_TRUE(e2e::ReadBytes(work / ("alone/" + map)) == e2e::ReadBytes(work / ("s/" + map))) << map;
    }
}

// The whole program with folds: a row per fold, trained on the other folds'
// examples as Teacher trains on a book of them and scored on both books as
// score scores them; a summary per configuration; the choice by the stated
// order; best.map and the committee trained on the whole book and scored
// on the test book.
TEST_F(Sweep, FoldsValidateEachExampleOnceChooseByTheStatedOrderAndTrainTheChoiceOnTheWholeBook) {
    const std::string dir = work / "s";
    const ToolRun r = Run(Args("2000,5000", {"--folds", "3", "--committee", "2", "-j", "4", "-o", dir}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Record> rows = Records(Text(dir + "/results.csv"));
    const BookText book = ParseBook(Text(task / "iris.pbl"));
    std::map<size_t, int> foldOf;
    for (const std::string& l : Lines(Text(dir + "/folds.csv")))
        if (l[0] != 'e') foldOf[std::stoul(l)] = std::stoi(l.substr(l.rfind(',') + 1));
    ASSERT_EQ(foldOf.size(), 70u);

    // The fold books as files: each fold's examples, and the others.
    std::string trainBook[4], validBook[4];
    for (int k = 1; k <= 3; ++k) {
        trainBook[k] = work / ("train" + std::to_string(k) + ".pbl");
        validBook[k] = work / ("valid" + std::to_string(k) + ".pbl");
        const std::string t = SubBook(book, [&](size_t n) { return foldOf[n] != k; });
        const std::string v = SubBook(book, [&](size_t n) { return foldOf[n] == k; });
        ASSERT_FALSE(t.empty() || v.empty()) << "fold " << k << ": a page without a class";
        e2e::WriteText(trainBook[k], t);
        e2e::WriteText(validBook[k], v);
    }

    using Key = std::tuple<int, int, double, long>;  // size, time, characteristic, polls
    std::map<Key, std::vector<const Record*>> byConfig;
    std::map<Key, const Record*> summaries;
    const Record *best = nullptr, *committee = nullptr;
    for (const Record& f : rows) {
        ASSERT_EQ(f.at("#fields"), "17");
        const Key key{std::stoi(f.at("size")), std::stoi(f.at("time")), std::stod(f.at("characteristic")),
                      std::stol(f.at("polls"))};
        if (f.at("row") == "summary") summaries[key] = &f;
        else if (f.at("row") == "best") best = &f;
        else if (f.at("row") == "committee") committee = &f;
        else if (!f.at("fold").empty()) byConfig[key].push_back(&f);
    }
    ASSERT_EQ(byConfig.size(), 8u);
    ASSERT_EQ(summaries.size(), 8u);
    ASSERT_NE(best, nullptr);
    ASSERT_NE(committee, nullptr);

    // Every fold row: its map scored on the fold's two books.
    for (const auto& [key, fr] : byConfig) {
        ASSERT_EQ(fr.size(), 6u) << "2 starts x 3 folds";
        for (const Record* f : fr) {
            const int k = std::stoi(f->at("fold"));
            const std::string map = dir + "/" + f->at("map");
            EXPECT_EQ(Figures(Booktool({"score", map, task / "iris.ptn", trainBook[k]})),
                      std::make_pair(f->at("train_wrong"), f->at("train_average")))
                << NameOf(*f);
            EXPECT_EQ(Figures(Booktool({"score", map, task / "iris.ptn", validBook[k]})),
                      std::make_pair(f->at("valid_wrong"), f->at("valid_average")))
                << NameOf(*f);
            EXPECT_EQ(f->at("test_wrong"), "") << "the test book is not seen by the folds";
        }
    }

    // The summaries: means and spreads of their fold rows; the stated order.
    const auto fixed = [](double v, int decimals) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        return std::string(buf);
    };
    std::vector<std::tuple<double, double, int, int, double, long>> order;  // the stated order's key
    for (const auto& [key, fr] : byConfig) {
        double w = 0, a = 0, ww = 0;
        for (const Record* f : fr) {
            w += std::stod(f->at("valid_wrong"));
            a += std::stod(f->at("valid_average"));
        }
        w /= double(fr.size());
        a /= double(fr.size());
        for (const Record* f : fr) ww += (std::stod(f->at("valid_wrong")) - w) * (std::stod(f->at("valid_wrong")) - w);
        const Record& s = *summaries.at(key);
        EXPECT_EQ(s.at("valid_wrong"), fixed(w, 4));
        EXPECT_EQ(s.at("valid_average"), fixed(a, 7));
        EXPECT_EQ(s.at("valid_wrong_sd"), fixed(std::sqrt(ww / double(fr.size() - 1)), 4));
        EXPECT_EQ(s.at("status"), "ok");
        const auto& [size, time, c, polls] = key;
        order.emplace_back(w, a, time, size, -c, polls);
    }
    std::sort(order.begin(), order.end());
    const auto& [w0, a0, time0, size0, negc0, polls0] = order[0];
    EXPECT_EQ(best->at("size"), std::to_string(size0));
    EXPECT_EQ(best->at("time"), std::to_string(time0));
    EXPECT_EQ(std::stod(best->at("characteristic")), -negc0);
    EXPECT_EQ(best->at("polls"), std::to_string(polls0));
    EXPECT_EQ(best->at("start"), "0");
    EXPECT_EQ(best->at("map"), "best.map");

    // best.map: Teacher's training of the chosen net on the whole book; its
    // fold maps Teacher's on the fold books.
    const std::string size = best->at("size"), time = best->at("time"), c = best->at("characteristic");
    const long polls = std::stol(best->at("polls"));
    EXPECT_TRUE(TeachersMap(MkmapMap(size, time, c, "0"), task / "iris.ptn", task / "iris.pbl", polls) ==
                e2e::ReadBytes(dir + "/best.map"))
        << "best.map is not a training of the chosen configuration on the whole book";
    for (const char* k : {"0", "1"})
        for (int fold = 1; fold <= 3; ++fold) {
            const std::string name = "s" + size + "-t" + time + "-c" + c + "-k" + k + "-p" + std::to_string(polls) +
                                     "-f" + std::to_string(fold);
            EXPECT_TRUE(TeachersMap(MkmapMap(size, time, c, k), task / "iris.ptn", trainBook[fold], polls) ==
                        e2e::ReadBytes(dir + "/maps/" + name + ".map"))
                << name << ": not Teacher's training on the book of the other folds";
        }
    EXPECT_EQ(Figures(Booktool({"score", dir + "/best.map", task / "iris.ptn", task / "test/iris.pbl"})),
              std::make_pair(best->at("test_wrong"), best->at("test_average")));
    EXPECT_EQ(Figures(Booktool({"score", dir + "/best.map", task / "iris.ptn", task / "iris.pbl"})),
              std::make_pair(best->at("train_wrong"), best->at("train_average")));
    const std::string whole = "s" + size + "-t" + time + "-c" + c + "-k";
    const std::string m0 = dir + "/maps/" + whole + "0-p" + std::to_string(polls) + ".map",
                      m1 = dir + "/maps/" + whole + "1-p" + std::to_string(polls) + ".map";
    EXPECT_TRUE(e2e::ReadBytes(m0) == e2e::ReadBytes(dir + "/best.map"));
    EXPECT_EQ(committee->at("start"), "0..1");
    EXPECT_EQ(Figures(Booktool({"score", m0, m1, task / "iris.ptn", task / "test/iris.pbl"})),
              std::make_pair(committee->at("test_wrong"), committee->at("test_average")));
    EXPECT_EQ(Figures(Booktool({"score", m0, m1, task / "iris.ptn", task / "iris.pbl"})),
              std::make_pair(committee->at("train_wrong"), committee->at("train_average")));
    EXPECT_NE(r.out.find("Chosen: Size " + size + ", Time " + time), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("on the test book, the figure to report: " + best->at("test_wrong") + " of 30 wrong"),
              std::string::npos)
        << r.out;
}

// The same command gives the same files, with one job or four.
TEST_F(Sweep, OneJobAndFourJobsGiveTheSameFiles) {
    for (const char* jobs : {"1", "4"}) {
        const ToolRun r = Run(Args("1000,3000", {"--folds", "3", "--committee", "2", "-j", jobs, "-o",
                                                 work / (jobs[0] == '1' ? "one" : "four")}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "no progress line off a terminal";
    }
    const auto one = Files(work / "one"), four = Files(work / "four");
    EXPECT_GT(one.size(), 100u);
    EXPECT_TRUE(one.count("best.map") && one.count("results.csv") && one.count("folds.csv"));
    std::vector<std::string> differ;
    for (const auto& [name, bytes] : one)
        if (!four.count(name) || four.at(name) != bytes) differ.push_back(name);
    EXPECT_EQ(differ, std::vector<std::string>{});
    EXPECT_EQ(one.size(), four.size());
}

// On a terminal (script gives the sweep one) a progress line says how far
// it is, and the best so far.
TEST_F(Sweep, OnATerminalAProgressLineShowsDoneElapsedLeftAndTheBest) {
    if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script (bsdutils) is not installed";
    std::string line;
    for (const std::string& w : Args("2000", {"-j", "2", "-o", work / "s"})) line += "'" + w + "' ";
    const ToolRun r = RunTool({"/usr/bin/script", "-qec", line + ">/dev/null", "/dev/null"}, work.path(),
                              scratch.path(), Env());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\033[K[0/8] 0:00 elapsed, ? left"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\r\033[K[8/8] "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" left; best s"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": validation "), std::string::npos) << r.out;
}

// Ctrl-C (SIGINT to the whole job, as a terminal sends it) and kill (SIGTERM
// to the sweep alone) stop the sweep and its trainings; started again it
// trains only what has no row, and ends with the files of a sweep never
// stopped.
TEST_F(Sweep, AStoppedSweepStartedAgainTrainsOnlyWhatHasNoRow) {
    const std::string dir = work / "s";
    std::map<std::string, Stamp> kept;  // rows and maps there before a start, and their stamps
    const auto keep = [&] {
        kept.clear();
        for (const std::string& row : Rows(dir)) {
            const std::string name = row.substr(0, row.size() - 4);
            kept["rows/" + row] = StampOf(dir + "/rows/" + row);
            kept["maps/" + name + ".map"] = StampOf(dir + "/maps/" + name + ".map");
        }
    };
    const auto unchanged = [&](const char* when) {
        for (const auto& [file, stamp] : kept) EXPECT_TRUE(StampOf(dir + "/" + file) == stamp) << file << " " << when;
    };
    struct Stop {
        int signal;
        bool wholeGroup;
        size_t rowsBefore;
    } stops[] = {{SIGINT, true, 2}, {SIGTERM, false, 5}};
    for (const Stop& s : stops) {
        keep();
        ToolProcess p(LongArgs(dir), work.path(), scratch.path(), Env());
        ASSERT_TRUE(WaitForRows(dir, s.rowsBefore));
        const pid_t group = p.pid();  // the sweep leads its process group
        kill(s.wholeGroup ? -group : group, s.signal);
        const ToolRun r = p.Wait();
        EXPECT_EQ(r.signal, s.signal) << r.err;
        EXPECT_NE(r.err.find("stopped; the same command again trains only what has no row"), std::string::npos);
        EXPECT_NE(kill(-group, 0), 0) << "a training of the sweep goes on";
        EXPECT_LT(Rows(dir).size(), 8u) << "stopped before the end";
        for (const std::string& row : Rows(dir)) {
            const std::string text = Text(dir + "/rows/" + row);
            EXPECT_EQ(Fields(Lines(text).back()).size(), 17u) << row << ": " << text;
            EXPECT_EQ(text.back(), '\n') << row;
        }
        unchanged("after a stop");
    }
    keep();
    const size_t before = Rows(dir).size();
    const ToolRun r = Run(LongArgs(dir));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string now = std::to_string(8 - before) + " trained now in ", then = std::to_string(before) + " before)";
    EXPECT_NE(r.out.find(now), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(then), std::string::npos) << r.out;
    unchanged("after the sweep was started again");

    std::vector<std::string> whole = LongArgs(work / "whole");
    whole[whole.size() - 3] = "4";  // -j
    ASSERT_EQ(Run(whole).status, 0);
    EXPECT_EQ(Text(dir + "/results.csv"), Text(work / "whole/results.csv"));
}

// Killing the sweep's whole process group, however, leaves no directory of
// its own anywhere, and a stop no file on its way into place.
TEST_F(Sweep, KillingItsProcessGroupLeavesNoScratchDirectory) {
    struct Case {
        int signal;
        bool catches;  // the sweep and its jobs clean up before they end
    } cases[] = {{SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}, {SIGKILL, false}};
    for (const Case& c : cases) {
        const std::string dir = work / ("s" + std::to_string(c.signal));
        ToolProcess p(LongArgs(dir), work.path(), scratch.path(), Env());
        ASSERT_TRUE(WaitForRows(dir, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the next trainings under way
        kill(-p.pid(), c.signal);
        const ToolRun r = p.Wait();
        EXPECT_EQ(r.signal, c.signal) << r.err;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(e2e::Names(tmp.path()), std::vector<std::string>{}) << "signal " << c.signal;
        if (!c.catches) continue;
        for (const char* sub : {"", "/rows", "/maps"})
            for (const std::string& n : e2e::Names(dir + sub)) {
                EXPECT_NE(n[0], '.') << dir + sub + "/" + n << ": left on its way into place";
            }
    }
}

TEST_F(Sweep, JobsRunByGnuParallelCollectToTheFilesOfALocalSweep) {
    if (access("/usr/bin/parallel", X_OK) != 0)
        GTEST_SKIP() << "GNU parallel is not installed (./run setup installs it)";
    const std::string dir = work / "spread", jobs = work / "jobs.txt";
    const std::vector<std::string> more = {"--folds", "3", "--committee", "2"};
    std::vector<std::string> emit = more;
    emit.insert(emit.end(), {"-o", dir, "--emit-jobs", jobs});
    const ToolRun e = Run(Args("1000,3000", emit));
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(Rows(dir), std::vector<std::string>{}) << "emitting runs nothing";
    const std::vector<std::string> lines = Lines(Text(jobs));
    ASSERT_EQ(lines.size(), 24u) << "8 nets x 3 folds, both lengths in one job";
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind(std::string(BOOKTOOL_BIN) + " sweep-job ", 0), 0u) << l;
        EXPECT_NE(l.find(task / "iris.ptn"), std::string::npos) << "absolute paths: " << l;
        EXPECT_NE(l.find("--polls 1000,3000 --folds 3 --seed 1 --fold "), std::string::npos) << l;
        EXPECT_NE(l.find("-o " + dir), std::string::npos) << l;
    }
    // Run from elsewhere: each line is self-contained.
    const auto parallel = [&] {
        return RunTool({"/bin/sh", "-c", "parallel --will-cite < " + jobs}, scratch.path(), scratch.path(), Env());
    };
    const ToolRun p = parallel();
    ASSERT_EQ(p.status, 0) << p.err;
    const ToolRun c = Booktool({"sweep", "--collect", dir});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find("48 of 48 trainings have their row"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("Chosen: "), std::string::npos) << c.out;
    std::vector<std::string> local = more;
    local.insert(local.end(), {"-j", "4", "-o", work / "local"});
    ASSERT_EQ(Run(Args("1000,3000", local)).status, 0);
    const auto same = [&] {
        const auto a = Files(dir), b = Files(work / "local");
        std::vector<std::string> differ;
        for (const auto& [name, bytes] : b)
            if (!a.count(name) || a.at(name) != bytes) differ.push_back(name);
        return differ;
    };
    EXPECT_EQ(same(), std::vector<std::string>{});

    // A row lost: collect says so, and the jobs run again train only that one.
    std::map<std::string, Stamp> stamps;
    for (const std::string& row : Rows(dir)) stamps[row] = StampOf(dir + "/rows/" + row);
    const std::string lost = "s8-t2-c0.3-k1-p3000-f2.csv";
    fs::remove(dir + "/rows/" + lost);
    const ToolRun missing = Booktool({"sweep", "--collect", dir});
    ASSERT_EQ(missing.status, 0) << missing.err;
    EXPECT_NE(missing.out.find("47 of 48 trainings have their row"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("The choice waits for 1 configuration"), std::string::npos) << missing.out;
    ASSERT_EQ(parallel().status, 0);
    for (const auto& [row, stamp] : stamps)
        if (row != lost) {
            EXPECT_TRUE(StampOf(dir + "/rows/" + row) == stamp) << row;
        }
    ASSERT_EQ(Booktool({"sweep", "--collect", dir}).status, 0);
    EXPECT_EQ(same(), std::vector<std::string>{});
}

// Sweeps with other lists on one directory, one after the other or at the
// same time, each add their rows: results.csv and --collect show every row
// trained there.
TEST_F(Sweep, EveryRowTrainedInADirectoryIsKept) {
    struct Case {
        const char* name;
        bool together;
    } cases[] = {{"one after the other", false}, {"at the same time", true}};
    for (const Case& c : cases) {
        const std::string dir = work / (c.together ? "together" : "after");
        std::vector<std::string> a = Args("2000,3000", {"-j", "2", "-o", dir});
        // A shorter list, and another length.
        const std::vector<std::string> b = Set(Set(Args("1000", {"-j", "2", "-o", dir}), "--size", "7"), "--time", "3");
        if (c.together) {
            ToolProcess pa(a, work.path(), scratch.path(), Env()), pb(b, work.path(), scratch.path(), Env());
            EXPECT_EQ(pa.Wait().status, 0) << c.name;
            EXPECT_EQ(pb.Wait().status, 0) << c.name;
        } else {
            ASSERT_EQ(Run(a).status, 0) << c.name;
            ASSERT_EQ(Run(b).status, 0) << c.name;
        }
        // 16 of the first, 2 of the second.
        ASSERT_EQ(Rows(dir).size(), 18u) << c.name;
        const std::vector<Record> after = Records(Text(dir + "/results.csv"));
        EXPECT_EQ(after.size(), 18u) << c.name;
        const ToolRun collect = Booktool({"sweep", "--collect", dir});
        ASSERT_EQ(collect.status, 0) << collect.err;
        EXPECT_NE(collect.out.find("18 of 18 trainings have their row"), std::string::npos) << c.name << collect.out;
        EXPECT_EQ(Records(Text(dir + "/results.csv")).size(), 18u) << c.name;
    }
}

// --collect takes only the directory's own rows: a row of other arguments
// put in place of one of its own, or another training's, is named and left
// out (never ranked); a FIFO is not opened, in rows/ or as the plan.
TEST_F(Sweep, CollectRefusesWhatIsNotItsOwnRowAndOpensOnlyRegularFiles) {
    const std::string other = work / "other";
    ASSERT_EQ(Run(Set(Set(Args("2000", {"--low", "-0.02", "-o", other}), "--size", "7"), "--time", "2")).status, 0);
    const std::string own = "s7-t2-c0.3-k0-p2000.csv";
    struct Case {
        const char* name;
        std::string file;  // the file replaced, under the sweep's directory
        std::string with;  // a copy of this file, or "fifo"
        int status;
        std::string says;  // on standard error, after the file's path
        size_t rows;       // in results.csv afterwards
    } cases[] = {
        {"a row of other arguments", "rows/" + own, other + "/rows/" + own, 0,
         ":4:1: a row of other arguments (low -0.02, not low -0.01): refused, not in results.csv", 7},
        {"another training's row", "rows/" + own, "rows/s8-t3-c0.3-k1-p2000.csv", 0,
         ":8:1: the row of s8-t3-c0.3-k1-p2000, not of s7-t2-c0.3-k0-p2000: refused, not in results.csv", 7},
        {"a FIFO as a row", "rows/" + own, "fifo", 0, ":1:1: not a regular file: refused, not in results.csv", 7},
        {"a FIFO as the plan", "plan.txt", "fifo", 1, ":1:1: cannot be read (not a regular file)", 8},
    };
    for (const Case& c : cases) {
        const std::string dir = work / ("s-" + std::to_string(&c - cases));
        ASSERT_EQ(Run(Args("2000", {"-j", "4", "-o", dir})).status, 0) << c.name;
        const std::string target = dir + "/" + c.file;
        fs::remove(target);
        if (c.with == "fifo") {
            ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        } else {
            fs::copy_file(c.with[0] == '/' ? c.with : dir + "/" + c.with, target);
        }
        ToolProcess p({BOOKTOOL_BIN, "sweep", "--collect", dir}, work.path(), scratch.path());
        bool ended = false;
        const ToolRun r = p.WaitAtMost(60, ended);
        ASSERT_TRUE(ended) << c.name << ": --collect waits";
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(target + c.says), std::string::npos) << c.name << ": " << r.err;
        const std::string results = Text(dir + "/results.csv");
        EXPECT_EQ(Records(results).size(), c.rows) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(results.find("training,7,2,0.3,0,2000,"), std::string::npos) << c.name << ": " << results;
            EXPECT_NE(r.out.find("7 of 8 trainings have their row"), std::string::npos) << c.name << r.out;
            EXPECT_EQ(r.out.find("maps/s7-t2-c0.3-k0-p2000.map"), std::string::npos) << c.name << ": ranked";
        }
    }
}

// The command --collect prints to train the best further works from
// wherever the user stands, whatever path --collect was given.
TEST_F(Sweep, CollectPrintsACommandThatWorksFromAnywhere) {
    ASSERT_EQ(Run(Args("2000", {"-j", "4", "-o", work / "s"})).status, 0);
    const ToolRun c = Booktool({"sweep", "--collect", "s"});  // relative to work
    ASSERT_EQ(c.status, 0) << c.err;
    const size_t at = c.out.find("  mkdir -p ");
    ASSERT_NE(at, std::string::npos) << c.out;
    std::string line = c.out.substr(at, c.out.find('\n', at) - at);
    const size_t teacher = line.rfind(" && ");
    ASSERT_EQ(line.substr(teacher + 4), std::string(TEACHER_BIN)) << line;
    line.erase(teacher);
    const ToolRun run = RunTool({"/bin/sh", "-c", line}, scratch.path(), scratch.path());  // from elsewhere
    EXPECT_EQ(run.status, 0) << line << "\n" << run.err;
    const std::string further = line.substr(11, line.find(' ', 11) - 11);
    EXPECT_EQ(further[0], '/') << line;
    EXPECT_EQ(e2e::Names(further).size(), 3u) << "the map, the task and the book: " << line;
}

// The sweeps the README's tables show: the chosen configuration's
// training on the whole book, run again as a job, gives the row committed.
TEST_F(Sweep, TheExamplesChoicesAreTrainedAgainAsCommitted) {
    for (const std::string name : {"breast-cancer", "iris"}) {
        const std::string dir = Examples + "/" + name;
        const std::string results = Text(dir + "/sweep-results.csv");
        EXPECT_EQ(Lines(results)[0], Header) << name;
        const std::vector<Record> rows = Records(results);
        const auto best = std::find_if(rows.begin(), rows.end(), [](const Record& r) { return r.at("row") == "best"; });
        ASSERT_NE(best, rows.end()) << name;
        Record whole = *best;
        whole["row"] = "training";
        const auto trained = std::find_if(rows.begin(), rows.end(), [&](const Record& r) {
            return r.at("row") == "training" && r.at("fold").empty() && NameOf(r) == NameOf(whole);
        });
        ASSERT_NE(trained, rows.end()) << name;
        const std::string out = work / name;
        const ToolRun r = Booktool({"sweep-job",
                                    dir + "/" + name + ".ptn",
                                    dir + "/" + name + ".pbl",
                                    "--test",
                                    dir + "/test/" + name + ".pbl",
                                    "--size",
                                    whole["size"],
                                    "--time",
                                    whole["time"],
                                    "--characteristic",
                                    whole["characteristic"],
                                    "--low",
                                    "-0.01",
                                    "--high",
                                    "0.01",
                                    "--start",
                                    whole["start"],
                                    "--polls",
                                    whole["polls"],
                                    "--folds",
                                    "5",
                                    "--seed",
                                    "1",
                                    "--fold",
                                    "0",
                                    "-o",
                                    out});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string again = Lines(Text(out + "/rows/" + NameOf(whole) + ".csv")).back();
        std::string committed;
        for (const std::string& l : Lines(results))
            if (l.rfind("training," + whole["size"] + "," + whole["time"] + "," + whole["characteristic"] + "," +
                            whole["start"] + "," + whole["polls"] + ",,",
                        0) == 0)
                committed = l;
        EXPECT_EQ(again, committed) << name;
    }
}

}  // namespace
