// Files a command writes together. Each is first written to a new hidden
// file beside its target; only when every one is complete are they renamed
// over their targets, so that a refusal or a failure leaves nothing behind.
#pragma once
#include <string>
#include <vector>

namespace booktool {

class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    // Removes the temporary files that were not renamed.
    ~OutputFiles();

    // A new empty temporary file for target, its path for the caller to
    // fill; "" with the reason in err.
    std::string Reserve(const std::string& target, std::string& err);
    // A temporary file for target holding content; false with err.
    bool Add(const std::string& target, const std::string& content, std::string& err);
    // Renames every temporary file over its target; false with err (the
    // ones not renamed yet are removed).
    bool Commit(std::string& err);

    // The temporary file of a target ("" when there is none).
    std::string Temp(const std::string& target) const;

private:
    std::vector<std::string> targets_, temps_;
};

}  // namespace booktool
