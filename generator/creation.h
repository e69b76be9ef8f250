// The creation of a new map: the network core's state kept and put back
// around it, the random weights, the writing, and the check of the file
// read back; and a map made in one call, as the tools make theirs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/net.h"

namespace mapsmith {

// The parameters of a new network as the dialog accepted them.
struct NetParams {
    int16_t Size = 64;   // neurons, 2..MaxSize
    int16_t Time = 10;   // response time, 1..MaxTime
    float Char = 0.1f;   // neuron characteristic, > 0
    float Low = -0.01f;  // lower bound of the initial weights
    float High = 0.01f;  // upper bound of the initial weights
};

// The Step of every new map (the training's first step length).
constexpr float NewMapStep = 0.0001f;

// What the creation changes in the core: the header state (MapTag, the
// second word, MapHeader), the header's sizes, the synapse map and Count.
struct SavedCoreState {
    net::MapPrefix Prefix;
    int16_t HeaderSize = 0;
    int16_t RealSize = 0;
    float* X = nullptr;
    int32_t Count = 0;
};
SavedCoreState KeepCoreState(const net::Net4& net);
// Puts the state back: X, the header and its sizes; when X is a loaded
// network, DecodeHeader again so that Size, Time, Characteristic and Step
// describe it; then Count.
void PutBackCoreState(net::Net4& net, const SavedCoreState& S);

// A fingerprint of the weights M of the net's size and of Count, to tell the
// map read back from the one that was written.
uint64_t MapFingerprint(const net::Net4& net, const float* M);

// Creates the map at net.fNet: header, weights uniform in [Low, High),
// Count 0, written by SAVENET; the core's state is put back afterwards.
// True when the map was written. When memory is short, adds the messages
// to `shown` (the core's, then "Not enough memory to create ..."), clears
// Locked and returns false; a failed save adds its own message and returns
// false too. Written: the fingerprint of the map handed to SAVENET.
bool CreateMap(net::Net4& net, const NetParams& P, const std::string& Shown, uint64_t& Written,
               std::vector<net::Error>& shown);

// Reads the map at MapPath back with BUILDNET and checks that it is the one
// written: true when it is. A refused map gives the reader's error; a
// different one (the old file kept by a failed save) an incorrect map. The
// network read back is released again.
bool ReadBack(net::Net4& net, const std::string& MapPath, const NetParams& P, uint64_t Written, net::Error& err);

// Moves the net's generator on by k fills of a map of MaxSize neurons.
// False when memory is short (Locked set).
bool SkipStarts(net::Net4& net, uint32_t k);

// Makes the map at path with start k in a net of its own, as Mapsmith
// creates and checks it: written by SAVENET, read back by BUILDNET. Start
// 0 is the map Mapsmith writes for the same answers (its generator from
// seed 0); start k takes its weights from the same generator after k fills
// of the largest map (4096 draws each), so that no two starts of one net
// share a draw. The failure (the last message Mapsmith would show) comes
// back; nothing is left at path then.
net::Error MakeMap(const NetParams& P, uint32_t k, const std::string& path);

}  // namespace mapsmith
