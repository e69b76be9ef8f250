// The text file of the pattern-file and problem-book readers, and the
// number conversions they share.
#include "text/text_file.h"

#include <cmath>

#include "pc/numtext.h"

namespace text {

namespace {
constexpr int CtrlZ = 26;
constexpr char CR = '\r', LF = '\n';
}  // namespace

bool StrToInt(const std::string& s, int16_t& v) {
    int64_t value = 0;
    if (!pc::ValInteger(s, INT16_MIN, INT16_MAX, value)) return false;
    v = int16_t(value);
    return true;
}

bool StrToReal(const std::string& s, real6::Real& v) {
    double d = 0;
    // The comparison is negated so that a NaN is refused too, as it compares false with
    // everything.
    if (!pc::ValReal(s, d) || !(std::fabs(d) <= real6::MaxValue)) return false;
    v = real6::Real(d);  // below the 6-byte range: 0
    return true;
}

bool TextFile::Open(const std::string& path) {
    Close();
    uint8_t attr = 0;
    auto f = std::make_unique<pc::dos::File>();
    if (pc::dos::GetFAttr(path, attr) != 0 || (attr & pc::dos::Directory) || !f->OpenRead(path)) {
        error_ = FileNotFound;
        return false;
    }
    file_ = std::move(f);
    return true;
}

void TextFile::Close() {
    if (file_) file_->Close();
    file_.reset();
    error_ = 0;
    end_ = false;
    pos_ = len_ = 0;
    line_ = column_ = 1;
    afterCR_ = false;
    token_.clear();
    tokenPlace_ = {};
}

void TextFile::Take() {
    const char c = buf_[pos_++];
    // CR LF, a lone CR and a lone LF each end one line.
    if (c == LF) {
        if (!afterCR_) ++line_;
        column_ = 1;
    } else if (c == CR) {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    afterCR_ = c == CR;
}

int TextFile::IOResult() {
    const int e = error_;
    error_ = 0;
    return e;
}

int TextFile::Peek() {
    if (pos_ < len_) {
        // Read as unsigned so that a byte above 127 does not turn negative and pass for the end of
        // the file.
        const unsigned char c = uint8_t(buf_[pos_]);
        if (c != CtrlZ) return c;
        // With end_ set and the buffer dropped, the end is final: later calls return -1 and never
        // read past the Ctrl-Z.
        end_ = true;
        pos_ = len_ = 0;
        return -1;
    }
    if (end_ || !file_) return -1;
    pos_ = 0;
    len_ = file_->Read(buf_, sizeof buf_);
    if (len_ == 0) {
        end_ = true;
        return -1;
    }
    // The buffer now holds at least one byte, so this call returns from the first branch and
    // recurses no deeper.
    return Peek();
}

bool TextFile::AtLineEnd() {
    const int c = Peek();
    return c == CR || c == LF;
}

void TextFile::SkipLineEnd() {
    const int c = Peek();
    if (c == CR) {
        Take();
        // Peek may refill the buffer here, so a CR LF pair split between two reads still counts as
        // one line end.
        if (Peek() == LF) Take();
    } else if (c == LF) {
        Take();
    }
}

bool TextFile::Eof() {
    if (error_) return true;
    if (!file_) {
        error_ = NotOpen;
        return true;
    }
    return Peek() < 0;
}

bool TextFile::Eoln() {
    if (error_) return true;
    if (!file_) {
        error_ = NotOpen;
        return true;
    }
    return Peek() < 0 || AtLineEnd();
}

std::string TextFile::ReadLine(size_t max) {
    std::string s;
    if (error_) return s;
    if (!file_) {
        error_ = NotOpen;
        return s;
    }
    for (int c = Peek(); c >= 0 && c != CR && c != LF; c = Peek()) {
        if (s.size() < max) s.push_back(char(c));
        Take();
    }
    SkipLineEnd();
    return s;
}

// A limit of 0 keeps no characters, while ReadLine still takes the whole line and its end.
void TextFile::ReadLn() { (void)ReadLine(0); }

char TextFile::ReadChar() {
    if (error_) return char(CtrlZ);
    if (!file_) {
        error_ = NotOpen;
        return char(CtrlZ);
    }
    const int c = Peek();
    if (c < 0) return char(CtrlZ);
    // The line end is not taken, so repeated calls keep returning CR until ReadLn or a number read
    // moves past it.
    if (c == CR || c == LF) return CR;
    Take();
    return char(c);
}

std::string TextFile::ReadToken() {
    std::string t;
    if (error_) return t;
    if (!file_) {
        error_ = NotOpen;
        return t;
    }
    int c = Peek();
    // The test for c >= 0 is needed because the end mark -1 is also below the blank and would keep
    // this loop running forever.
    while (c >= 0 && c <= ' ') {
        Take();
        c = Peek();
    }
    tokenPlace_ = Here();
    while (c > ' ') {
        t.push_back(char(c));
        Take();
        c = Peek();
    }
    token_ = t;
    return t;
}

int16_t TextFile::ReadInteger() {
    const bool pending = error_ != 0;
    const std::string t = ReadToken();
    if (pending || error_ || t.empty()) return 0;
    int16_t v = 0;
    // The token has already been taken when the conversion fails. For 40000, which is above 32767,
    // the error becomes pending, and once IOResult has cleared it the next read starts after that
    // token.
    if (!StrToInt(t, v)) {
        error_ = InvalidNumber;
        return 0;
    }
    return v;
}

real6::Real TextFile::ReadReal() {
    const bool pending = error_ != 0;
    const std::string t = ReadToken();
    if (pending || error_ || t.empty()) return 0;
    real6::Real v = 0;
    if (!StrToReal(t, v)) {
        error_ = InvalidNumber;
        return 0;
    }
    return v;
}

}  // namespace text
