/*
 * Makes one map file per call: the generator restarts from seed 0, is moved on by k fills, and
 * then supplies CreateMap's weights. A file that fails the read-back is removed.
 */
#include "tools/mkmap/starts.h"

#include <cstdio>

#include "net/net.h"
#include "tools/answered_pc/answered_pc.h"

namespace mkmap {

bool SkipStarts(uint32_t k) {
    if (k == 0) return true;
    // The fill length follows SynapsCount, so it is raised to the largest map and restored
    // afterwards; k = 2 thus takes 8192 draws whatever the net's size.
    const int16_t keep = net::state.SynapsCount;
    net::state.SynapsCount = net::MaxSize * net::MaxSize;
    net::SynapsMap scratch = nullptr;
    net::NewMap(scratch);
    if (scratch) {
        for (uint32_t i = 0; i < k; ++i) net::RNDM(scratch);
        net::DisposeMap(scratch);
    }
    net::state.SynapsCount = keep;
    net::state.Count = 0;
    return scratch != nullptr;
}

bool MakeMap(const mapsmith::NetParams& P, uint32_t k, const std::string& path, std::string& err) {
    answeredpc::StartMachine();
    // Only a message added after this count is reported in err; otherwise the fixed text is used.
    const size_t before = answeredpc::Messages().size();
    net::state.RandSeed = 0;
    uint64_t written = 0;
    bool ok = SkipStarts(k);
    if (ok) {
        net::Assign(net::state.fNet, path);
        ok = mapsmith::CreateMap(P, path, written);
        if (ok && !mapsmith::ReadBack(path, P, written)) {
            std::remove(path.c_str());
            ok = false;
        }
    }
    if (!ok) {
        const auto& shown = answeredpc::Messages();
        err = shown.size() > before ? shown.back() : "the map was not made";
        net::state.Locked = false;
    }
    return ok;
}

}  // namespace mkmap
