#include "tests/training/training_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "net/real6.h"
#include "pc/heap.h"
#include "problem/walk.h"
#include "screen/tograph.h"
#include "tests/training/walk_stub.h"

namespace trainingtest {

namespace {
void Six(Bytes& b, double v) {
    uint8_t r[6];
    real6::ToBytes(real6::Real(v), r);
    b.insert(b.end(), r, r + 6);
}
void Single(Bytes& b, float f) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&f);
    b.insert(b.end(), p, p + 4);
}
void Long(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
}  // namespace

Bytes Map6(int size, int time, double c, double step, const std::vector<double>& w, int32_t count) {
    Bytes b;
    Six(b, size);
    Six(b, time);
    Six(b, c);
    Six(b, step);
    for (double v : w) Six(b, v);
    Long(b, count);
    return b;
}

Bytes MapSingle(int size, int time, float c, float step, const std::vector<float>& w, int32_t count) {
    Bytes b;
    Single(b, float(size));
    Single(b, float(time));
    Single(b, c);
    Single(b, step);
    for (float v : w) Single(b, v);
    Long(b, count);
    return b;
}

void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/trainingtest.XXXXXX";
    path_ = mkdtemp(tmpl);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TrainingTest::SetUp() {
    static bool screenReady = false;
    if (!screenReady) {
        tograph::Init();
        screenReady = true;
    }
    tograph::TClearWindow(0, 0, 25, 80, 7);
    pc::heap::SetBudget(pc::heap::Unlimited);
    net::Locked = false;
    feeder_ = std::make_unique<testsupport::KeyFeeder>();
    walkstub::Reset();
    probl::KeyPressed = probl::ChangeFlag = false;
    probl::LastKey = 0;
    real6::ClearFault();
}

void TrainingTest::LoadNet(int size, double step) {
    const std::string path = dir_ / "net.map";
    WriteFile(path, Map6(size, 2, 1.0, step, std::vector<double>(size_t(size * size), 0.0), 0));
    net::BUILDNET(path);
    ASSERT_NE(net::X, nullptr);
    net::Count = 0;
    blocksAtStart_ = pc::heap::Blocks();
}

void TrainingTest::TearDown() {
    feeder_.reset();
    walkstub::Reset();
    EXPECT_EQ(pc::heap::Blocks(), blocksAtStart_) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), 0u) << "blocks freed with a wrong size";
    pc::heap::SetBudget(pc::heap::Unlimited);
    net::Locked = false;
}

}  // namespace trainingtest
