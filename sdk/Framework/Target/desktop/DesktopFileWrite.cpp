#include "Target/desktop/DesktopFileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool WriteAll(int fd, const char *bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void SetReason(std::string *reason, const char *step, int error) {
    if (reason) *reason = std::string(step) + ": " + strerror(error);
}

}  // namespace

bool WriteFileAtomically(const std::string &path, const void *bytes, size_t size, std::string *reason) {
    const std::string temp = path + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetReason(reason, "cannot create the temporary file", errno);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const char *>(bytes), size);
    if (!ok) SetReason(reason, "cannot write", errno);
    if (ok && fsync(fd) != 0) {
        SetReason(reason, "cannot flush", errno);
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        SetReason(reason, "cannot close", errno);
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        SetReason(reason, "cannot replace the old file", errno);
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    const size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (folder.empty()) folder = "/";
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
