// Files a command writes together. Each is first written to a new hidden
// file beside its target; only when every one is complete are they renamed
// over their targets, so that a refusal or a failure leaves nothing behind.
// A temporary file carries the host and the process that made it, so that
// one left by a run that was killed is removed by the next run that writes
// the same target.
#pragma once
#include <string>
#include <vector>

namespace booktool {

class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    // Removes the temporary files that were not renamed, and the
    // directories made for them.
    ~OutputFiles();

    // Makes the directory dir when it is missing (removed again unless the
    // files are committed); false with err.
    bool MakeDirectory(const std::string& dir, std::string& err);
    // A new empty temporary file for target, its path for the caller to
    // fill; "" with the reason in err.
    std::string Reserve(const std::string& target, std::string& err);
    // A temporary file for target holding content; false with err.
    bool Add(const std::string& target, const std::string& content, std::string& err);
    // Renames every temporary file over its target; false with err. A
    // target that stands as a directory is refused before any is renamed.
    bool Commit(std::string& err);

    // The temporary file of a target ("" when there is none).
    std::string Temp(const std::string& target) const;

private:
    std::vector<std::string> targets_, temps_, dirs_;
    bool committed_ = false;
};

// Whether a and b name one file (also through links).
bool SameFile(const std::string& a, const std::string& b);

// The files a command is to write, checked before anything is written: none
// may be one of its inputs (what the input is, e.g. "the CSV file"), nor
// another of its outputs, nor a directory; one that exists already (from an
// earlier run) is replaced only with force. False with the message in err.
struct Input {
    std::string path, what;
};
bool CheckTargets(const std::vector<std::string>& outputs, const std::vector<Input>& inputs, bool force,
                  std::string& err);

// The text of --force's help.
inline constexpr const char* ForceHelp = "replace files that an earlier run wrote";

}  // namespace booktool
