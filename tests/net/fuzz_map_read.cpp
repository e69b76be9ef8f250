// libFuzzer target: any bytes as a map file. The reader must refuse or load
// without a fault, leave a consistent state, and a loaded map must save and
// load again to the same weights.
#include <string>

#include "net/net.h"
#include "pc/heap.h"
#include "screen/tograph.h"
#include "tests/fuzz/fuzz_keys.h"
#include "tests/support/key_feeder.h"

using fuzzsupport::Check;

namespace {

void Free() {
    using namespace net;
    State& s = state;
    if (s.X) {
        for (int t = 1; t <= s.Time; ++t) DisposeSV(s.Al[t]);
        for (SignalVector v : {s.ErrVector, s.Example, s.SV, s.WorkSV}) DisposeSV(v);
        DisposeMap(s.X);
    }
    for (auto& a : s.Al) a = nullptr;
    s.X = nullptr;
    s.ErrVector = s.Example = s.SV = s.WorkSV = nullptr;
    s.Locked = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        tograph::Init();
        return true;
    }();
    (void)ready;
    testsupport::KeyFeeder keys;
    for (int i = 0; i < 4; ++i) keys.Key(pc::keys::Enter);

    const std::string path = fuzzsupport::WriteFile("in.map", data, size);

    net::BUILDNET(path);
    Check((net::state.X == nullptr) == net::state.Locked);
    Check(keys.screens.size() == (net::state.Locked ? 1u : 0u));
    if (net::state.X) {
        Check(net::state.Size >= 2 && net::state.Size <= net::MaxSize);
        Check(net::state.Time >= 1 && net::state.Time <= net::MaxTime);
        Check(net::state.SynapsCount == net::state.Size * net::state.Size);
        Check(net::state.Prefix.MapTag == 0 || net::state.Prefix.MapTag == 129);
        Check(pc::heap::Blocks() == size_t(net::state.Time) + 5);
        // Save and load again: the same weights, the same count.
        std::vector<net::RealType> w(net::state.X, net::state.X + net::state.SynapsCount);
        int32_t count = net::state.Count;
        net::SAVENET(net::state.fNet);
        Check(keys.screens.empty());
        Free();
        net::BUILDNET(path);
        Check(net::state.X != nullptr && net::state.Count == count);
        for (int k = 0; k < net::state.SynapsCount; ++k) Check(net::state.X[k] == w[size_t(k)]);
    }
    Free();
    Check(pc::heap::Blocks() == 0);
    return 0;
}
