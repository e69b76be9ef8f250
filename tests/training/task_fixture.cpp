/*
 * Builds a small complete training problem on disk and in memory, takes it down again, and reads
 * results back from the saved map, the book and the recorded screens. The order of setting up
 * matters: the program path and font come before the screen units, and the pattern before the
 * book, which is read with the pattern's entry size. The readers of the saved map decode it by
 * fixed offsets that fit a net of 5 neurons.
 */
#include "tests/training/task_fixture.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "book/vesk.h"
#include "dialogs/dledit.h"
#include "net/net.h"
#include "net/real6.h"
#include "pc/heap.h"
#include "pc/program.h"
#include "problem/ptn.h"
#include "screen/tograph.h"

namespace trainingtest {

const char* const TaskPtn =
    "Red\n"
    "Blue\n"
    "\n"
    "*a 2 hole-able\n"
    "c 1 constant\n";

// A page opens with its numbers of Red and Blue examples; each example has the pattern's 3
// entries, then R for Red or L for Blue, and a blank line parts the pages.
const char* const TaskBook =
    "5 2\n"
    "0.1 0.2 1\nR\n"
    "0.3 0.4 1\nL\n"
    "0.5 0.6 1\nR\n"
    "0.7 0.8 1\nR\n"
    "0.9 1.0 1\nL\n"
    "1.1 1.2 1\nR\n"
    "1.3 1.4 1\nR\n"
    "\n"
    "1 1\n"
    "2.1 2.2 1\nL\n"
    "2.3 2.4 1\nR\n";

namespace {
void WriteText(const std::string& path, const char* text) { WriteBytes(path, Bytes(text, text + std::strlen(text))); }
}  // namespace

void TaskTest::SetUp() {
    // A font of 14 lines; its glyphs do not matter here.
    Bytes font = {14, 0};
    for (int i = 0; i < 256 * 14; ++i) font.push_back(uint8_t(i * 7));
    WriteBytes(dir_ / "ega.fnt", font);
    pc::SetProgramPath(dir_ / "teacher");
    pc::heap::SetBudget(pc::heap::Unlimited);
    feeder_ = std::make_unique<testsupport::KeyFeeder>();

    tograph::Init();
    tograph::TDoneFont();
    dledit::Init();
    vesk::Init(book);
    tograph::TSetGraphMode(tograph::GraphMode);

    mapPath_ = dir_ / "net.map";
    ptnPath_ = dir_ / "task.ptn";
    pblPath_ = dir_ / "task.pbl";
    std::vector<double> w;
    // Values run from -0.3 to 0.3 in a cycle of 7, so that neighbours differ and a weight saved in
    // the wrong place shows.
    for (int k = 0; k < 25; ++k) w.push_back((k % 7) * 0.1 - 0.3);
    WriteBytes(mapPath_, Map6(5, 2, 1.0, 0.125, w, 0));
    WriteText(ptnPath_, TaskPtn);
    WriteText(pblPath_, TaskBook);
    net::BUILDNET(net, mapPath_);
    ASSERT_NE(net.X, nullptr);
    net::Error err;
    ptn = probl::TPtn::Load(ptnPath_, err);
    ASSERT_NE(ptn, nullptr) << err.Text();
    desk.ptn = ptn;
    ASSERT_TRUE(vesk::GetProblBook(book, pblPath_, ptn->EntrySize).empty());
    ASSERT_NE(book.CurrPage, nullptr);
    vesk::VeskInit(book);
    char cwd[4096];
    startDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
}

void TaskTest::TearDown() {
    if (chdir(startDir_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << startDir_;
    // The units back at their state at program start.
    log.Close();
    vesk::Done(book);
    // SetUp may have stopped at an assertion before the pattern was loaded.
    if (ptn) ptn->Done();
    ptn = nullptr;
    net::Done(net);
    tograph::TSetCRTMode(tograph::CrtMode);
    tograph::TDoneFont();
    feeder_.reset();
    EXPECT_EQ(pc::heap::Mismatches(), 0u) << "blocks freed with a wrong size";
}

std::vector<double> TaskTest::Weights() const {
    std::vector<double> w;
    for (int k = 0; k < net.Size * net.Size; ++k) w.push_back(net.X[k].value());
    return w;
}

std::vector<double> TaskTest::SavedWeights() const {
    Bytes b = ReadBytes(mapPath_);
    std::vector<double> w;
    // Weight k takes the 6 bytes from 24 + 6 * k; a shorter file yields fewer weights and is not
    // read past its end.
    for (size_t k = 0; k < 25 && 24 + 6 * (k + 1) <= b.size(); ++k)
        w.push_back(real6::FromBytes(&b[24 + 6 * k]).value());
    return w;
}

int32_t TaskTest::SavedCount() const {
    Bytes b = ReadBytes(mapPath_);
    if (b.size() < 24 + 150 + 4) return -1;
    uint32_t c = 0;
    // Lowest byte first: E1 10 00 00 gives 4321.
    for (int i = 0; i < 4; ++i) c |= uint32_t(b[24 + 150 + size_t(i)]) << (8 * i);
    return int32_t(c);
}

std::string TaskTest::WeightDigits() const {
    std::string s;
    for (const vesk::TExample* e = book.FirstPage ? book.FirstPage->FirstEx : nullptr; e; e = e->Next)
        s.push_back(e->Weight);
    return s;
}

std::vector<std::string> TaskTest::Messages() const {
    std::vector<std::string> out;
    for (const auto& screen : feeder_->screens) {
        if (screen.size() < 10) continue;
        // A message box's text stands on row 9 between two frame edges
        // (code page 866 character B3).
        const std::string& row = screen[9];
        size_t l = row.find('\xB3'), r = row.rfind('\xB3');
        // Drops the frame and one column inside it at both ends: with l = 10 and r = 20, columns
        // 12 to 18 remain.
        if (l != std::string::npos && r > l + 2) out.push_back(row.substr(l + 2, r - l - 3));
    }
    return out;
}

}  // namespace trainingtest
