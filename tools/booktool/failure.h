// A refusal of booktool: the file and the place in it, and what was wrong.
// Shown as FILE:LINE:FIELD: message (FIELD is the CSV field's number, or
// the character column of a pattern file or a problem book, from 1).
#pragma once
#include <string>
#include <vector>

namespace booktool {

struct Failure {
    std::string file;
    int line = 1;
    int field = 1;
    std::string message;

    std::string Text() const {
        return file + ":" + std::to_string(line) + ":" + std::to_string(field) + ": " + message;
    }
};

// Writes the failure to standard error.
void Report(const Failure& f);

// The faults of one file found in one run, reported together.
inline constexpr size_t FaultsShown = 20;
// Writes the faults in file order (by file, line and field), at most
// FaultsShown, then one line with the count of the rest (of `what`).
void ReportAll(std::vector<Failure> faults, const char* what = "faults");

// A warning: FILE:LINE:FIELD: warning: message on standard error; several
// as ReportAll reports faults.
void Warn(const Failure& f);
void WarnAll(std::vector<Failure> warnings);

// A value in quotes as the messages show it: control characters escaped
// (\n, \t, \x00, ...), at most QuotedChars characters, a longer value cut
// with "..." and followed by its length ("1234..." (10485760 characters)).
inline constexpr size_t QuotedChars = 40;
std::string Quote(const std::string& s);
// A number as %g.
std::string Number(double v);

}  // namespace booktool
