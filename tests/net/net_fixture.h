// Shared by the tests of both reals of the network core: map files made
// byte by byte, a temporary directory, a fresh net for every test, and the
// check that the core drew nothing and asked for no key.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/net.h"
#include "tests/support/files.h"
#include "tests/support/fresh_net.h"
#include "tests/support/key_feeder.h"
#include "tests/support/screen_watch.h"

namespace nettest {

using testsupport::Bytes;
using testsupport::IsLink;
using testsupport::Names;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// A map file put together value by value.
struct MapBytes {
    Bytes b;
    MapBytes& Single(float f);  // 4 bytes of an IEEE single
    MapBytes& Six(double v);    // the 6-byte form of v
    MapBytes& Raw(std::initializer_list<uint8_t> bytes);
    MapBytes& Raw(const Bytes& bytes);
    MapBytes& Long(int32_t v);  // 4 bytes little-endian
};
MapBytes SingleHeader(float size, float time, float c, float step);
MapBytes SixHeader(double size, double time, double c, double step);

// "" when a routine of the core succeeded, else its failure as a tool
// reports it.
inline std::string FailureOf(const net::Error& e) { return e ? e.Text() : std::string(); }

// The check of every test of the core: nothing drawn, no key asked for
// (the key source holds none), no block left on the heap or freed with a
// wrong size.
class CoreWatch {
public:
    CoreWatch();
    // Call once the test's nets are gone.
    void Check() const;

private:
    testsupport::KeyFeeder keys_;
    testsupport::ScreenWatch screen_;
    size_t mismatches_;
};

// A test of the core on a net of reals R: the net at its values of program
// start, made anew by Renew.
template <class R>
class NetFixture : public ::testing::Test {
protected:
    void TearDown() override {
        fresh_.End();
        watch_.Check();
    }
    // A new net at the values of program start, the heap budget lifted.
    void Renew() { fresh_.Renew(); }

    CoreWatch watch_;
    testsupport::FreshNet<R> fresh_;
    net::Net<R>& net = *fresh_;
    TempDir dir_;
};

using NetTest = NetFixture<net::RealType>;      // Teacher's net
using SingleNetTest = NetFixture<net::Single>;  // Mapsmith's net

}  // namespace nettest
