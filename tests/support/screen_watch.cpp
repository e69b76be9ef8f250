/*
 * Keeps the adapter's pixel-write count and a copy of text memory from when the watch is made, and
 * later compares both with the present state; text changed and then put back goes unnoticed.
 */
#include "tests/support/screen_watch.h"

#include "pc/adapter.h"

namespace testsupport {

namespace {

std::vector<uint8_t> TextCells() {
    const uint8_t* t = pc::adapter().TextMemory();
    return std::vector<uint8_t>(t, t + pc::TextPages * pc::TextPageBytes);
}

}  // namespace

ScreenWatch::ScreenWatch() : pixelWrites_(pc::adapter().PixelWrites()), text_(TextCells()) {}

std::string ScreenWatch::Drawn() const {
    std::string out;
    const uint64_t writes = pc::adapter().PixelWrites() - pixelWrites_;
    if (writes) out += std::to_string(writes) + " pixel writes; ";
    const std::vector<uint8_t> now = TextCells();
    size_t changed = 0;
    // Counts bytes, so a cell with new character and attribute adds 2.
    for (size_t i = 0; i < now.size(); ++i) changed += now[i] != text_[i];
    if (changed) out += std::to_string(changed) + " bytes of text memory changed; ";
    return out;
}

}  // namespace testsupport
