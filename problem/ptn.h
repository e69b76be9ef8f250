// The pattern file: the task description (TPtn) with the names of the two
// classes, the fields of the example vector (one TPattrn per pattern line),
// the entry size and the list of entries that may be blanked out as
// unknown. state.Ptn points to the description in force.
//
// Objects and labels live on the emulated heap (pc::heap) and are freed
// with the size they were allocated with. The constructors yield nullptr
// after a failure, which comes back as a net::Error (the message Teacher
// shows, and where in the file and why).
#pragma once
#include <cstdint>
#include <string>

#include "net/error.h"
#include "text/text_file.h"

namespace probl {

using net::Error;

constexpr int MaxEntries = 64;  // the largest entry size (the net's MaxSize)

class TPtn;

// One pattern line: a field of NVal entries after the NValBeg entries of the
// lines before it, with its label.
class TPattrn {
public:
    // Parses one line against Owner and updates Owner's totals; the line is
    // not linked into Owner's list. nullptr after a failure (err; its
    // column is set, its line is the caller's), Owner then unchanged.
    static TPattrn* MkPtnLine(const std::string& Line, TPtn& Owner, Error& err);
    // Frees the label and the object.
    void Done();

    // The label: the rest of the line behind the count, from the blank on.
    std::string Label() const;

    int16_t NVal = 0;
    int16_t NValBeg = 0;
    uint8_t* Text = nullptr;  // length byte and characters, length + 1 bytes on the heap
    TPattrn* Next = nullptr;

private:
    TPattrn() = default;
    ~TPattrn() = default;
};

class TPtn {
public:
    // Reads the pattern file PathName; nullptr after a failure (err).
    static TPtn* Load(const std::string& PathName, Error& err);
    // The default task of n fields of one entry, n asked in a dialog (and a
    // shortage of memory shown); nullptr when the user cancels.
    static TPtn* Make();
    // Closes f, destroys the pattern lines and frees the object.
    void Done();

    std::string RedName;   // at most 10 characters
    std::string BlueName;  // at most 10 characters
    int16_t NeuFieldLeng = 6;
    int16_t NPtrns = 0;
    int16_t EntrySize = 0;
    int16_t HardNeurons = 0;
    int16_t HoleList[MaxEntries] = {};  // HoleList[k-1]: the k-th hole-able position (1-based)
    TPattrn* FirstPattrn = nullptr;
    TPattrn* LastPattrn = nullptr;
    text::TextFile f;

    // Appends a line built by MkPtnLine behind LastPattrn.
    void Append(TPattrn* p);

private:
    friend class TPattrn;
    TPtn() = default;
    ~TPtn() = default;
    // A new empty description on the heap, or nullptr (err).
    static TPtn* New(Error& err);
    // Builds the line and appends it after the free-memory check of need
    // bytes; false after a failure (err).
    bool AddLine(const std::string& Line, size_t need, Error& err);
};

// The messages of this part.
inline constexpr char IncorrectPtn[] = "Incorrect Ptn-file";
inline constexpr char PtnOutOfMemory[] = "Out of memory!";
inline constexpr char PtnIOError[] = "I/O error on ptn-file reading";

}  // namespace probl
