// Whole-program runs: a built program started headless with a key script in
// a directory of its own, its exit status, and the frames of its screen log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace e2e {

using testsupport::Bytes;
using testsupport::Exists;
using testsupport::Names;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
using testsupport::WriteText;

// One frame of a screen log: its reason ("key Enter", "mode 16", "end",
// ...), the mode it was shown in, and its 25 rows as UTF-8.
struct Frame {
    std::string reason;
    int mode = 0;
    std::vector<std::string> rows;
    bool Has(const std::string& text) const;
};
std::vector<Frame> ReadScreenLog(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not end by itself
    std::string stderrText;
    std::vector<Frame> frames;
};

// Runs program --video headless --keys <dir>/run.keys --screen-log
// <dir>/run.log, then programArgs, with the current directory cwd. Prefix,
// when not empty, is a shell command line put in front (for instance to
// run it in a mount namespace): the program's command line is appended to
// it as "$@". A run still going after limitSeconds is killed (status -1).
RunResult Run(const std::string& program, const std::string& cwd, const std::string& script, const std::string& scratch,
              const std::vector<std::string>& prefix = {}, int limitSeconds = 60,
              const std::vector<std::string>& programArgs = {});

// A prefix for Run that plants, in the program's directory, links to Victim
// at ".BASE.new" (the name older saves used) and at the first n names a new
// file beside BASE may take: ".BASE.PID.K" for K = 0 .. n-1, where PID is
// the program's own (the shell execs it). See pc/new_file.h.
std::vector<std::string> PlantLinks(const std::string& Base, const std::string& Victim, int n);
// The links in dir that lead to Victim.
int LinksTo(const std::string& dir, const std::string& Victim);

// The frame that follows the n-th frame (1-based) whose reason is reason:
// the screen after that key was handled. Null when there is none.
const Frame* After(const std::vector<Frame>& frames, const std::string& reason, int n);
// The n-th frame (1-based) whose reason is reason: the screen as it stood
// when that key was handed to the program. Null when there is none.
const Frame* Nth(const RunResult& r, const std::string& reason, int n);
// Whether any frame of the run shows text.
bool AnyFrameHas(const RunResult& r, const std::string& text);

}  // namespace e2e
