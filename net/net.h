// Unit Net: the network core. One fully connected recurrent network of Size
// neurons (a net::Net value, owned by its caller), the map file it is read
// from and written to, the algebra on synapse maps and (Teacher's net only)
// the forward and backward passes.
//
// The core is generic over its real: Net6 is Teacher's net of 6-byte reals,
// Net4 Mapsmith's net of singles; a program may hold both. Failures come
// back as net::Error values (the message the programs show, and what
// failed); nothing here draws.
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
// asks for n * RealTraits<R>::Bytes (6 in Teacher, 4 in Mapsmith); the
// block itself is n * sizeof(R) bytes and is freed with that same size.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "net/error.h"
#include "net/real_type.h"

namespace net {

constexpr int MaxSize = 64;
constexpr int MaxTime = 10;

// Teacher's vectors and maps (of RealType, the 6-byte real).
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

// One network, with the unit's values at program start. Only the core
// allocates and frees its blocks (X, the signal vectors); a training's maps
// (G and its companions) are the training's, allocated with NewMap and
// freed with DisposeMap. The blocks are given back when the net goes.
template <class R>
struct Net {
    using RealType = R;
    using SignalVector = R*;
    using SynapsMap = R*;

    Net() = default;
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;
    ~Net();

    bool Locked = false;                // a map was refused or memory ran short
    std::string NetName;                // path of the loaded map, at most 72 characters
    SynapsMap X = nullptr;              // the weights; nullptr while no network is loaded
    int32_t Count = 0;                  // operation counter, stored in the map file
    int16_t Size = 0;                   // neurons, 2..MaxSize
    int16_t Time = 0;                   // states of a pass, 1..MaxTime
    R Step = 0;                         // step length of the training
    R Characteristic = 0;               // c of the response y = s / (|s| + c)
    NetSaveFile fNet;                   // the map file
    SignalVector Al[MaxTime + 1] = {};  // Al[1..Time]: states of the last pass
    SignalVector ErrVector = nullptr;   // error signal at the outputs
    SignalVector Example = nullptr;     // input presented to the network
    SignalVector SV = nullptr;          // pass output / backward work vector
    uint32_t RandSeed = 0;              // the random generator; never seeded

    // The core's own: the map file's form and sizes and the scratch of the
    // backward pass. Only the core, and the generator's additions to it
    // (the header of a new map, the map kept and put back around its
    // creation), change them.
    MapPrefix Prefix;
    int16_t HeaderSize = 0;         // header bytes in the file: 16 or 24
    int16_t RealSize = 0;           // bytes of a stored real: 4 or 6
    int16_t SynapsCount = 0;        // Size * Size
    SignalVector WorkSV = nullptr;  // scratch of the backward pass
    // The path of the loaded map when its file is longer than the map it
    // describes (bytes after the count, or a header of a smaller map); empty
    // otherwise. The first SAVENET to that path keeps the old file whole as
    // NAME~ before it replaces it.
    std::string LongMapFile;
};

using Net6 = Net<RealType>;  // Teacher's
using Net4 = Net<Single>;    // Mapsmith's

// Adds n operations to Count, which stops at the largest 32-bit count
// instead of turning negative.
template <class R>
inline void AddCount(Net<R>& net, uint32_t n) {
    const int64_t c = int64_t(net.Count) + int64_t(n);
    net.Count = c > INT32_MAX ? INT32_MAX : int32_t(c);
}

// --- map file and blocks ----------------------------------------------------
// Reads the map at path into net. Afterwards X is non-null exactly when the
// network was built; a failure sets Locked and comes back (while Locked,
// nothing is read and the error has no message).
template <class R>
Error BUILDNET(Net<R>& net, const std::string& path);
// Writes the loaded network to f's path in the encoding it was read in: a
// new file beside it replaces the old one only once everything is written.
// A failure leaves the old file as it was and comes back.
template <class R>
Error SAVENET(Net<R>& net, const NetSaveFile& f);
// M := a new block of SynapsCount values (contents undefined), or nullptr
// when Locked (no message) or out of memory (then Locked is set).
template <class R>
Error NewMap(Net<R>& net, R*& M);
// V := a new block of Size values, the same way.
template <class R>
Error NewSV(Net<R>& net, R*& V);
// Free a block with the current sizes; nullptr is skipped. The pointer is
// left as it is.
template <class R>
void DisposeMap(const Net<R>& net, std::type_identity_t<R>* M);
template <class R>
void DisposeSV(const Net<R>& net, std::type_identity_t<R>* V);
// Turns MapHeader into Size, Time, Characteristic, Step and SynapsCount and
// checks them; a refusal sets Locked and comes back.
template <class R>
Error DecodeHeader(Net<R>& net);
// Frees the loaded network's vectors (Al[1..Time], ErrVector, Example, SV,
// WorkSV) and X with the sizes in force and sets them to nullptr; nullptr
// pointers are skipped.
template <class R>
void FreeNetwork(Net<R>& net);
// The unit's end: frees the loaded network and puts the net back to its
// values at program start.
template <class R>
void Done(Net<R>& net);

// --- synapse-map operations (each adds 1 to Count) --------------------------
// The real of the net decides: plain numbers and null pointers may be given.
template <class R>
void RNDM(Net<R>& net, std::type_identity_t<R>* M);  // M[k] := draw - 0.5
template <class R>
void LCM(Net<R>& net, std::type_identity_t<R>* Res, std::type_identity_t<R> a, const std::type_identity_t<R>* A,
         std::type_identity_t<R> b, const std::type_identity_t<R>* B);  // Res := A*a + B*b

// Teacher's only.
void CLRM(Net6& net, SynapsMap M);                                        // M[k] := 0
void TRNCM(Net6& net, SynapsMap M);                                       // clip to [-1, 1]
void ADDM(Net6& net, SynapsMap R, const RealType* A, const RealType* B);  // R := A + B
void SUBM(Net6& net, SynapsMap R, const RealType* A, const RealType* B);  // R := A - B
RealType SCPM(Net6& net, const RealType* A, const RealType* B);           // sum of A[k]*B[k]

// --- forward and backward passes (see net/passes.h for the kernels) ---------
void Forw(Net6& net, SignalVector Out, const RealType* In);  // adds Time to Count
void FW(Net6& net, SignalVector Out, const RealType* In);    // adds 1
// The backward pass from E into the gradient map Grad; adds 2*Time-3 (0
// for Time 1).
void Back(Net6& net, SignalVector D, const RealType* E, SynapsMap Grad);
void BK(Net6& net, SignalVector D, const RealType* E, const RealType* Y);  // adds 1

extern template struct Net<RealType>;
extern template struct Net<Single>;

}  // namespace net
