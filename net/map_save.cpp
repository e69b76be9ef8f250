// SAVENET: the loaded network written back to its map file, in the encoding
// it was read in. The map is written whole to a new file beside the old one
// and renamed over it only when every byte is on the disk, so a failed save
// (disk full, no permission) leaves the previous map as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "net/net_private.h"
#include "net/real6.h"
#include "pc/dos.h"
#include "screen/tograph.h"

namespace net {

namespace {

// The weight k in the file's encoding.
void PutWeight(RealType v, uint8_t* p) {
#if defined(NET_REAL6)
    uint8_t r[6];
    real6::ToBytes(v, r);
    if (MapTag == 129)
        std::memcpy(p, r, 6);
    else
        real6::RealToSingle(r, p);
#else
    if (MapTag == 129)
        real6::ToBytes(real6::Real(double(v)), p);
    else
        std::memcpy(p, &v, 4);
#endif
}

// The whole file: header as read, weights, Count.
std::vector<uint8_t> MapBytes() {
    std::vector<uint8_t> out(size_t(HeaderSize) + size_t(SynapsCount) * size_t(RealSize) + 4);
    std::memcpy(out.data(), MapHeader, size_t(HeaderSize));
    uint8_t* p = out.data() + HeaderSize;
    for (int k = 0; k < SynapsCount; ++k, p += RealSize) PutWeight(X[k], p);
    uint32_t c = uint32_t(Count);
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

// Makes the rename itself durable; a failure here loses nothing written.
void SyncDirectory(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool SAVENET(const NetSaveFile& f) {
    if (!X || (MapTag != 0 && MapTag != 129)) {
        tograph::ErrMess(" Can't save the map: no network is loaded. ");
        return false;
    }
    const std::string& path = f.Name;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "." + base + ".new";

    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0;
    if (exists && access(path.c_str(), W_OK) != 0 && errno != EROFS) {
        tograph::ErrMess(" Can't save the map: the file is read-only. ");
        return false;
    }

    std::vector<uint8_t> bytes = MapBytes();
    pc::dos::File out;
    if (!out.Create(temp)) {
        tograph::ErrMess(CreateFailure(errno));
        return false;
    }
    if (exists) chmod(temp.c_str(), old.st_mode & 07777);
    errno = 0;
    bool written = out.Write(bytes.data(), bytes.size()) && out.Sync();
    int err = errno;
    if (!out.Close() && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        pc::dos::Erase(temp);
        tograph::ErrMess(WriteFailure(err));
        return false;
    }
    if (!pc::dos::Rename(temp, path)) {
        pc::dos::Erase(temp);
        tograph::ErrMess(" Can't save the map: can't replace the old file. ");
        return false;
    }
    SyncDirectory(dir);
    return true;
}

}  // namespace net
