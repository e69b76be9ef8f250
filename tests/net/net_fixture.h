// Shared by the tests of both builds of the network core: map files made
// byte by byte, a temporary directory, the network state put back to the
// program's start, and the messages the core showed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "net/net.h"
#include "tests/support/files.h"
#include "tests/support/key_feeder.h"
#include "tests/support/net_reset.h"

namespace nettest {

using testsupport::Bytes;
using testsupport::IsLink;
using testsupport::Names;
using testsupport::ReadBytes;
using testsupport::ResetNet;
using testsupport::TempDir;
using testsupport::WriteBytes;

// A map file put together value by value.
struct MapBytes {
    Bytes b;
    MapBytes& Single(float f);          // 4 bytes of an IEEE single
    MapBytes& Six(double v);            // the 6-byte form of v
    MapBytes& Raw(std::initializer_list<uint8_t> bytes);
    MapBytes& Raw(const Bytes& bytes);
    MapBytes& Long(int32_t v);          // 4 bytes little-endian
};
MapBytes SingleHeader(float size, float time, float c, float step);
MapBytes SixHeader(double size, double time, double c, double step);

// The network core's state at the start of each test, message keys ready,
// and no block left or freed wrongly at the end.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // How many message boxes waited for a key, and the text of each (the
    // message row of the box, trimmed of the frame).
    // A new key source with keys for the message boxes (the records of the
    // old one are dropped).
    void FreshKeys();

    int MessagesShown() const { return int(feeder_->screens.size()); }
    std::vector<std::string> Messages() const;

    std::unique_ptr<testsupport::KeyFeeder> feeder_;
    size_t mismatches_ = 0;
    TempDir dir_;
};

}  // namespace nettest
