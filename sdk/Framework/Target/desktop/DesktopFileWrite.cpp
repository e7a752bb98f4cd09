#include "Target/desktop/DesktopFileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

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

// A temporary file beside path that no other writer uses, made as mkstemp
// makes one (created exclusively under a fresh random name) but with the
// ordinary permissions a saved file gets.
int CreateUniqueTemp(const std::string &path, std::string &temp) {
    static std::atomic<unsigned> counter(0);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = (uint64_t(device()) << 32) ^ device() ^ (uint64_t(getpid()) << 20) ^ counter++;
        char suffix[7];
        for (char &c : suffix) {
            c = kLetters[bits % (sizeof kLetters - 1)];
            bits /= sizeof kLetters - 1;
        }
        suffix[6] = '\0';
        temp = path + ".tmp" + suffix;
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool WriteFileAtomically(const std::string &path, const void *bytes, size_t size, std::string *reason) {
    std::string temp;
    int fd = CreateUniqueTemp(path, temp);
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
