// GetFileName: the directory listing in a pick window.
#include <algorithm>
#include <cstring>

#include "dialogs/dldir.h"
#include "dialogs/dldir_fit.h"
#include "dialogs/dlserv.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/heap.h"

namespace dldir {

namespace {

constexpr uint8_t DirAttr = pc::dos::Directory;

EntryRec* EntryAt(int index) { return entries.EntryTable + (index - 1); }
std::string NameOf(const EntryRec& e) { return std::string(e.Name, e.NameLen); }
bool IsDir(const EntryRec& e) { return (e.Attr & DirAttr) != 0; }

// Walks the search of Mask with Attr into the table: entries that are no
// volume label, whose directory bit is Attr's, other than ".". 0 when the
// search ran out (or the table is full), else the search's error.
int LoadEntries(const std::string& Mask, uint8_t Attr) {
    pc::dos::SearchRec s;
    int err = pc::dos::FindFirst(Mask, Attr, s);
    while (err == 0 && entries.EntryCount < entries.MaxEntries) {
        bool keep = !(s.Attr & pc::dos::VolumeID) && (s.Attr & DirAttr) == (Attr & DirAttr) && s.Name != ".";
        if (keep && s.Name.size() <= sizeof(EntryRec::Name)) {
            EntryRec& e = *EntryAt(++entries.EntryCount);
            e.Attr = s.Attr;
            e.NameLen = uint8_t(s.Name.size());
            std::memcpy(e.Name, s.Name.data(), s.Name.size());
            e.MarkerLen = 1;
            e.Marker[0] = IsDir(e) ? DirMarker : ' ';
        }
        err = pc::dos::FindNext(s);
    }
    if (err == 0 || err == pc::dos::PathNotFound || err == pc::dos::NoMoreFiles) return 0;
    return err;
}

bool EntryBefore(const EntryRec& a, const EntryRec& b) {
    if (options.SeparateDirs && IsDir(a) != IsDir(b)) return IsDir(a);
    return dlserv::CompString(NameOf(a), NameOf(b)) == dlserv::Less;
}

void SortEntries() { std::sort(entries.EntryTable, entries.EntryTable + entries.EntryCount, EntryBefore); }

uint16_t FirstFileEntry() {
    for (int i = 1; i <= entries.EntryCount; ++i)
        if (!IsDir(*EntryAt(i))) return uint16_t(i);
    return 1;
}

// " " + name + marker, the name in the screen's code page and cut to the
// shown width (ShownName). Directories ask for the alternate colours.
std::string EntryText(uint16_t Item) {
    const EntryRec& e = *EntryAt(Item);
    std::string name = pc::cp866::NameToScreen(NameOf(e));
    bool dir = IsDir(e);
    if (!options.ShowExtension && name != "..") {
        name = SetExtension(name, "");
        if (!name.empty() && name.back() == '.') name.pop_back();
    }
    if (dir ? !options.DirsUpper : !options.FilesUpper) name = dlserv::StLocase(name);
    name = ShownName(name, size_t(NameWidth()));
    if (dir) dlpick::options.AltPickAttr = true;
    return " " + name + std::string(e.Marker, e.MarkerLen);
}

// The top edge of the list shows " " + ListMask + " " in the screen's code
// page; a path too long for it keeps its end, after a "~".
std::string ListHeader(const std::string& listMask, int width) {
    const std::string shown = pc::cp866::NameToScreen(listMask);
    std::string h = " " + shown + " ";
    if (int(h.size()) <= width || width < 4) return h;
    return " ~" + shown.substr(shown.size() - size_t(width - 3)) + " ";
}

// What a mask without wildcards means: true to list it; otherwise Code and
// FName hold the answer.
bool CheckTypedName(const std::string& Mask, const std::string& ListMask, std::string& FName, uint8_t FileAttr,
                    uint16_t& Code) {
    Code = CodeChosen;
    if (IsMaskOrEmpty(Mask)) return true;
    pc::dos::SearchRec s;
    int err = pc::dos::FindFirst(ListMask, FileAttr, s);
    if (err == 0) return true;  // Mask is a directory
    auto typedFile = [&] {
        FName = options.ReturnCompletePath ? CompleteFileName(Mask) : Mask;
        if (!PathExists(FName)) Code = CodeNoFile;
    };
    if (err == pc::dos::PathNotFound) {
        pc::dos::SearchRec t;
        if (pc::dos::FindFirst(Mask, FileAttr, t) == pc::dos::PathNotFound) Code = CodeNoPath;
        else typedFile();
    } else if (err == pc::dos::NoMoreFiles) {
        char last = Mask.back();
        if (last == ':' || last == '/') Code = CodeNoMatch;
        else typedFile();
    } else {
        Code = uint16_t(err);
    }
    return false;
}

// The entry table and the pick list's column count for one listing.
struct Listing {
    size_t bytes = 0;
    uint8_t savedMatrix = dlpick::options.PickMatrix;
    bool Open(uint16_t n, uint8_t cols) {
        bytes = size_t(n) * EntryRecSize;
        entries.EntryTable = static_cast<EntryRec*>(pc::heap::GetMem(bytes));
        if (!entries.EntryTable) return false;
        entries.MaxEntries = n;
        dlpick::options.PickMatrix = cols;
        return true;
    }
    ~Listing() {
        dlpick::options.PickMatrix = savedMatrix;
        if (entries.EntryTable) pc::heap::FreeMem(entries.EntryTable, bytes);
        entries.EntryTable = nullptr;
    }
};

// Whether mask is to be listed: with ChDirMode a name without wildcards is
// a directory to enter, otherwise CheckTypedName says. When not, code (and
// FName) hold the answer.
bool ToBeListed(const std::string& mask, const std::string& listMask, uint8_t fileAttr, std::string& FName,
                uint16_t& code) {
    if (options.ChDirMode) {
        if (IsMaskOrEmpty(mask)) return true;
        code = uint16_t(EnterDirectory(mask));
        return false;
    }
    return CheckTypedName(mask, listMask, FName, fileAttr, code);
}

// The entries of the directory fullDir that match listMask, sorted, in the
// table; with ChDirMode after entering it, dir then naming the current
// directory. 0, CodeNoMatch when nothing matches, or the error.
uint16_t ListDirectory(const std::string& fullDir, const std::string& listMask, uint8_t fileAttr, std::string& dir) {
    entries.EntryCount = 0;
    if (options.ChDirMode) {
        int err = EnterDirectory(fullDir);
        if (err != 0) return uint16_t(err);
        pc::dos::GetDir(dir);
    }
    // Directories first, so that ".." and the way into them are listed even
    // when the files alone would fill the table.
    int err = 0;
    if (fileAttr & DirAttr) err = LoadEntries(JoinPath(fullDir, "*.*"), fileAttr);
    if (err == 0) err = LoadEntries(listMask, fileAttr & ~DirAttr);
    if (err != 0) return uint16_t(err);
    if (entries.EntryCount == 0) return CodeNoMatch;
    SortEntries();
    return 0;
}

// Where the list's window stands on the screen.
struct ListPlace {
    uint8_t xLow, yLow, xHigh, yHigh;
    const dlpick::PickColorArray& colors;
};

// Lists one directory after the other, from listMask's on, until a name is
// chosen or the list is left: Enter on a directory opens it, on a file
// chooses it, Space chooses the entry under the highlight.
uint16_t Browse(std::string listMask, uint8_t fileAttr, const ListPlace& at, std::string& FName) {
    const std::string namePart = NamePart(listMask);
    for (;;) {
        std::string dir = DirectoryPart(listMask);
        const std::string fullDir = ResolveDirectory(dir);
        listMask = JoinPath(fullDir, namePart);
        if (uint16_t code = ListDirectory(fullDir, listMask, fileAttr, dir); code != 0) return code;

        uint16_t choice = options.SeparateDirs ? FirstFileEntry() : 1;
        const std::string header = ListHeader(listMask, at.xHigh - at.xLow - 2);
        if (!dlpick::PickWindow(EntryText, entries.EntryCount, at.xLow, at.yLow, at.xHigh, at.yHigh, at.colors, header,
                                choice))
            return CodeNoMemory;

        const uint8_t cmd = dlpick::input.PickCmdNum;
        if (cmd != dlpick::PKSSelect && cmd != dlpick::PKSProbe) return CodeChosen;
        const EntryRec& e = *EntryAt(choice);
        if (cmd == dlpick::PKSSelect && IsDir(e)) {
            listMask = JoinPath(JoinPath(fullDir, NameOf(e)), namePart);
            continue;
        }
        // The name is returned as it stands: a name without extension gets no
        // trailing ".", which here would name another file.
        FName = JoinPath(options.ReturnCompletePath ? fullDir : dir, NameOf(e));
        return CodeChosen;
    }
}

}  // namespace

uint16_t GetFileName(const std::string& Mask, uint8_t FileAttr, uint8_t XLow, uint8_t YLow, uint8_t YHigh,
                     uint8_t PickCols, const dlpick::PickColorArray& Colors, std::string& FName) {
    FName = "";
    // The mask keeps its case: the path in it names real directories, and
    // the search matches names without regard to case anyway. It is typed
    // text, so its names are taken to UTF-8 as the file system has them.
    const std::string mask = pc::cp866::NameFromScreen(Mask);
    const std::string listMask = MaskOrAllFiles(mask);
    entries.EntryCount = 0;
    uint16_t code = CodeChosen;
    if (!ToBeListed(mask, listMask, FileAttr, FName, code)) return code;

    // The window's width follows the mask as given, not the resolved path
    // its header shows.
    const int maskWidth = int(pc::cp866::NameToScreen(listMask).size());
    const std::optional<ListWindow> window = FitListWindow(PickCols, XLow, maskWidth, ItemWidth() + 1);
    if (!window) return CodeNoRoom;
    const uint16_t maxEntries = EntriesThatFit(int64_t(window->xHigh - XLow) * (YHigh - YLow) * 2,
                                               pc::heap::MaxAvail());
    if (maxEntries == 0) return CodeNoMemory;
    Listing table;
    if (!table.Open(maxEntries, uint8_t(window->cols))) return CodeNoMemory;
    return Browse(listMask, FileAttr, {XLow, YLow, uint8_t(window->xHigh), YHigh, Colors}, FName);
}

}  // namespace dldir
