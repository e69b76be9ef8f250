/*
 * Copies the example's three files into a work directory, runs the program there and reads the
 * results back from the map and the recorded frames. SetUp keeps the map as it was before a run in
 * original_, so a test can tell a saved map from an untouched one.
 */
#include "tests/training/teacher_run.h"

namespace teacherrun {

int32_t CountOf(const e2e::Bytes& map, size_t at) {
    uint32_t c = 0;
    // Lowest byte first: F4 01 00 00 gives 500. A map too short for the counter throws at at().
    for (int i = 0; i < 4; ++i) c |= uint32_t(map.at(at + size_t(i))) << (8 * i);
    return int32_t(c);
}

e2e::Bytes Slice(const e2e::Bytes& b, size_t from, size_t n) {
    return e2e::Bytes(b.begin() + long(from), b.begin() + long(from + n));
}

std::string Repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key + " ";
    return s;
}

void TeacherRun::SetUp() {
    for (const char* ext : {"map", "ptn", "pbl"}) {
        const std::string name = std::string("separable.") + ext;
        e2e::WriteBytes(work_ / name, e2e::ReadBytes(std::string(EXAMPLES_DIR) + "/" + name));
    }
    original_ = Map();
    // 16 + 100 + 4 = 120 bytes; the offsets the tests use hold only for a map of this length.
    ASSERT_EQ(original_.size(), CountOffset + 4);
}

e2e::RunResult TeacherRun::Run(const std::string& script, const std::vector<std::string>& prefix) {
    return e2e::Run(TEACHER_BIN, work_.path(), script, scratch_.path(), prefix);
}

void TeacherRun::ExpectTextModeAtTheEnd(const e2e::RunResult& r) {
    ASSERT_FALSE(r.frames.empty());
    EXPECT_EQ(r.frames.back().reason, "end");
    EXPECT_EQ(r.frames.back().mode, 3);
}

}  // namespace teacherrun
