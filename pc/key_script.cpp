#include "pc/key_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "pc/adapter.h"
#include "pc/cp866.h"
#include "pc/front_ends.h"
#include "pc/keywords.h"
#include "pc/program.h"
#include "pc/snapshot.h"
#include "pc/timer.h"

namespace pc {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
    int line = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Keeps the quoted flag with each token, so that "wait" in quotes is text to type and the bare
// word is a command.
bool Tokenize(const std::string& s, std::vector<Token>& out, std::string& err) {
    int line = 1;
    size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (IsBlank(c)) {
            ++i;
        } else if (c == '#') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '"') {
            Token t{std::string(), true, line};
            ++i;
            for (;;) {
                // A line break ends the text as an error, so a forgotten quote is reported on its
                // own line and cannot swallow the rest of the script.
                if (i >= n || s[i] == '\n') {
                    err = std::to_string(line) + ": text without its closing '\"'";
                    return false;
                }
                if (s[i] == '"') break;
                if (s[i] == '\\') {
                    if (i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                        t.text += s[i + 1];
                        i += 2;
                        continue;
                    }
                    err = std::to_string(line) + ": unknown escape in text (only \\\" and \\\\ are known)";
                    return false;
                }
                t.text += s[i++];
            }
            ++i;  // the closing quote
            if (i < n && !IsBlank(s[i]) && s[i] != '#') {
                err = std::to_string(line) + ": a blank must follow the closing '\"'";
                return false;
            }
            out.push_back(std::move(t));
        } else {
            // A bare word runs to a blank or '#', so a quote inside it is an ordinary character:
            // key"a" is one word.
            Token t{std::string(), false, line};
            while (i < n && !IsBlank(s[i]) && s[i] != '#') t.text += s[i++];
            out.push_back(std::move(t));
        }
    }
    return true;
}

bool Number(const Token& t, long& v) {
    // At most nine digits keep the value within a 32-bit long. Signs are refused like any other
    // non-digit.
    if (t.quoted || t.text.empty() || t.text.size() > 9) return false;
    v = 0;
    for (char c : t.text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

bool HexWord(const Token& t, uint16_t& w) {
    const std::string& s = t.text;
    if (t.quoted || s.size() < 3 || s.size() > 6 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    unsigned v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        char c = s[i];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        v = v * 16 + unsigned(d);
    }
    w = uint16_t(v);
    return true;
}

std::string Where(const Token& t) { return std::to_string(t.line) + ": "; }

}  // namespace

// On failure, items keeps what was parsed before the error. The script wait 2 "ab" gives three
// items: a Wait with count 2, then the keys a and b.
bool ParseKeyScript(const std::string& text, std::vector<ScriptItem>& items, std::string& err) {
    items.clear();
    std::vector<Token> toks;
    if (!Tokenize(text, toks, err)) return false;
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        // The argument is simply the next token, even on a later line, and null at the end. A
        // command that uses it steps i once more.
        const Token* arg = i + 1 < toks.size() ? &toks[i + 1] : nullptr;
        ScriptItem it;
        it.line = t.line;
        if (t.quoted) {
            std::string codes, bad;
            if (t.text.empty()) {
                err = Where(t) + "empty text";
                return false;
            }
            if (!cp866::FromUtf8(t.text, codes, &bad)) {
                err = Where(t) + "text has a character that code page 866 lacks (" + bad + ")";
                return false;
            }
            for (char c : codes) {
                uint8_t code = uint8_t(c);
                if (code < 32 || code == 127) {
                    err = Where(t) + "text has a character no key types; use key 0xHHHH";
                    return false;
                }
                it.kind = ScriptItem::Key;
                it.word = keys::WordOfChar(code);
                it.name = keys::NameOfWord(it.word);
                items.push_back(it);
            }
            continue;
        }
        const std::string& w = t.text;
        if (w == "key") {
            if (!arg || !HexWord(*arg, it.word)) {
                err = Where(t) + "key needs a key word such as 0x1C0D";
                return false;
            }
            it.kind = ScriptItem::Key;
            it.name = keys::NameOfWord(it.word);
            ++i;
        } else if (w == "wait" || w == "tick") {
            if (!arg || !Number(*arg, it.count)) {
                err = Where(t) + w + " needs a count (0 to 999999999)";
                return false;
            }
            it.kind = w == "wait" ? ScriptItem::Wait : ScriptItem::Tick;
            ++i;
        } else if (w == "wait-text") {
            std::string bad;
            if (!arg || !arg->quoted || arg->text.empty()) {
                err = Where(t) + "wait-text needs a text in double quotes";
                return false;
            }
            if (!cp866::FromUtf8(arg->text, it.text, &bad)) {
                err = Where(t) + "text has a character that code page 866 lacks (" + bad + ")";
                return false;
            }
            it.kind = ScriptItem::WaitText;
            ++i;
        } else if (w == "snap") {
            // A bare key name is not taken as the file, so "snap Enter" reports the missing name
            // instead of losing the key. In quotes the same word is accepted.
            if (!arg || arg->text.empty() || (!arg->quoted && keys::WordOfName(arg->text) >= 0)) {
                err = Where(t) + "snap needs a file name";
                return false;
            }
            it.kind = ScriptItem::Snap;
            it.text = arg->text;
            ++i;
        } else {
            int word = keys::WordOfName(w);
            if (word < 0) {
                err = Where(t) + "unknown key or command '" + w + "'";
                return false;
            }
            it.kind = ScriptItem::Key;
            it.word = uint16_t(word);
            it.name = keys::NameOfWord(it.word);
        }
        items.push_back(std::move(it));
    }
    return true;
}

bool LoadKeyScript(const std::string& path, std::vector<ScriptItem>& items, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    // Only the file stream is tested. An empty file sets the fail bit of ss, not of in, and so
    // loads as a script without items.
    if (!in || in.bad()) {
        err = path + ": cannot read the key script";
        return false;
    }
    if (!ParseKeyScript(ss.str(), items, err)) {
        err = path + ":" + err;
        return false;
    }
    return true;
}

ScriptSource::ScriptSource(std::vector<ScriptItem> items, ScriptHooks hooks)
    : items_(std::move(items)), hooks_(std::move(hooks)) {
    // Hooks the caller has set are kept and only the empty ones are filled in. keyRead gets no
    // default, so Read tests it before each call.
    if (!hooks_.shownCells) hooks_.shownCells = [] { return adapter().ShownCells(); };
    if (!hooks_.snap)
        hooks_.snap = [](const std::string& file) {
            std::string err;
            if (!WriteSnapshot(FromStartDirectory(file), err)) std::fprintf(stderr, "snap: %s\n", err.c_str());
        };
    if (!hooks_.tick) hooks_.tick = [](long n) { RunTicks(int(n)); };
    if (!hooks_.exhausted) hooks_.exhausted = [] { KeysExhausted(); };
    if (!hooks_.endAsClose) hooks_.endAsClose = [](bool waiting) { return ScriptEndAsClose(waiting); };
}

bool ScriptSource::Snaps() const {
    for (const ScriptItem& it : items_)
        if (it.kind == ScriptItem::Snap) return true;
    return false;
}

bool ScriptSource::EndAsClose(bool waiting) {
    if (!hooks_.endAsClose(waiting)) return false;
    closing_ = true;
    return true;
}

// Each cell takes two bytes with the character first, so in 80 columns row 1, column 2 is read
// from byte 164. Rows are searched one by one, so a text broken across two rows is not found.
bool ScriptSource::TextShown(const std::string& text) const {
    const uint8_t* cells = hooks_.shownCells();
    if (!cells || text.size() > size_t(TextCols)) return false;
    char row[TextCols];
    for (int r = 0; r < TextRows; ++r) {
        for (int c = 0; c < TextCols; ++c) row[c] = char(cells[(r * TextCols + c) * 2]);
        if (std::string_view(row, TextCols).find(text) != std::string_view::npos) return true;
    }
    return false;
}

void ScriptSource::Advance(bool blocking) {
    while (pos_ < items_.size()) {
        const ScriptItem& it = items_[pos_];
        switch (it.kind) {
        case ScriptItem::Key: return;
        case ScriptItem::Snap:
            ++pos_;
            hooks_.snap(it.text);
            continue;
        case ScriptItem::Tick:
            ++pos_;
            hooks_.tick(it.count);
            continue;
        case ScriptItem::Wait:
            if (waitLeft_ < 0) waitLeft_ = it.count;
            if (waitLeft_ > 0 && !blocking) return;
            waitLeft_ = -1;
            ++pos_;
            continue;
        case ScriptItem::WaitText:
            if (TextShown(it.text)) {
                ++pos_;
                continue;
            }
            if (!blocking || EndAsClose(true)) return;
            hooks_.exhausted();
            std::abort();  // the hook ends the run
        }
    }
    if (blocking && !EndAsClose(true)) {
        hooks_.exhausted();
        std::abort();
    }
}

bool ScriptSource::Test() {
    if (closing_) return false;
    Advance(false);
    if (pos_ >= items_.size()) {
        // If the hook declines, every later test asks it again. Once it accepts, the check at the
        // top answers without asking.
        EndAsClose(false);
        return false;
    }
    if (items_[pos_].kind == ScriptItem::Wait) {
        // The countdown belongs to Test alone, since each "no key" answer uses up one test of the
        // wait.
        --waitLeft_;
        return false;
    }
    return items_[pos_].kind == ScriptItem::Key;
}

uint16_t ScriptSource::Read() {
    if (!closing_) Advance(true);
    // Checked again because Advance may just have taken the end as a close. Past this point the
    // front item is a key.
    if (closing_) {
        if (hooks_.keyRead) hooks_.keyRead(keys::Esc, keys::NameOfWord(keys::Esc));
        return keys::Esc;
    }
    const ScriptItem& it = items_[pos_++];
    if (hooks_.keyRead) hooks_.keyRead(it.word, it.name);
    return it.word;
}

// Leaves the key in front without using it up, so the Read that follows returns that key.
void ScriptSource::WaitAvailable() {
    if (!closing_) Advance(true);
}

}  // namespace pc
