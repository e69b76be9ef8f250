// The creation of a new map: the network core's state kept and put back
// around it, the random weights, the writing, and the check of the file
// read back.
#pragma once
#include <cstdint>
#include <string>

#include "net/net.h"

namespace mapsmith {

// The parameters of a new network as the dialog accepted them.
struct NetParams {
    int16_t Size = 64;      // neurons, 2..MaxSize
    int16_t Time = 10;      // response time, 1..MaxTime
    float Char = 0.1f;      // neuron characteristic, > 0
    float Low = -0.01f;     // lower bound of the initial weights
    float High = 0.01f;     // upper bound of the initial weights
};

// The Step of every new map (the training's first step length).
constexpr float NewMapStep = 0.0001f;

// What the creation changes in the core: the header state (MapTag, the
// second word, MapHeader), the header's sizes, the synapse map and Count.
struct SavedCoreState {
    net::MapPrefix Prefix;
    int16_t HeaderSize = 0;
    int16_t RealSize = 0;
    net::SynapsMap X = nullptr;
    int32_t Count = 0;
};
SavedCoreState KeepCoreState();
// Puts the state back: X, the header and its sizes; when X is a loaded
// network, DecodeHeader again so that Size, Time, Characteristic and Step
// describe it; then Count.
void PutBackCoreState(const SavedCoreState& S);

// A fingerprint of the weights of the current map and of Count, to tell the
// map read back from the one that was written.
uint64_t MapFingerprint(net::SynapsMap M);

// Creates the map at net::state.fNet: header, weights uniform in [Low, High),
// Count 0, written by SAVENET; the core's state is put back afterwards.
// True when the map was written. When memory is short, shows the messages,
// clears Locked and returns false; a failed save has shown its own message
// and returns false too. Written: the fingerprint of the map handed to
// SAVENET.
bool CreateMap(const NetParams& P, const std::string& Shown, uint64_t& Written);

// Reads the map at MapPath back with BUILDNET and checks that it is the one
// written: true when it is. A refused map has been shown by the reader; a
// different one (the old file kept by a failed save) is shown as an
// incorrect map. The network read back is released again.
bool ReadBack(const std::string& MapPath, const NetParams& P, uint64_t Written);

}  // namespace mapsmith
