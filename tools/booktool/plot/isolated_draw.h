// Drawing in a child process. PLplot answers a fault by asking on the
// terminal and ending the process, and it and the libraries below it write
// to standard output and error: the child takes all of that (its input is
// /dev/null, its output is kept apart) and hands the picture back in shared
// memory, so that booktool's own output stays clean and a fault in the
// drawing is a message, never the end of booktool.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace booktool {

// Runs draw(pixels) in a child process on width x height pixels of 3 bytes
// (red, green, blue), white at the start. draw gives 0 when it has drawn;
// otherwise, or when the child dies, false with err: what the child wrote.
bool DrawIsolated(int width, int height, const std::function<int(uint8_t* rgb)>& draw, std::vector<uint8_t>& rgb,
                  std::string& err);

}  // namespace booktool
