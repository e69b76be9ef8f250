#include "tests/net/net_fixture.h"

#include <stdlib.h>

#include <cstring>

#include <filesystem>
#include <fstream>

#include "net/real6.h"
#include "pc/heap.h"
#include "screen/tograph.h"

namespace nettest {

MapBytes& MapBytes::Single(float f) {
    uint8_t p[4];
    std::memcpy(p, &f, 4);
    for (uint8_t x : p) b.push_back(x);
    return *this;
}

MapBytes& MapBytes::Six(double v) {
    uint8_t r[6];
    real6::ToBytes(real6::Real(v), r);
    for (uint8_t x : r) b.push_back(x);
    return *this;
}

MapBytes& MapBytes::Raw(std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
    return *this;
}

MapBytes& MapBytes::Raw(const Bytes& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
}

MapBytes& MapBytes::Long(int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
    return *this;
}

MapBytes SingleHeader(float size, float time, float c, float step) {
    MapBytes m;
    m.Single(size).Single(time).Single(c).Single(step);
    return m;
}

MapBytes SixHeader(double size, double time, double c, double step) {
    MapBytes m;
    m.Six(size).Six(time).Six(c).Six(step);
    return m;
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
    char tmpl[] = "/tmp/nettest.XXXXXX";
    path_ = mkdtemp(tmpl);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ResetNet() {
    using namespace net;
    if (X) {
        for (int t = 1; t <= Time; ++t) DisposeSV(Al[t]);
        DisposeSV(ErrVector);
        DisposeSV(Example);
        DisposeSV(SV);
        DisposeSV(WorkSV);
        DisposeMap(X);
    }
    for (auto& a : Al) a = nullptr;
    X = G = nullptr;
    ErrVector = Example = SV = WorkSV = nullptr;
    Locked = false;
    NetName.clear();
    Count = 0;
    Size = Time = 0;
    Step = Characteristic = RealType(0);
    fNet = NetSaveFile{};
    RandSeed = 0;
    Prefix = MapPrefix{};
    HeaderSize = RealSize = SynapsCount = 0;
    pc::heap::SetBudget(pc::heap::Unlimited);
}

void NetTest::SetUp() {
    static bool screenReady = false;
    if (!screenReady) {
        tograph::Init();
        screenReady = true;
    }
    ResetNet();
    FreshKeys();
    mismatches_ = pc::heap::Mismatches();
}

void NetTest::FreshKeys() {
    feeder_.reset();  // before the new one installs itself
    feeder_ = std::make_unique<testsupport::KeyFeeder>();
    for (int i = 0; i < 16; ++i) feeder_->Key(testsupport::keys::Enter);
}

void NetTest::TearDown() {
    ResetNet();
    feeder_.reset();
    EXPECT_EQ(pc::heap::Blocks(), 0u) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), mismatches_) << "blocks freed with a wrong size";
}

std::vector<std::string> NetTest::Messages() const {
    std::vector<std::string> out;
    for (const auto& screen : feeder_->screens) {
        // The box's message row is row 9; the text lies between the frame's
        // edges (code page 866 character B3).
        const std::string& row = screen.at(9);
        size_t l = row.find('\xB3'), r = row.rfind('\xB3');
        out.push_back(l != std::string::npos && r > l + 1 ? row.substr(l + 2, r - l - 3) : row);
    }
    return out;
}

}  // namespace nettest
