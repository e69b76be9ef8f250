// A text file read the way the pattern file and the problem book are read:
// line by line or token by token, with deferred error checks. The readers
// of both (units Probl and Vesk) share it.
//
// A read that fails (a number that does not convert) leaves an error
// pending instead of reporting it. While an error is pending every further
// read does nothing, and Eof and Eoln answer true, so a reader that checks
// the line and file ends between its reads stops at the next check; the
// error itself is fetched (and cleared) with IOResult.
//
// Lines end with LF or CR LF; a Ctrl-Z (code 26) ends the file, as in files
// written on DOS.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/real6.h"
#include "pc/dos.h"

namespace text {

class TextFile {
public:
    // Error numbers of IOResult.
    static constexpr int NotOpen = 103;
    static constexpr int InvalidNumber = 106;
    static constexpr int FileNotFound = 2;

    TextFile() = default;
    TextFile(TextFile&&) noexcept = default;
    TextFile& operator=(TextFile&&) noexcept = default;
    ~TextFile() = default;

    // Opens an existing file for reading (a directory is not a file). False,
    // with the error pending, when it cannot be opened.
    bool Open(const std::string& path);
    // Closes the file; closing a file that is not open does nothing. The
    // pending error is cleared.
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The pending error (0: none), cleared by asking.
    int IOResult();

    // True at the end of the file, or while an error is pending.
    bool Eof();
    // True at the end of a line or of the file, or while an error is pending.
    bool Eoln();

    // The rest of the line, of which at most max characters are kept; the
    // rest of the line and its end are skipped. At the end of the file: "".
    std::string ReadLine(size_t max);
    // Skips the rest of the line and its end.
    void ReadLn();
    // One character; the end of a line reads as CR (13) and is not passed,
    // the end of the file reads as Ctrl-Z (26).
    char ReadChar();
    // A number: characters up to code 32 (blanks, tabs, line ends) are
    // skipped, the token is the characters up to the next one; at the end of
    // the file the number is 0. A token that does not convert leaves the
    // error InvalidNumber pending and yields 0.
    int16_t ReadInteger();
    real6::Real ReadReal();

    // Where reading stands: the line (from 1) and the character column
    // (from 1) of the next character. Both only report; nothing read
    // depends on them.
    struct Place {
        int Line = 1;
        int Column = 1;
    };
    Place Here() const { return {line_, column_}; }
    // The token the latest ReadInteger or ReadReal took and where it began
    // (where the search for it ended when it was empty). A read that finds
    // an error pending takes nothing, so after a failed conversion these
    // name the token that failed.
    const std::string& Token() const { return token_; }
    Place TokenPlace() const { return tokenPlace_; }
    // The pending error without clearing it.
    int Pending() const { return error_; }

private:
    // The next character without taking it; -1 at the end of the file.
    int Peek();
    void Take();
    // At a line end (LF, or CR LF) at the current position.
    bool AtLineEnd();
    void SkipLineEnd();
    std::string ReadToken();

    std::unique_ptr<pc::dos::File> file_;
    int error_ = 0;
    bool end_ = false;  // the file gave no more bytes (or a Ctrl-Z was met)
    size_t pos_ = 0, len_ = 0;
    char buf_[512] = {};
    int line_ = 1, column_ = 1;
    bool afterCR_ = false;  // the last character taken was a CR: an LF now ends no further line
    std::string token_;
    Place tokenPlace_;
};

// The standard integer conversion: leading blanks skipped, an optional "+"
// or "-", then decimal digits or "$" and hexadecimal digits, up to the end
// of the text; the value must fit 16 bits signed. False when it fails.
bool StrToInt(const std::string& s, int16_t& v);
// A decimal real: optional sign, digits with an optional fraction (at least
// one digit), an optional exponent; the value must fit the 6-byte real.
bool StrToReal(const std::string& s, real6::Real& v);

}  // namespace text
