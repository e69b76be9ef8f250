// libFuzzer target: any bytes as a map file. The reader must refuse or load
// without a fault, leave a consistent state, and a loaded map must save and
// load again to the same weights.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "net/net_private.h"
#include "pc/heap.h"
#include "screen/tograph.h"
#include "tests/support/key_feeder.h"

namespace {

std::string Dir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/fuzz_map.XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

void Free() {
    using namespace net;
    if (X) {
        for (int t = 1; t <= Time; ++t) DisposeSV(Al[t]);
        for (SignalVector v : {ErrVector, Example, SV, WorkSV}) DisposeSV(v);
        DisposeMap(X);
    }
    for (auto& a : Al) a = nullptr;
    X = nullptr;
    ErrVector = Example = SV = WorkSV = nullptr;
    Locked = false;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tograph::Init();
        return true;
    }();
    (void)ready;
    testsupport::KeyFeeder keys;
    for (int i = 0; i < 4; ++i) keys.Key(testsupport::keys::Enter);

    const std::string path = Dir() + "/in.map";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    net::BUILDNET(path);
    Check((net::X == nullptr) == net::Locked);
    Check(keys.screens.size() == (net::Locked ? 1u : 0u));
    if (net::X) {
        Check(net::Size >= 2 && net::Size <= net::MaxSize && net::Time >= 1 && net::Time <= net::MaxTime);
        Check(net::SynapsCount == net::Size * net::Size);
        Check(net::MapTag == 0 || net::MapTag == 129);
        Check(pc::heap::Blocks() == size_t(net::Time) + 5);
        // Save and load again: the same weights, the same count.
        std::vector<net::RealType> w(net::X, net::X + net::SynapsCount);
        int32_t count = net::Count;
        net::SAVENET(net::fNet);
        Check(keys.screens.empty());
        Free();
        net::BUILDNET(path);
        Check(net::X != nullptr && net::Count == count);
        for (int k = 0; k < net::SynapsCount; ++k) Check(net::X[k] == w[size_t(k)]);
    }
    Free();
    Check(pc::heap::Blocks() == 0);
    return 0;
}
