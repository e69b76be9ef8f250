// The inputs of one whole-program fuzz run of Teacher: a map, a pattern
// file and a problem book drawn from seed files and mutated together, and
// the key script that drives the run. Everything follows from a random
// generator seeded per run, so a run is made again from its seed.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace teacherfuzz {

using Bytes = std::vector<uint8_t>;
using Random = std::mt19937_64;

// The seed files, by kind.
struct Pools {
    std::vector<Bytes> maps, ptns, pbls;
};

struct Inputs {
    Bytes map, ptn, pbl;
    std::string keys;  // the key script
    long heap = 0;     // --heap, 0 for none
};

// A random number below n (n > 0).
inline uint64_t Below(Random& r, uint64_t n) { return r() % n; }

// A map mutated: bytes flipped or set, cut, lengthened, a header value
// replaced, or a single map turned into the 6-byte encoding.
void MutateMap(Random& r, Bytes& map);
// A text file mutated: numbers replaced by edge values, lines dropped,
// doubled, swapped or taken from another file of the pool, bytes changed,
// inserted or cut. At most MaxText bytes.
constexpr size_t MaxText = 16384;
void MutateText(Random& r, Bytes& text, const std::vector<Bytes>& pool);

// The inputs of one run: each file drawn from its pool (the first of a pool
// more often, so that the three fit and training is reached), at least one
// of them mutated, a key script and now and then a heap budget.
Inputs Draw(Random& r, const Pools& pools);

}  // namespace teacherfuzz
