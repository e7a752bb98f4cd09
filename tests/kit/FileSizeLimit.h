#pragma once
#include <sys/resource.h>

#include <csignal>

namespace testkit {

// While it lives, no file of the process grows past bytes (the signal that
// would end the process is ignored): a save that writes more fails, whoever
// runs the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        mSet = getrlimit(RLIMIT_FSIZE, &mPrevious) == 0;
        if (!mSet) return;
        rlimit small = mPrevious;
        small.rlim_cur = bytes;
        mSet = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (mSet) setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool Set() const { return mSet; }

private:
    rlimit mPrevious;
    bool mSet = false;
    void (*mHandler)(int);
};

}  // namespace testkit
