// CORE-PRIVATE STATE of unit Net. Only the network core and the generator's
// additions to it (the header of a new map, the constant shift, the restore
// of a saved header) use these; every other unit keeps to net/net.h.
#pragma once
#include <cstdint>
#include <string>

#include "net/net.h"

namespace net {

// The first 28 bytes of the core's header state, kept and put back as one:
// the first word of the map file, its second word and the header as read.
struct MapPrefix {
    uint16_t Tag = 0;        // MapTag: 0 = single encoding, 129 = 6-byte
    uint16_t Word2 = 0;      // bytes 2-3 of the file
    uint8_t Header[24] = {};  // MapHeader: 16 (single) or 24 (6-byte) bytes used
};
static_assert(sizeof(MapPrefix) == 28);

inline MapPrefix Prefix;
inline uint16_t& MapTag = Prefix.Tag;
inline uint16_t& SecondWord = Prefix.Word2;
inline uint8_t (&MapHeader)[24] = Prefix.Header;

inline int16_t HeaderSize = 0;   // header bytes in the file: 16 or 24
inline int16_t RealSize = 0;     // bytes of a stored real: 4 or 6
inline int16_t SynapsCount = 0;  // Size * Size
inline SignalVector WorkSV = nullptr;  // scratch of the backward pass

// The path of the loaded map when its file is longer than the map it
// describes (bytes after the count, or a header of a smaller map); empty
// otherwise. The first SAVENET to that path keeps the old file whole as
// NAME~ before it replaces it.
inline std::string LongMapFile;

// Frees the loaded network's vectors (Al[1..Time], ErrVector, Example, SV,
// WorkSV) and X with the sizes in force and sets them to nullptr; nullptr
// pointers are skipped.
void FreeNetwork();

}  // namespace net
