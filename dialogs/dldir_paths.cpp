// The path routines of the file chooser.
#include "dialogs/dldir.h"
#include "pc/dos.h"

namespace dldir {

namespace {

// The path delimiters: "/" and #0, which the last character of an empty
// string is taken to be.
bool IsDelimiter(char c) { return c == '/' || c == '\0'; }
char LastChar(const std::string& s) { return s.empty() ? '\0' : s.back(); }

}  // namespace

bool PathExists(const std::string& Name) {
    if (Name.empty()) return false;
    uint8_t attr = 0;
    return pc::dos::GetFAttr(Name, attr) == 0;
}

bool FindExtensionDot(const std::string& Name, int& DotPos) {
    size_t p = Name.rfind('.');
    DotPos = p == std::string::npos ? 0 : int(p) + 1;
    return DotPos != 0 && Name.find('/', p) == std::string::npos;
}

std::string SetExtension(const std::string& Name, const std::string& Ext) {
    int dot = 0;
    if (FindExtensionDot(Name, dot)) return Name.substr(0, size_t(dot)) + Ext;
    return Name + "." + Ext;
}

std::string NamePart(const std::string& Path) {
    size_t p = Path.rfind('/');
    return p == std::string::npos ? Path : Path.substr(p + 1);
}

std::string ExtensionPart(const std::string& Name) {
    int dot = 0;
    if (!FindExtensionDot(Name, dot)) return "";
    return Name.substr(size_t(dot), 3);
}

std::string DirectoryPart(const std::string& Path) {
    size_t p = Path.rfind('/');
    if (p == std::string::npos) return "";
    if (p == 0) return "/";
    return Path.substr(0, p);
}

std::string WithSlash(const std::string& Dir) { return IsDelimiter(LastChar(Dir)) ? Dir : Dir + "/"; }

bool MaskHasWildcards(const std::string& Path) { return NamePart(Path).find_first_of("*?") != std::string::npos; }

std::string JoinPath(const std::string& Dir, const std::string& Name) { return WithSlash(Dir) + Name; }

std::string MaskOrAllFiles(const std::string& Mask) { return MaskHasWildcards(Mask) ? Mask : JoinPath(Mask, "*.*"); }

std::string ResolveDirectory(const std::string& Dir) {
    // The machine has one drive, so the drive's own current directory and
    // the current directory are the same one.
    std::string here;
    if (pc::dos::GetDir(here) != 0) return Dir;
    std::string result = Dir;
    if (pc::dos::ChDir(Dir) == 0) {
        std::string there;
        if (pc::dos::GetDir(there) == 0) result = there;
    }
    pc::dos::ChDir(here);
    return result;
}

int EnterDirectory(const std::string& Dir) {
    std::string here;
    int got = pc::dos::GetDir(here);
    int err = pc::dos::ChDir(Dir);
    if (err != 0 && got == 0) pc::dos::ChDir(here);
    return err;
}

std::string ShownName(const std::string& Name, size_t Width) {
    if (Name.size() <= Width || Width < 2) return Name;
    // An extension of up to half the width stays whole, after at least one
    // character of the name and the "~": "separab~.map".
    const size_t dot = Name.rfind('.');
    if (dot != std::string::npos && dot > 0 && Name.size() - dot <= Width / 2) {
        const std::string ext = Name.substr(dot);
        return Name.substr(0, Width - 1 - ext.size()) + "~" + ext;
    }
    return Name.substr(0, Width - 1) + "~";
}

bool IsMaskOrEmpty(const std::string& Name) { return Name.empty() || MaskHasWildcards(Name); }

std::string CompleteFileName(const std::string& Name) {
    return JoinPath(ResolveDirectory(DirectoryPart(Name)), NamePart(Name));
}

}  // namespace dldir
