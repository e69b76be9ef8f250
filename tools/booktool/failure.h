// A refusal of booktool: the file and the place in it, and what was wrong.
// Shown as FILE:LINE:FIELD: message (FIELD is the CSV field's number, or
// the character column of a pattern file or a problem book, from 1).
#pragma once
#include <string>

namespace booktool {

struct Failure {
    std::string file;
    int line = 1;
    int field = 1;
    std::string message;

    std::string Text() const { return file + ":" + std::to_string(line) + ":" + std::to_string(field) + ": " + message; }
};

// Writes the failure to standard error.
void Report(const Failure& f);

// A text in quotes, and a number as %g, as the messages show them.
std::string Quote(const std::string& s);
std::string Number(double v);

}  // namespace booktool
