#include "tests/generator/gener_fixture.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dialogs/dledit.h"
#include "net/net_private.h"
#include "pc/heap.h"
#include "screen/tograph.h"

namespace genertest {

void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

Bytes SingleBytes(float f) {
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

float SingleAt(const Bytes& b, size_t offset) {
    float f = 0;
    if (offset + 4 <= b.size()) std::memcpy(&f, b.data() + offset, 4);
    return f;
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

void GenerTest::SetUp() {
    static bool started = false;
    if (!started) {
        tograph::Init();
        dledit::Init();
        started = true;
    }
    ResetNet();
    char tmpl[] = "/tmp/genertest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    Keys({});
}

void GenerTest::TearDown() {
    ResetNet();
    feeder.reset();
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
    EXPECT_EQ(pc::heap::Blocks(), 0u) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), 0u) << "blocks freed with a wrong size";
}

testsupport::KeyFeeder& GenerTest::Keys(std::initializer_list<uint16_t> ks) {
    feeder.reset();  // before the new one installs itself
    feeder = std::make_unique<testsupport::KeyFeeder>();
    for (uint16_t k : ks) feeder->Key(k);
    return *feeder;
}

std::vector<std::string> GenerTest::Messages() const {
    std::vector<std::string> out;
    for (const auto& screen : feeder->screens) {
        // The box's message row is row 9, between the frame's edges (B3).
        const std::string& row = screen.at(9);
        size_t l = row.find('\xB3'), r = row.rfind('\xB3');
        out.push_back(l != std::string::npos && r > l + 1 ? row.substr(l + 2, r - l - 3) : row);
    }
    return out;
}

bool GenerTest::SomeScreenHas(const std::string& text) const {
    for (const auto& screen : feeder->screens)
        for (const auto& row : screen)
            if (row.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace genertest
