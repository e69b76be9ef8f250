// Shared set-up of Mapsmith's unit tests: the screen layer and the editor
// started in text mode, a fresh net of singles, a temporary directory, a key
// source whose screens show the message boxes, and no block left on the heap
// at the end.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/net.h"
#include "tests/support/files.h"
#include "tests/support/fresh_net.h"
#include "tests/support/key_feeder.h"

namespace genertest {

using testsupport::Bytes;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Bytes of a single, little-endian.
Bytes SingleBytes(float f);
float SingleAt(const Bytes& b, size_t offset);

class GenerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new key source holding these keys (the records of the old one go).
    testsupport::KeyFeeder& Keys(std::initializer_list<uint16_t> ks);
    // The message row (row 9) of each message box that waited for a key,
    // trimmed of the frame; rows of other screens are returned whole.
    std::vector<std::string> Messages() const;
    int MessagesShown() const { return int(feeder->screens.size()); }
    // Every screen at a key read contains text somewhere.
    bool SomeScreenHas(const std::string& text) const;

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    std::unique_ptr<testsupport::KeyFeeder> feeder;
    testsupport::FreshNet<net::Single> fresh_;
    net::Net4& net = *fresh_;  // Mapsmith's net
    testsupport::TempDir tmp;
    std::string dir = tmp.path();
};

}  // namespace genertest
