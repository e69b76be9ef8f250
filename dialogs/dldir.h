// Unit DlDir: the file chooser. A directory listing in a pick window from
// which the user picks a file (FileName) or, in Mapsmith, the directory to
// work in (DirName); the listing itself (GetFileName) and the expansion of a
// name to a full path (CompleteFileName).
//
// The file system is one drive, shown as "C:", whose root is "/". Paths use
// "/"; names keep the case the file system reports and are never cut, so a
// returned path opens the very file that was listed. Masks match names
// without regard to case. Names are UTF-8 on disk and code page 866 on the
// screen: the list and its header show them converted, a mask given to
// GetFileName is typed text (code page 866), and every returned path holds
// the real bytes of the names.
#pragma once
#include <cstdint>
#include <string>

#include "dialogs/dlpick.h"

namespace dldir {

// --- options (changed only by DirName) -------------------------------------------
struct Options {
    bool SeparateDirs = true;        // directories first; the first file highlighted
    bool DirsUpper = true;           // true: directory names as reported; false: shown in lower case
    bool FilesUpper = true;          // true: file names as reported; false: shown in lower case
    bool ShowExtension = true;       // false: names shown without extension (".." excepted)
    bool ReturnCompletePath = true;  // the result is built on the resolved directory
    bool ChDirMode = false;          // browsing changes the current directory
};

inline Options options;

// The right edge beyond which the pick window never extends.
constexpr int ScreenWidth = 80;
// A directory's marker in the list.
constexpr char DirMarker = '/';
// The colours of FileName's list: window, frame, header, selected,
// alternate normal, alternate highlighted.
inline const dlpick::PickColorArray ChooserColors = {0x70, 0x7F, 0x7F, 0x1E, 0x70, 0x1E};

// Result codes of GetFileName.
constexpr uint16_t CodeChosen = 0;    // a name (or nothing) was chosen
constexpr uint16_t CodeNoPath = 1;    // the path of a typed name does not exist
constexpr uint16_t CodeNoMatch = 2;   // no entry matches
constexpr uint16_t CodeNoFile = 3;    // a typed name names no existing file
constexpr uint16_t CodeNoMemory = 4;  // no memory for the entries, or the list cannot open
constexpr uint16_t CodeNoRoom = 5;    // not even one column fits

// --- the entry table ---------------------------------------------------------------
// One directory entry: attribute byte, the whole name (a length byte and up
// to 255 characters, the longest name the file system has) and the marker
// ("/" for a directory, " " for a file).
struct EntryRec {
    uint8_t Attr;
    uint8_t NameLen;
    char Name[255];
    uint8_t MarkerLen;
    char Marker[1];
};
constexpr size_t EntryRecSize = sizeof(EntryRec);
static_assert(EntryRecSize == 259);
constexpr uint16_t MostEntries = 500;

struct Entries {
    // One heap block of MaxEntries records while GetFileName runs.
    EntryRec* EntryTable = nullptr;
    uint16_t MaxEntries = 0;
    // Entries of the last listing.
    uint16_t EntryCount = 0;
};

inline Entries entries;

// Shown width of a name and of an item (a leading blank and the marker).
inline int NameWidth() { return options.ShowExtension ? 12 : 8; }
inline int ItemWidth() { return NameWidth() + 2; }

// --- the chooser ---------------------------------------------------------------------
// Full-screen chooser: the chosen file's full path, or "" when the user gave up.
std::string FileName(const std::string& Prompt, const std::string& Ext);
// The directory in which the user chose, or ""; the current directory is
// left as it was.
std::string DirName(const std::string& Prompt, const std::string& Ext);
// Lists the entries matching Mask (with directories when FileAttr has
// $10) in a pick window at column XLow, row YLow, bottom bound YHigh, with
// PickCols columns; a result code, and FName.
uint16_t GetFileName(const std::string& Mask, uint8_t FileAttr, uint8_t XLow, uint8_t YLow, uint8_t YHigh,
                     uint8_t PickCols, const dlpick::PickColorArray& Colors, std::string& FName);
// The resolved directory and the name of Name.
std::string CompleteFileName(const std::string& Name);

// --- path routines -------------------------------------------------------------------
bool PathExists(const std::string& Name);
// DotPos: position (1-based) of the last "." (0 if none); true when there is
// one and no "/" follows it.
bool FindExtensionDot(const std::string& Name, int& DotPos);
std::string SetExtension(const std::string& Name, const std::string& Ext);
// The text after the last "/".
std::string NamePart(const std::string& Path);
// Up to 3 characters after the extension dot.
std::string ExtensionPart(const std::string& Name);
// The directory of Path: "" without a "/", "/" for a name in the root.
std::string DirectoryPart(const std::string& Path);
// Dir with a trailing "/" (unchanged when it ends in one, or is "").
std::string WithSlash(const std::string& Dir);
bool MaskHasWildcards(const std::string& Path);
std::string JoinPath(const std::string& Dir, const std::string& Name);
std::string MaskOrAllFiles(const std::string& Mask);
// The full path of Dir ("/" for the root), or Dir itself when it cannot be
// entered; the current directory is left as it was.
std::string ResolveDirectory(const std::string& Dir);
// Changes to Dir (back to where it was on failure); 0 or the error.
int EnterDirectory(const std::string& Dir);
bool IsMaskOrEmpty(const std::string& Name);
// Name cut to Width characters for the list: "~" stands for the cut-out
// part, before the extension when the extension is short enough to keep
// ("separab~.map"), else at the end.
std::string ShownName(const std::string& Name, size_t Width);

}  // namespace dldir
