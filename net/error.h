// A failure of a routine of the core, as a value: the message the programs
// show for it (exactly as they show it, blanks included), and for tools and
// callers without a screen, what failed and where.
#pragma once
#include <string>
#include <utility>

namespace net {

struct Error {
    std::string Message;  // the programs' text, for ErrMess; empty: no failure
    std::string What;     // what was wrong (and what was expected), in words
    std::string Path;     // the file concerned, or empty
    int Line = 0;         // the place in a text file, from 1; 0: not a text place
    int Column = 0;       // character column, from 1
    int Errno = 0;        // the system's error number, where one caused it

    explicit operator bool() const { return !Message.empty(); }

    // "PATH:LINE:COLUMN: WHAT" (the parts known), as a tool reports it.
    std::string Text() const;
    // The message without the blanks that pad it in its box.
    std::string Plain() const;
};

// An error with the programs' message and what failed.
inline Error Failure(std::string message, std::string what = {}, std::string path = {}) {
    Error e;
    e.Message = std::move(message);
    e.What = std::move(what);
    e.Path = std::move(path);
    return e;
}

// A refusal the programs show nothing for (the core is locked after an
// earlier failure, which was shown then).
inline Error Quiet(std::string what, std::string path = {}) {
    Error e;
    e.What = std::move(what);
    e.Path = std::move(path);
    return e;
}

}  // namespace net
