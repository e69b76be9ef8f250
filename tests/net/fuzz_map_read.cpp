// libFuzzer target: any bytes as a map file, read by Teacher's net and by
// Mapsmith's. Each reader must refuse with the message the programs show or
// load without a fault, leave a consistent net and draw nothing; a loaded
// map must save and load again to the same weights.
#include <cstring>
#include <string>
#include <vector>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/support/key_feeder.h"
#include "tests/support/screen_watch.h"

using fuzzsupport::Check;

namespace {

// The same weight: equal 6-byte reals, the same bits of a single (a NaN
// read from a single map stays the NaN it was).
bool Same(real6::Real a, real6::Real b) { return a == b; }
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class R>
void ReadSaveRead(const std::string& path) {
    std::vector<R> w;
    int32_t count = 0;
    {
        net::Net<R> net;
        const net::Error e = net::BUILDNET(net, path);
        Check((net.X == nullptr) == net.Locked);
        // A net that was not locked refuses only with a message to show.
        Check(bool(e) == net.Locked);
        Check(e.Path == path);
        if (e) Check((e.Message == " Incorrect map. " || e.Message == "   Out of memory!   ") && !e.What.empty());
        if (!net.X) return;
        Check(net.Size >= 2 && net.Size <= net::MaxSize);
        Check(net.Time >= 1 && net.Time <= net::MaxTime);
        Check(net.SynapsCount == net.Size * net.Size);
        Check(net.Prefix.MapTag == 0 || net.Prefix.MapTag == 129);
        Check(pc::heap::Blocks() == size_t(net.Time) + 5);
        w.assign(net.X, net.X + net.SynapsCount);
        count = net.Count;
        Check(!net::SAVENET(net, net.fNet));
    }
    Check(pc::heap::Blocks() == 0);
    // Loaded again by a new net: the same weights, the same count.
    net::Net<R> again;
    Check(!net::BUILDNET(again, path) && again.X != nullptr && again.Count == count);
    Check(size_t(again.SynapsCount) == w.size());
    for (int k = 0; k < again.SynapsCount; ++k) Check(Same(again.X[k], w[size_t(k)]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::KeyFeeder keys;  // none: a read would end the run
    const testsupport::ScreenWatch screen;
    // Each net reads the input as it came: a save may rewrite its file.
    const std::string six = fuzzsupport::WriteFile("teacher.map", data, size),
                      single = fuzzsupport::WriteFile("mapsmith.map", data, size);
    ReadSaveRead<net::RealType>(six);
    ReadSaveRead<net::Single>(single);
    Check(pc::heap::Blocks() == 0);
    Check(screen.Drawn().empty() && keys.tests == 0 && keys.screens.empty());
    return 0;
}
