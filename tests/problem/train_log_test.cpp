// The training log: the row of a walk with the walk's own figures, none for
// a walk broken off, the virtual seconds, a header on a line of its own
// where each run starts appending, a log that cannot be opened or written,
// and a disk whose room ends in the middle of a row.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "book/vesk.h"
#include "net/net.h"
#include "pc/heap.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/numtext.h"
#include "pc/timer.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "tests/problem/probl_fixture.h"
#include "tests/support/key_feeder.h"
#include "tests/support/tmpfs.h"

namespace {

using namespace probltest;
using net::RealType;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
namespace keys = pc::keys;
namespace trainlog = probl::trainlog;

// Splits a row at its commas. getline gives no field after a final comma, so "a,b," would yield
// two; the empty third is added by hand. Rows of walks end that way because their event column is
// empty.
std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> f;
    std::stringstream s(row);
    std::string field;
    while (std::getline(s, field, ',')) f.push_back(field);
    if (!row.empty() && row.back() == ',') f.push_back("");
    return f;
}

std::vector<std::string> Lines(const std::string& path) {
    const testsupport::Bytes b = testsupport::ReadBytes(path);
    std::vector<std::string> lines;
    std::stringstream s(std::string(b.begin(), b.end()));
    std::string line;
    while (std::getline(s, line)) lines.push_back(line);
    return lines;
}

// How many times text stands in s.
size_t Times(const std::string& s, const std::string& text) {
    size_t n = 0;
    // The search goes on one character further, so overlapping finds count: "aa" stands twice in
    // "aaa".
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
}

// Teacher's walk with the log as a second observer, on the machine's
// clock (virtual time).
class TrainLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        u.StartTrainingScreen();
        pc::SetVirtualTime(true);
        u.LoadNet(4, 2, 0.5, {0.3, -0.2, 0.5, 0.1, -0.4, 0.6, 0.2, -0.3, 0.7, 0.1, -0.5, 0.2, -0.1, 0.4, 0.3, -0.6});
        u.SetPtn(dir, "A\nB\n\n* 2 ab\n");
        ASSERT_NE(u.ptn, nullptr);
        u.GetBook(dir.Write("b.pbl", "2 1\n0.5 -0.25\nR\n1 0.75\nL\n-0.5 2\nR\n\n1 1\n0.1 0.2\nR\n0.3 -0.9\nL\n"));
        ASSERT_NE(u.book.CurrPage, nullptr);
        u.walk.observers.push_back(&log);
        path = dir / "log.csv";
    }
    void TearDown() override {
        log.Close();
        pc::SetVirtualTime(false);
    }
    std::vector<std::string> Rows() {
        log.Close();
        return Lines(path);
    }

    TempDir dir;
    TimedKeys k;
    Units u;
    trainlog::Log log{pc::RunSeconds, "probe"};
    std::string path;
};

TEST_F(TrainLogTest, AWalksRowHoldsItsFiguresAsTheTotalsRowShowsThem) {
    log.Start(path);
    const RealType g = u.walk.TotalG(u.G);
    const int32_t gCount = u.net.Count;
    const std::vector<std::string> row23 = {testsupport::ShownText(23, 36, 11), testsupport::ShownText(23, 50, 10),
                                            testsupport::ShownText(23, 63, 10)};
    const int16_t wrong = u.walk.tally.ErrCount;
    // Page mode on page 2, holes: a trial walk.
    u.book.PageOn = true;
    vesk::NextPage(u.book);
    u.book.MaxNumbOfHoles = 1;
    const RealType h = u.walk.TotalH();

    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], trainlog::Header);
    const std::vector<std::string> G = Fields(rows[1]), H = Fields(rows[2]);
    ASSERT_EQ(G.size(), 11u) << rows[1];
    ASSERT_EQ(H.size(), 11u) << rows[2];
    // Virtual seconds: a microsecond for each test of the keyboard, one a
    // presentation: 5 for the whole book, 2 x 3 (no hole, either entry) on
    // page 2.
    EXPECT_EQ(G[0], "0.000005");
    EXPECT_EQ(H[0], "0.000011");
    EXPECT_EQ(G[1], std::to_string(gCount));
    EXPECT_EQ(H[1], std::to_string(u.net.Count));
    EXPECT_EQ(G[2], "G");
    EXPECT_EQ(H[2], "H");
    // 17 significant digits: read back, the walk's own sum.
    EXPECT_EQ(std::strtod(G[3].c_str(), nullptr), g.value()) << G[3];
    EXPECT_EQ(std::strtod(H[3].c_str(), nullptr), h.value()) << H[3];
    EXPECT_EQ(G[4], std::to_string(wrong));
    // The averages of the first walk, with 7 decimals, are its totals row.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pc::StrFixed(std::strtod(G[5 + i].c_str(), nullptr), int(row23[i].size()), 7), row23[i]) << i;
    // Those of the second are its own: 2 examples, each presented 3 times.
    const vesk::Tally& t = u.walk.tally;
    const RealType average = (t.HTotal[0] + t.HTotal[1]) / RealType(2);
    EXPECT_EQ(std::strtod(H[5].c_str(), nullptr), average.value());
    EXPECT_EQ(std::strtod(H[6].c_str(), nullptr), t.HTotal[0].value());
    EXPECT_EQ(std::strtod(H[7].c_str(), nullptr), t.HTotal[1].value());
    EXPECT_EQ(G[8] + G[9], "00") << "the whole book, no holes";
    EXPECT_EQ(H[8] + H[9], "21") << "page 2, one hole";
    EXPECT_EQ(G[10] + H[10], "") << "no event";
}

TEST_F(TrainLogTest, AWalkBrokenOffByAFurtherKeyHasNoRow) {
    log.Start(path);
    // One key: the walk runs to its end and has its row.
    k.Key(keys::F(2), 1);
    u.walk.TotalH();
    ASSERT_EQ(u.interrupt.state(), probl::Interrupt::State::FirstKey);
    // A further one breaks the next walk off.
    k.Key(keys::F(3), 1);
    u.walk.TotalG(u.G);
    ASSERT_EQ(u.interrupt.state(), probl::Interrupt::State::SecondKey);
    u.interrupt.Clear();
    u.walk.TotalG(u.G);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Fields(rows[1]).at(2), "H");
    EXPECT_EQ(Fields(rows[2]).at(2), "G");
}

TEST_F(TrainLogTest, EachRunAppendsItsHeaderRowAndCommandsHaveRowsOfTheirOwn) {
    testsupport::WriteText(path, "kept as it was\n");
    log.Start(path);
    u.net.Count = 1234;
    pc::RunTicks(2);
    log.Event(u.net, "bump " + trainlog::Shortest(RealType(0.3)));
    log.Close();
    log.Start(path);
    log.Event(u.net, "quit");
    const std::vector<std::string> rows = Rows();
    const std::string tick2 = std::to_string(2 * pc::SecondsPerTick);
    EXPECT_EQ(rows, (std::vector<std::string>{"kept as it was", trainlog::Header, tick2 + ",1234,,,,,,,,,bump 0.3",
                                              trainlog::Header, "0.000000,1234,,,,,,,,,quit"}))
        << "seconds from the start of each run; a timer tick is 1/18.2 s";
}

struct LineEndCase {
    const char* name;
    const char* before;  // what the file holds when the run starts
    const char* kept;    // what stands before the run's header row
};

class HeaderRow : public TrainLogTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(HeaderRow, StartsALineOfItsOwn) {
    const LineEndCase& c = GetParam();
    if (*c.before) testsupport::WriteText(path, c.before);
    u.net.Count = 77;
    log.Start(path);
    log.Event(u.net, "quit");
    log.Close();
    const testsupport::Bytes b = testsupport::ReadBytes(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), std::string(c.kept) + trainlog::Header + "\n0.000000,77,,,,,,,,,quit\n");
}

INSTANTIATE_TEST_SUITE_P(Files, HeaderRow,
                         ::testing::Values(LineEndCase{"New", "", ""}, LineEndCase{"WholeRows", "a,b\n", "a,b\n"},
                                           LineEndCase{"ATornRow", "0.5,12,G,96", "0.5,12,G,96\n"},
                                           LineEndCase{"ATornHeader", "seconds,cou", "seconds,cou\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainLogTest, ShortestGivesTheLevelAsTyped) {
    // The text goes through a double and RealType and must come back as typed, without digits from
    // rounding, without ".0" after 1 and without an exponent for 0.0001.
    for (const char* typed : {"0.3", "0.001", "1", "0.25", "0.0001"})
        EXPECT_EQ(trainlog::Shortest(RealType(std::strtod(typed, nullptr))), typed);
}

struct BadLogCase {
    const char* name;
    const char* path;   // relative: in the test's directory
    const char* what;   // the message's verb
    bool fifo = false;  // made a FIFO that no process reads
};

class BadLog : public TrainLogTest, public ::testing::WithParamInterface<BadLogCase> {};

TEST_P(BadLog, IsReportedOnceAndTheWalksGoOn) {
    const BadLogCase& c = GetParam();
    const std::string p = c.path[0] == '/' ? std::string(c.path) : dir / c.path;
    if (c.fifo) {
        ASSERT_EQ(mkfifo(p.c_str(), 0666), 0);
    }
    CaptureStderr();
    log.Start(p);
    const RealType first = u.walk.TotalG(u.G);
    log.Event(u.net, "save");
    const RealType again = u.walk.TotalG(u.G);
    log.Close();
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(Times(err, "\n"), 1u) << err;
    EXPECT_EQ(err.rfind(std::string("probe: cannot ") + c.what + " the training log " + p + ": ", 0), 0u) << err;
    EXPECT_NE(err.find("; the training goes on without it"), std::string::npos) << err;
    EXPECT_EQ(first, again) << "the walks are as without a log";
    EXPECT_FALSE(log.Open());
}

INSTANTIATE_TEST_SUITE_P(Paths, BadLog,
                         ::testing::Values(BadLogCase{"NoSuchDirectory", "gone/log.csv", "open"},
                                           BadLogCase{"ADirectory", ".", "open"},
                                           BadLogCase{"AFullDisk", "/dev/full", "write"},
                                           BadLogCase{"AFifoWithoutAReader", "fifo", "open", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file's room ends in the middle of the first walk's row: on a disk
// that is full (a tmpfs; root only) or at the limit of a file's size.
struct RoomCase {
    const char* name;
    bool disk;
};

class RoomEnds : public TrainLogTest, public ::testing::WithParamInterface<RoomCase> {
protected:
    void TearDown() override {
        if (limited) {
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        TrainLogTest::TearDown();
    }
    rlimit limit{};
    bool limited = false;
};

TEST_P(RoomEnds, InTheMiddleOfARowWhichIsCutBack) {
    // Whole rows of the runs before fill the file to a page of the disk
    // less the header row and 40 bytes.
    const size_t room = std::strlen(trainlog::Header) + 1 + 40;
    const std::string before = std::string(4096 - room - 1, 'k') + "\n";
    std::unique_ptr<testsupport::Tmpfs> fs;
    if (GetParam().disk) {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs for a full disk";
        fs = std::make_unique<testsupport::Tmpfs>(dir / "disk", "size=64k");
        if (!fs->Mounted()) GTEST_SKIP() << fs->Why();
        path = dir / "disk/log.csv";
        testsupport::WriteText(path, before);
        ASSERT_TRUE(fs->Fill("filler"));
    } else {
        testsupport::WriteText(path, before);
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit less{before.size() + room, limit.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &less), 0);
        limited = true;
    }
    CaptureStderr();
    log.Start(path);
    const RealType first = u.walk.TotalG(u.G);
    log.Event(u.net, "save");  // written at once, behind the walk's row
    const RealType again = u.walk.TotalG(u.G);
    log.Close();
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(Times(err, "\n"), 1u) << err;
    EXPECT_EQ(err.rfind("probe: cannot write the training log " + path + ": ", 0), 0u) << err;
    EXPECT_EQ(first, again) << "the walks are as without a log";
    const testsupport::Bytes b = testsupport::ReadBytes(path);
    const std::string text(b.begin(), b.end());
    EXPECT_EQ(text.substr(0, before.size()), before);
    EXPECT_EQ(text.substr(std::min(before.size(), text.size())), trainlog::Header + std::string("\n"))
        << "the header row whole, no piece of the walk's row";
}

INSTANTIATE_TEST_SUITE_P(Files, RoomEnds,
                         ::testing::Values(RoomCase{"OnAFullDisk", true}, RoomCase{"AtASizeLimit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
