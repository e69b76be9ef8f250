// SAVENET: the loaded network written back to its map file, in the encoding
// it was read in. The map is written whole to a new file of its own beside
// the old one and renamed over it only when every byte is on the disk, so a
// failed save (disk full, no permission) leaves the previous map as it was,
// and two programs saving one map leave one of the two maps whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "net/net.h"
#include "net/real6.h"
#include "pc/new_file.h"

namespace net {

namespace {

// The weight k in the file's encoding.
template <class R>
void PutWeight(const Net<R>& net, R v, uint8_t* p) {
    if constexpr (IsReal6<R>) {
        uint8_t r[6];
        real6::ToBytes(v, r);
        if (net.Prefix.MapTag == 129) std::memcpy(p, r, 6);
        else real6::RealToSingle(r, p);
    } else {
        if (net.Prefix.MapTag == 129) real6::ToBytes(real6::Real(double(v)), p);
        else std::memcpy(p, &v, 4);
    }
}

// The whole file: header as read, weights, Count.
template <class R>
std::vector<uint8_t> MapBytes(const Net<R>& net) {
    std::vector<uint8_t> out(size_t(net.HeaderSize) + size_t(net.SynapsCount) * size_t(net.RealSize) + 4);
    std::memcpy(out.data(), net.Prefix.MapHeader, size_t(net.HeaderSize));
    uint8_t* p = out.data() + net.HeaderSize;
    for (int k = 0; k < net.SynapsCount; ++k, p += net.RealSize) PutWeight(net, net.X[k], p);
    uint32_t c = uint32_t(net.Count);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(c >> (8 * i));
    return out;
}

// A failed save: the message, what failed and the system's error number.
Error SaveFailure(const char* message, const std::string& what, const std::string& path, int err = 0) {
    Error e = Failure(message, what, path);
    e.Errno = err;
    if (err) e.What += std::string(": ") + std::strerror(err);
    return e;
}

const char* CreateFailure(int err) {
    if (err == EROFS) return " Can't save the map: the disk is read-only. ";
    if (err == EACCES || err == EPERM) return " Can't save the map: no permission in its directory. ";
    if (err == ENOSPC || err == EDQUOT) return " Can't save the map: disk full. ";
    return " Can't save the map: can't create a file beside it. ";
}

const char* WriteFailure(int err) {
    if (err == ENOSPC || err == EDQUOT) return " Can't save the map: disk full. ";
    return " Can't save the map: write error. ";
}

const char* ReplaceFailure(int err) {
    if (err == EEXIST) return CreateFailure(err);  // every name beside it is taken
    if (err == ENOSPC || err == EDQUOT || err == EIO) return WriteFailure(err);
    return " Can't save the map: can't replace the old file. ";
}

}  // namespace

template <class R>
Error SAVENET(Net<R>& net, const NetSaveFile& f) {
    if (!net.X || (net.Prefix.MapTag != 0 && net.Prefix.MapTag != 129))
        return SaveFailure(" Can't save the map: no network is loaded. ", "no network is loaded", f.Name);
    // A map that is a link is replaced where the link leads, and the link
    // stays.
    std::string path;
    if (!pc::dos::FollowLinks(f.Name, path))
        return SaveFailure(" Can't save the map: its links go round in a loop. ", "its links go round in a loop",
                           f.Name);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0;
    if (exists && access(path.c_str(), W_OK) != 0 && errno != EROFS)
        return SaveFailure(" Can't save the map: the file is read-only. ", "the file is read-only", f.Name, errno);
    // The bytes after the map that was read are kept, with the whole old
    // file, before the first save drops them.
    const bool keepOld = !net.LongMapFile.empty() && net.LongMapFile == f.Name;
    if (keepOld && !pc::dos::KeepCopy(path, path + "~")) {
        const int err = errno;
        return SaveFailure(err == ENOSPC || err == EDQUOT ? WriteFailure(err)
                                                          : " Can't save the map: can't keep a copy of the old file. ",
                           "cannot keep the old file as " + path + "~", f.Name, err);
    }

    std::vector<uint8_t> bytes = MapBytes(net);
    pc::dos::NewFile out;
    if (!out.Create(dir, base)) {
        const int err = errno;
        return SaveFailure(CreateFailure(err), "cannot create a file beside it", f.Name, err);
    }
    if (exists) out.SetMode(old.st_mode & 07777);  // the old file's permission bits carry over
    errno = 0;
    if (!out.Write(bytes.data(), bytes.size())) {
        int err = errno;
        out.Discard();
        return SaveFailure(WriteFailure(err), "cannot write the new map", f.Name, err);
    }
    if (!out.Commit()) {
        const int err = errno;
        return SaveFailure(ReplaceFailure(err), "cannot put the new map in place of the old one", f.Name, err);
    }
    if (keepOld) net.LongMapFile.clear();
    return {};
}

template Error SAVENET<RealType>(Net<RealType>&, const NetSaveFile&);
template Error SAVENET<Single>(Net<Single>&, const NetSaveFile&);

}  // namespace net
