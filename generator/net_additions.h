// The generator's additions to the network core (Mapsmith's net, where the
// real is the IEEE single): the header of a new map and the constant shift
// of a synapse map.
#pragma once
#include <cstdint>

#include "net/net.h"

namespace net {

// The single that the header of a new map stores for v: v as a 6-byte real,
// then written back as a single by the bit rule (exponent - 2, fraction
// truncated). Whole numbers up to 64 and normal singles from 2^-126 up to
// below 2^127 come out unchanged.
void HeaderSingle(double v, uint8_t out[4]);

// Prepares the header state for a new map in the single encoding: MapTag
// and the second word 0, MapHeader := Size, Time, Characteristic, Step as
// header singles, HeaderSize 16, RealSize 4. The network's own Size, Time,
// Characteristic and Step are left to DecodeHeader.
void MakeNetPrefix(Net4& net, int16_t Size, int16_t Time, Single Characteristic, Single Step);

// M[k] := M[k] + A for every synapse, each sum rounded once to single; then
// Count := Count + 1.
void SHM(Net4& net, Single* M, Single A);

}  // namespace net
