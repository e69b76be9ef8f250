// Unit Net: the network core. One fully connected recurrent network of Size
// neurons in the unit's state (net::state), the map file it is read from and
// written to, the algebra on synapse maps and (Teacher only) the forward and
// backward passes.
//
// Index convention: the system numbers vector and map entries from 1; here
// entry k lives at [k-1]. So neuron i of a SignalVector V is V[i-1], and the
// synapse from neuron j to neuron i, entry (i-1)*Size + j, is
// M[(i-1)*Size + (j-1)]: row i-1 holds the inputs of neuron i. Al is the
// exception: Al[t] is the state at time step t, t = 1..MaxTime (Al[0] is
// unused).
//
// Blocks: a SignalVector holds Size values, a SynapsMap Size*Size values,
// allocated by NewSV / NewMap from the emulated heap. The free-memory check
// asks for n * RealTypeBytes (6 in Teacher, 4 in Mapsmith); the block itself
// is n * sizeof(RealType) bytes and is freed with that same size.
#pragma once
#include <cstdint>
#include <string>

#include "net/real_type.h"

namespace net {

constexpr int MaxSize = 64;
constexpr int MaxTime = 10;

using SignalArray = RealType[MaxSize];            // one value per neuron
using SynapsArray = RealType[MaxSize * MaxSize];  // one value per synapse
using SignalVector = RealType*;  // Size values, one per neuron
using SynapsMap = RealType*;     // Size*Size values in synapse order

// A map file binding: the path BUILDNET read the map from, which SAVENET
// writes to.
struct NetSaveFile {
    std::string Name;
};
inline void Assign(NetSaveFile& f, const std::string& path) { f.Name = path; }

// How the loaded map is stored: the first word of the map file, its second
// word and the header as read (the first 28 bytes of the core's header
// state), kept and put back as one.
struct MapPrefix {
    uint16_t MapTag = 0;         // 0 = single encoding, 129 = 6-byte
    uint16_t SecondWord = 0;     // bytes 2-3 of the file
    uint8_t MapHeader[24] = {};  // 16 (single) or 24 (6-byte) bytes used
};
static_assert(sizeof(MapPrefix) == 28);

// The state of the unit, with its values at program start. Only the core
// allocates and frees its blocks (X, the signal vectors); G belongs to the
// training, which allocates it with NewMap and frees it with DisposeMap.
struct State {
    bool Locked = false;      // a map was refused or memory ran short
    std::string NetName;      // path of the loaded map, at most 72 characters
    SynapsMap X = nullptr;    // the weights; nullptr while no network is loaded
    int32_t Count = 0;        // operation counter, stored in the map file
    int16_t Size = 0;         // neurons, 2..MaxSize
    int16_t Time = 0;         // states of a pass, 1..MaxTime
    RealType Step = 0;        // step length of the training
    RealType Characteristic = 0;  // c of the response y = s / (|s| + c)
    NetSaveFile fNet;         // the map file
    SignalVector Al[MaxTime + 1] = {};  // Al[1..Time]: states of the last pass
    SignalVector ErrVector = nullptr;   // error signal at the outputs
    SignalVector Example = nullptr;     // input presented to the network
    SignalVector SV = nullptr;          // pass output / backward work vector
    SynapsMap G = nullptr;              // gradient map (owned by the training)
    uint32_t RandSeed = 0;  // the random generator; never seeded

    // The core's own: the map file's form and sizes and the scratch of the
    // backward pass. Only the core, and the generator's additions to it
    // (the header of a new map, the map kept and put back around its
    // creation), change them.
    MapPrefix Prefix;
    int16_t HeaderSize = 0;   // header bytes in the file: 16 or 24
    int16_t RealSize = 0;     // bytes of a stored real: 4 or 6
    int16_t SynapsCount = 0;  // Size * Size
    SignalVector WorkSV = nullptr;  // scratch of the backward pass
    // The path of the loaded map when its file is longer than the map it
    // describes (bytes after the count, or a header of a smaller map); empty
    // otherwise. The first SAVENET to that path keeps the old file whole as
    // NAME~ before it replaces it.
    std::string LongMapFile;
};

// The program's network core.
inline State state;

// Adds n operations to Count, which stops at the largest 32-bit count
// instead of turning negative.
inline void AddCount(uint32_t n) {
    const int64_t c = int64_t(state.Count) + int64_t(n);
    state.Count = c > INT32_MAX ? INT32_MAX : int32_t(c);
}

// --- map file and blocks ----------------------------------------------------
// Reads the map at path into the unit's state. Afterwards X is non-null
// exactly when the network was built; a failure has been shown to the user
// and has set Locked.
void BUILDNET(const std::string& path);
// Writes the loaded network to f's path in the encoding it was read in: a
// new file beside it replaces the old one only once everything is written.
// A failure is shown to the user and leaves the old file as it was. True
// when the map was written.
bool SAVENET(const NetSaveFile& f);
// M := a new block of SynapsCount values (contents undefined), or nullptr
// when Locked or out of memory (then shown, and Locked set).
void NewMap(SynapsMap& M);
// V := a new block of Size values, the same way.
void NewSV(SignalVector& V);
// Free a block with the current sizes; nullptr is skipped. The pointer is
// left as it is.
void DisposeMap(SynapsMap M);
void DisposeSV(SignalVector V);
// Turns MapHeader into Size, Time, Characteristic, Step and SynapsCount and
// checks them; a refusal is shown and sets Locked. True when accepted.
bool DecodeHeader();
// Frees the loaded network's vectors (Al[1..Time], ErrVector, Example, SV,
// WorkSV) and X with the sizes in force and sets them to nullptr; nullptr
// pointers are skipped.
void FreeNetwork();
// The unit's end: frees the loaded network and puts the state back to its
// values at program start (G, the training's, must have been freed).
void Done();

// --- synapse-map operations (each adds 1 to Count) --------------------------
void RNDM(SynapsMap M);  // M[k] := draw - 0.5
void LCM(SynapsMap R, RealType a, SynapsMap A, RealType b, SynapsMap B);  // R := A*a + B*b
#if defined(NET_REAL6)
void CLRM(SynapsMap M);                           // M[k] := 0
void TRNCM(SynapsMap M);                          // clip to [-1, 1]
void ADDM(SynapsMap R, SynapsMap A, SynapsMap B);  // R := A + B
void SUBM(SynapsMap R, SynapsMap A, SynapsMap B);  // R := A - B
RealType SCPM(SynapsMap A, SynapsMap B);          // sum of A[k]*B[k]

// --- forward and backward passes (see net/passes.h for the kernels) ---------
void Forw(SignalVector Out, SignalVector In);      // adds Time to Count
void FW(SignalVector Out, SignalVector In);        // adds 1
void Back(SignalVector D, SignalVector E);         // adds 2*Time-3 (0 for Time 1)
void Back(SignalVector D, SignalVector E, SynapsMap Grad);  // Back adding into Grad instead of G
void BK(SignalVector D, SignalVector E, SignalVector Y);  // adds 1
#endif

}  // namespace net
