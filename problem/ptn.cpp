// Reading the pattern file: the header of one or two lines with the class
// names, then one pattern line per field.
#include <algorithm>
#include <new>

#include "pc/heap.h"
#include "problem/ptn.h"

namespace probl {

namespace {
// A line that comes back with exactly this many characters may have been cut, so Load adds a note
// about the limit to its refusal.
constexpr size_t LineBuffer = 80;      // characters kept of each line of the file
constexpr size_t NameLength = 10;      // characters kept of a class name
// Checked once for both lines, which is why Load then passes AddLine a need of 0 for them.
constexpr size_t HeaderReserve = 108;  // free bytes needed before the two lines of a one-line header
constexpr size_t LineReserve = 14;     // free bytes needed before each further line
// The label's length is kept in one byte, so a line cut to 255 characters can't yield a label too
// long for it.
constexpr size_t MaxString = 255;

// Why a pattern line is refused, at a column of the line (from 1); Load
// adds the line's number.
Error Refusal(const std::string& message, size_t column, std::string what) {
    Error e = net::Failure(message, std::move(what));
    e.Column = int(column);
    return e;
}

// A refusal of the file at a line, or of the file as a whole (line 1).
Error FileRefusal(const std::string& message, int line, std::string what) {
    Error e = net::Failure(message, std::move(what));
    e.Line = line;
    e.Column = 1;
    return e;
}

// Why the count of a line (the text from `from` to `to`, of which count was
// converted) is refused.
std::string CountFault(const std::string& count, size_t from, size_t to, bool converted, int begin, int nval) {
    // The cases run from the least usable count to the most: empty, not a number, negative, and
    // last too many. With begin 60 and nval 5 the last message reports 65 entries.
    const std::string cut = to - from > count.size() ? " (only its first 3 characters count)" : "";
    if (count.empty()) return "no count after the marker word; expected the number of entries of the field, 0 to 64";
    if (!converted)
        return "the count \"" + count + "\" is not a whole number" + cut +
               "; expected the number of entries of the field, 0 to 64";
    if (nval < 0) return "the count " + std::to_string(nval) + " is negative; expected 0 to 64 entries";
    return "the count " + std::to_string(nval) + cut + " takes the entries to " + std::to_string(begin + nval) +
           "; at most 64 in all (the net has at most 64 neurons)";
}
}  // namespace

// --- TPattrn ---------------------------------------------------------------------

TPattrn* TPattrn::MkPtnLine(const std::string& Text, TPtn& Owner, Error& err) {
    const std::string Line = Text.substr(0, MaxString);
    void* mem = pc::heap::GetMem(sizeof(TPattrn));
    if (!mem) {
        err = Refusal(PtnOutOfMemory, 1, "out of memory");
        return nullptr;
    }
    TPattrn* p = new (mem) TPattrn;
    // Frees the object with the size it was allocated with. Text is still null at each call, so
    // there is no label to free here.
    const auto failed = [p, &err](Error why) -> TPattrn* {
        p->~TPattrn();
        pc::heap::FreeMem(p, sizeof(TPattrn));
        err = std::move(why);
        return nullptr;
    };

    // The entries before this field: with 5 so far, a field of 3 takes the 1-based positions 6 to
    // 8.
    p->NValBeg = Owner.EntrySize;
    const char mark = Line.empty() ? '\0' : Line[0];
    // Only the first character of the marker word matters later. A line may also start with the
    // blank, as the lines TPtn::Make builds do; the marker word is then empty and the field gets
    // no holes.
    const size_t blank = Line.find(' ');
    if (blank == std::string::npos) {
        if (Line.empty())
            return failed(Refusal(IncorrectPtn, 1,
                                  "an empty line; expected a pattern line (a marker word, a blank, the number of "
                                  "entries and a label), and no empty line behind the header"));
        return failed(Refusal(IncorrectPtn, Line.size() + 1,
                              "no blank in the line; expected a marker word, a blank and the number of entries"));
    }
    // For "*ab 3 Age", blank is 3, from is 4 and to is 5, so the count is "3" and the label " Age"
    // with its leading blank. A longer count is cut to three characters, but the label still
    // starts behind the whole word.
    size_t from = blank;
    while (from < Line.size() && Line[from] == ' ') ++from;
    size_t to = Line.find(' ', from);
    if (to == std::string::npos) to = Line.size();
    const std::string count = Line.substr(from, std::min<size_t>(3, to - from));
    const std::string label = Line.substr(to);

    const bool converted = text::StrToInt(count, p->NVal);
    // A count of 0 is accepted and gives a field without entries. The sum is computed as int, so
    // it can't wrap before it is compared with MaxEntries.
    if (!converted || p->NVal < 0 || p->NValBeg + p->NVal > MaxEntries) {
        return failed(Refusal(IncorrectPtn, from + 1, CountFault(count, from, to, converted, p->NValBeg, p->NVal)));
    }

    // The label needs size + 1 bytes for its length byte, hence <= in the test. An empty label
    // still takes one byte.
    if (pc::heap::MaxAvail() <= label.size() ||
        !(p->Text = static_cast<uint8_t*>(pc::heap::GetMem(label.size() + 1)))) {
        return failed(Refusal(PtnOutOfMemory, to + 1, "out of memory for the label"));
    }
    p->Text[0] = uint8_t(label.size());
    std::copy(label.begin(), label.end(), p->Text + 1);

    // Owner is changed only from here on, after the last possible failure, which keeps it intact
    // when a line is refused. HoleList can't overflow: fields don't overlap and positions end at
    // 64, so at most 64 are added.
    if (mark == '*')
        for (int pos = p->NValBeg + 1; pos <= p->NValBeg + p->NVal; ++pos)
            Owner.HoleList[Owner.HardNeurons++] = int16_t(pos);
    Owner.EntrySize = int16_t(Owner.EntrySize + p->NVal);
    // Grows from its default of 6 to the longest label, counting the label's leading blank.
    Owner.NeuFieldLeng = std::max<int16_t>(Owner.NeuFieldLeng, int16_t(label.size()));
    return p;
}

std::string TPattrn::Label() const {
    return Text ? std::string(reinterpret_cast<const char*>(Text + 1), Text[0]) : std::string();
}

void TPattrn::Done() {
    // The size comes from the length byte, so Text[0] must not change after MkPtnLine, or the heap
    // would be given back a wrong size.
    if (Text) pc::heap::FreeMem(Text, size_t(Text[0]) + 1);
    this->~TPattrn();
    pc::heap::FreeMem(this, sizeof(TPattrn));
}

// --- TPtn ------------------------------------------------------------------------

TPtn* TPtn::New(Error& err) {
    void* mem = pc::heap::MaxAvail() >= sizeof(TPtn) ? pc::heap::GetMem(sizeof(TPtn)) : nullptr;
    if (!mem) {
        err = FileRefusal(PtnOutOfMemory, 1, "out of memory");
        return nullptr;
    }
    return new (mem) TPtn;
}

void TPtn::Done() {
    f.Close();
    for (TPattrn* p = FirstPattrn; p;) {
        // Next has to be read before Done frees the object that holds it.
        TPattrn* next = p->Next;
        p->Done();
        p = next;
    }
    this->~TPtn();
    pc::heap::FreeMem(this, sizeof(TPtn));
}

// Relies on p->Next being null, as MkPtnLine leaves it; otherwise the list would not end at
// LastPattrn.
void TPtn::Append(TPattrn* p) {
    if (LastPattrn) LastPattrn->Next = p;
    else FirstPattrn = p;
    LastPattrn = p;
}

bool TPtn::AddLine(const std::string& Line, size_t need, Error& err) {
    // need is only a threshold and reserves nothing; MkPtnLine still checks its own allocations.
    // With need 0 this test can't fail.
    if (pc::heap::MaxAvail() < need) {
        err = Refusal(PtnOutOfMemory, 1, "out of memory");
        return false;
    }
    TPattrn* p = TPattrn::MkPtnLine(Line, *this, err);
    if (!p) return false;
    Append(p);
    return true;
}

TPtn* TPtn::Load(const std::string& PathName, Error& err) {
    TPtn* p = New(err);
    if (!p) {
        err.Path = PathName;
        return nullptr;
    }
    // Done also frees the lines appended so far and closes the file, so p must not be used after
    // this call.
    const auto failed = [p, &err, &PathName](Error why) -> TPtn* {
        p->Done();
        err = std::move(why);
        err.Path = PathName;
        return nullptr;
    };
    // A line refused: its number added to the refusal MkPtnLine made.
    const auto lineFailed = [&failed](int at, const std::string& line, Error why) {
        why.Line = at;
        if (line.size() == LineBuffer) why.What += " (only the first 80 characters of a line are read)";
        return failed(std::move(why));
    };

    // The header, read as one group and checked once.
    p->f.Open(PathName);
    const std::string line1 = p->f.ReadLine(LineBuffer);
    const std::string line2 = p->f.ReadLine(LineBuffer);
    // A file of only two lines leaves line3 empty, the same as a blank third line does.
    const std::string line3 = p->f.Eof() ? std::string() : p->f.ReadLine(LineBuffer);
    if (p->f.IOResult() != 0)
        return failed(FileRefusal(PtnIOError, 1, "the file cannot be opened for reading; expected a pattern file"));

    if (line3.empty()) {
        p->RedName = line1.substr(0, NameLength);
        p->BlueName = line2.substr(0, NameLength);
        p->NPtrns = 0;
    } else {
        const size_t blank = line1.find(' ');
        if (blank == std::string::npos) {
            // A single name goes to BlueName, and RedName stays empty.
            p->BlueName = line1.substr(0, NameLength);
        } else {
            // "Red Blue" has its blank at 3, giving RedName "Red"; the blue name starts at 4 and
            // may itself contain blanks, up to ten characters.
            p->RedName = line1.substr(0, std::min(blank, NameLength));
            const size_t blue = line1.find_first_not_of(' ', blank);
            if (blue != std::string::npos) p->BlueName = line1.substr(blue, NameLength);
        }
        if (pc::heap::MaxAvail() < HeaderReserve) return failed(FileRefusal(PtnOutOfMemory, 2, "out of memory"));
        Error why;
        if (!p->AddLine(line2, 0, why)) return lineFailed(2, line2, std::move(why));
        if (!p->AddLine(line3, 0, why)) return lineFailed(3, line3, std::move(why));
        p->NPtrns = 2;
    }

    while (!p->f.Eof()) {
        // Taken before the read moves the position on, so that a refusal names the line it is
        // about.
        const int at = p->f.Here().Line;
        const std::string line = p->f.ReadLine(LineBuffer);
        if (p->f.IOResult() != 0) return failed(FileRefusal(PtnIOError, at, "the line cannot be read"));
        Error why;
        // An empty line is refused by MkPtnLine, so a blank line among the patterns fails the
        // whole load instead of being skipped.
        if (!p->AddLine(line, LineReserve, why)) return lineFailed(at, line, std::move(why));
        p->NPtrns = int16_t(p->NPtrns + 1);
    }
    p->f.Close();
    return p;
}

}  // namespace probl
