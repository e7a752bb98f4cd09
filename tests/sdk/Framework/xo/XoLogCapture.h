#pragma once
#include <string>

#include "Util/Log.h"

// Collects the standard-output lines printed while it lives.
class XoLogCapture : public LogSink {
public:
    XoLogCapture() { mPrevious = SetLogSink(this); }
    ~XoLogCapture() override { SetLogSink(mPrevious); }
    XoLogCapture(const XoLogCapture &) = delete;
    XoLogCapture &operator=(const XoLogCapture &) = delete;

    void Write(LogChannel channel, const char *text) override {
        if (channel == kLogOut) mOut += text;
    }
    const std::string &Out() const { return mOut; }
    bool Has(const std::string &part) const { return mOut.find(part) != std::string::npos; }
    void Clear() { mOut.clear(); }

private:
    LogSink *mPrevious;
    std::string mOut;
};
