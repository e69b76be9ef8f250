/*
 * Starts the screen layer and editor once per process, then reads message text back from the
 * screens a key feeder recorded. SetUp installs an empty feeder, and Keys replaces it, dropping
 * the earlier screens. TearDown must end the net and the feeder before it counts heap blocks.
 */
#include "tests/generator/gener_fixture.h"

#include <cstring>

#include "dialogs/dledit.h"
#include "pc/heap.h"
#include "screen/tograph.h"

namespace genertest {

Bytes SingleBytes(float f) {
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

float SingleAt(const Bytes& b, size_t offset) {
    float f = 0;
    // A single that would run past the end reads as 0: with 8 bytes, offset 4 is read but 5 is
    // not.
    if (offset + 4 <= b.size()) std::memcpy(&f, b.data() + offset, 4);
    return f;
}

void GenerTest::SetUp() {
    static bool started = false;
    if (!started) {
        tograph::Init();
        dledit::Init();
        started = true;
    }
    ASSERT_FALSE(dir.empty());
    Keys({});
}

void GenerTest::TearDown() {
    fresh_.End();
    feeder.reset();
    EXPECT_EQ(pc::heap::Blocks(), 0u) << "blocks left on the heap";
    EXPECT_EQ(pc::heap::Mismatches(), 0u) << "blocks freed with a wrong size";
}

testsupport::KeyFeeder& GenerTest::Keys(std::initializer_list<uint16_t> ks) {
    feeder.reset();  // before the new one installs itself
    feeder = std::make_unique<testsupport::KeyFeeder>();
    for (uint16_t k : ks) feeder->Key(k);
    return *feeder;
}

std::vector<std::string> GenerTest::Messages() const {
    std::vector<std::string> out;
    for (const auto& screen : feeder->screens) {
        // The box's message row is row 9, between the frame's edges (B3).
        const std::string& row = screen.at(9);
        size_t l = row.find('\xB3'), r = row.rfind('\xB3');
        // With edges at columns 10 and 60 this keeps columns 12 to 58, dropping the character
        // beside each edge too.
        out.push_back(l != std::string::npos && r > l + 1 ? row.substr(l + 2, r - l - 3) : row);
    }
    return out;
}

bool GenerTest::SomeScreenHas(const std::string& text) const {
    for (const auto& screen : feeder->screens)
        for (const auto& row : screen)
            if (row.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace genertest
