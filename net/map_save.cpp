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
#include "screen/tograph.h"

namespace net {

namespace {

// The weight k in the file's encoding.
void PutWeight(RealType v, uint8_t* p) {
#if defined(NET_REAL6)
    uint8_t r[6];
    real6::ToBytes(v, r);
    if (state.Prefix.MapTag == 129)
        std::memcpy(p, r, 6);
    else
        real6::RealToSingle(r, p);
#else
    if (state.Prefix.MapTag == 129)
        real6::ToBytes(real6::Real(double(v)), p);
    else
        std::memcpy(p, &v, 4);
#endif
}

// The whole file: header as read, weights, Count.
std::vector<uint8_t> MapBytes() {
    std::vector<uint8_t> out(size_t(state.HeaderSize) + size_t(state.SynapsCount) * size_t(state.RealSize) + 4);
    std::memcpy(out.data(), state.Prefix.MapHeader, size_t(state.HeaderSize));
    uint8_t* p = out.data() + state.HeaderSize;
    for (int k = 0; k < state.SynapsCount; ++k, p += state.RealSize) PutWeight(state.X[k], p);
    uint32_t c = uint32_t(state.Count);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(c >> (8 * i));
    return out;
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

bool SAVENET(const NetSaveFile& f) {
    if (!state.X || (state.Prefix.MapTag != 0 && state.Prefix.MapTag != 129)) {
        tograph::ErrMess(" Can't save the map: no network is loaded. ");
        return false;
    }
    // A map that is a link is replaced where the link leads, and the link
    // stays.
    std::string path;
    if (!pc::dos::FollowLinks(f.Name, path)) {
        tograph::ErrMess(" Can't save the map: its links go round in a loop. ");
        return false;
    }
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0;
    if (exists && access(path.c_str(), W_OK) != 0 && errno != EROFS) {
        tograph::ErrMess(" Can't save the map: the file is read-only. ");
        return false;
    }
    // The bytes after the map that was read are kept, with the whole old
    // file, before the first save drops them.
    const bool keepOld = !state.LongMapFile.empty() && state.LongMapFile == f.Name;
    if (keepOld && !pc::dos::KeepCopy(path, path + "~")) {
        const int err = errno;
        tograph::ErrMess(err == ENOSPC || err == EDQUOT ? WriteFailure(err)
                                                        : " Can't save the map: can't keep a copy of the old file. ");
        return false;
    }

    std::vector<uint8_t> bytes = MapBytes();
    pc::dos::NewFile out;
    if (!out.Create(dir, base)) {
        tograph::ErrMess(CreateFailure(errno));
        return false;
    }
    if (exists) out.SetMode(old.st_mode & 07777);  // the old file's permission bits carry over
    errno = 0;
    if (!out.Write(bytes.data(), bytes.size())) {
        int err = errno;
        out.Discard();
        tograph::ErrMess(WriteFailure(err));
        return false;
    }
    if (!out.Commit()) {
        tograph::ErrMess(ReplaceFailure(errno));
        return false;
    }
    if (keepOld) state.LongMapFile.clear();
    return true;
}

}  // namespace net
