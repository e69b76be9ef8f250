// The file services of the emulated PC, in the form the programs call them:
// directory search with a mask and an attribute byte, attributes, the
// current directory, and files opened, created, read, written and erased.
//
// This machine has one drive, C:, whose root is "/". Paths use "/". Masks
// match names case-insensitively, "*" and "?" in the name and in the
// extension (the text after the last "."), "*.*" matching every name. Names
// beginning with "." other than "." and ".." are hidden and never found.
// Every directory but the root holds the entries "." and "..". Only
// directories and regular files (and links to them) are found or opened:
// FIFOs, devices and sockets are left out, since opening or reading them
// could block or never end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc::dos {

// Error numbers.
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int InvalidDrive = 15;
constexpr int NoMoreFiles = 18;

// Attribute bits.
constexpr uint8_t ReadOnly = 0x01;
constexpr uint8_t Hidden = 0x02;
constexpr uint8_t SysFile = 0x04;
constexpr uint8_t VolumeID = 0x08;
constexpr uint8_t Directory = 0x10;
constexpr uint8_t Archive = 0x20;
constexpr uint8_t AnyFile = 0x3F;

struct SearchRec {
    uint8_t Attr = 0;
    int64_t Size = 0;
    std::string Name;  // the whole name as the file system has it
    // search state
    std::vector<std::pair<std::string, uint8_t>> found;
    size_t next = 0;
};

// Find first / find next. Files are always found; directories only when
// attr has Directory. Entries come in byte order of their names. Result: 0,
// PathNotFound when the mask's directory does not exist, NoMoreFiles.
int FindFirst(const std::string& mask, uint8_t attr, SearchRec& s);
int FindNext(SearchRec& s);

// Attributes of a file or directory (0 or an error number).
int GetFAttr(const std::string& path, uint8_t& attr);

// The current directory, a full path beginning with "/".
int GetDir(std::string& dir);

// Changes the current directory. "" does nothing and succeeds; "C:" or
// "c:" selects the one drive (success), any other "X:" gives InvalidDrive.
int ChDir(const std::string& path);

// Case-insensitive match of a name against a mask.
bool MatchMask(const std::string& mask, const std::string& name);

// A file of bytes.
class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file (or a link to one) for reading; false,
    // at once, for anything else (a directory, a FIFO, a device).
    bool OpenRead(const std::string& path);
    // The same for reading and writing.
    bool OpenReadWrite(const std::string& path);
    // Creates the file, or truncates it, for reading and writing.
    bool Create(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes read (0 at the end or on an error).
    size_t Read(void* buf, size_t n);
    // True when all n bytes were written.
    bool Write(const void* buf, size_t n);
    // Writes buffered data to the device; true on success.
    bool Sync();
    // True when the file was open and closed without an error.
    bool Close();
    // Creates a new file for reading and writing; false when anything (a
    // file, a directory, a link) is already there.
    bool CreateNew(const std::string& path);

private:
    int fd_ = -1;
};

bool Erase(const std::string& path);
// Renames from over to (replacing it in one step).
bool Rename(const std::string& from, const std::string& to);

}  // namespace pc::dos
