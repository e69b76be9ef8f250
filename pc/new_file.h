// A file written whole beside another and only then put in its place, in
// one step: the safe replace of a file that other programs may be writing
// or reading at the same time.
//
// The new file has no name while it is written (O_TMPFILE) where the file
// system allows it, so a program killed meanwhile leaves nothing behind;
// elsewhere it is created under a name of its own, exclusively. It is
// named, when complete, with the first free name of TempName (never
// through a link: a name that is there, link or not, is skipped) and then
// renamed over the file it replaces. A program killed between the naming
// and the rename leaves its file under that name; the next new file beside
// the same file removes it. A run that ends at once calls the new files
// off (NewFiles), so that it leaves no such name behind.
#pragma once
#include <sys/types.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace pc::dos {

// How many names a new file beside NAME may take.
constexpr int TempNames = 16;
// Name k (0 .. TempNames-1) of a new file beside Dir + Base, in Dir:
// ".BASE.PID.K", hidden, and unique to this process.
std::string TempName(const std::string& Dir, const std::string& Base, int k);

// Path with the links at its end followed to the file they lead to; a
// relative link is read from the link's directory. A path that is no link
// comes back as it is. False for a chain of more than 40 links.
bool FollowLinks(const std::string& Path, std::string& Target);

// Removes the new files beside Dir + Base that a program killed while
// naming or renaming one left behind: regular files of this user under a
// TempName whose process no longer runs. Links and the files of running
// programs are left alone.
void RemoveStaleNewFiles(const std::string& Dir, const std::string& Base);

// The new files of this run that have a name but are not yet renamed over
// the file they replace. Their naming, renaming and removal are done under
// its lock, so that a run that has to end at once (a second close of the
// window) can call them off: their names are removed, and from then on no
// new file gets a name or replaces a file. Every file then either is in
// its place or has left nothing behind. It lives until the process ends.
class NewFiles {
public:
    // Gives a new file its name: make() creates it, false with errno when it
    // cannot. False with ECANCELED, without calling make, once called off.
    bool Name(const std::string& name, const std::function<bool()>& make);
    // Renames the new file name over target and tells the run's save
    // (pc::SaveState). False with errno, ECANCELED once called off.
    bool Replace(const std::string& name, const std::string& target);
    // Removes the new file name.
    void Remove(const std::string& name);
    // Calls the new files off when decide(), asked under the lock, says so;
    // true then.
    bool CallOffIf(const std::function<bool()>& decide);
    void CallOff() {
        CallOffIf([] { return true; });
    }

private:
    std::mutex m_;
    bool calledOff_ = false;
    std::set<std::string> names_;
};
NewFiles& newFiles();

class NewFile {
public:
    NewFile() = default;
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the new file that is to replace Dir + Base (Dir empty or
    // ending in "/"), unnamed where the file system allows it, after
    // RemoveStaleNewFiles. False, with errno set, when no file can be
    // created there.
    bool Create(const std::string& Dir, const std::string& Base);
    // The same, always under a name of its own (the form for file systems
    // without unnamed files).
    bool CreateNamed(const std::string& Dir, const std::string& Base);
    // True when all n bytes were written.
    bool Write(const void* buf, size_t n);
    // The permission bits of the file.
    bool SetMode(mode_t Mode);
    // Puts the whole file on the device, names it and renames it over Dir +
    // Base. False, with errno set, when any step fails; the new file is
    // gone again and the old one as it was.
    bool Commit();
    // Closes and removes the new file; nothing when there is none.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // The name it has now ("" while it has none).
    const std::string& Name() const { return name_; }

private:
    // Opens a new file under the first free TempName.
    bool OpenNamed(const std::string& Dir, const std::string& Base);
    // Gives the unnamed file the first free TempName.
    bool Link();

    int fd_ = -1;
    std::string dir_, base_, name_;
};

// Keeps a whole copy of the file at Path, with its permission bits, as
// CopyPath (which is replaced as above when it is there). True when the
// copy is complete; also when there is no file at Path to keep.
bool KeepCopy(const std::string& Path, const std::string& CopyPath);

}  // namespace pc::dos
