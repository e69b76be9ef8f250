// The starts of mkmap: start 0 is the map Mapsmith writes for the same
// answers, its generator from seed 0; start k takes its weights from the
// same generator after k fills of the largest map (4096 draws each), so
// that no two starts of one net share a draw.
#pragma once
#include <cstdint>
#include <string>

#include "generator/creation.h"

namespace mkmap {

// Moves the network core's generator on by k fills of a map of MaxSize
// neurons. False when memory is short (shown, Locked set).
bool SkipStarts(uint32_t k);

// Makes the map at path with start k, as Mapsmith creates and checks it:
// written by SAVENET, read back by BUILDNET. False with the reason in err
// (nothing is left at path then).
bool MakeMap(const mapsmith::NetParams& P, uint32_t k, const std::string& path, std::string& err);

}  // namespace mkmap
