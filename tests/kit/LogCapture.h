#pragma once
#include <mutex>
#include <string>

#include "Util/Log.h"

namespace testkit {

// Collects every printed line (all channels) while it lives.
class LogCapture : public LogSink {
public:
    LogCapture() : mPrevious(SetLogSink(this)) {}
    ~LogCapture() override { SetLogSink(mPrevious); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    void Write(LogChannel, const char *text) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mText += text;
    }
    std::string Text() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }

private:
    LogSink *mPrevious;
    std::mutex mMutex;
    std::string mText;
};

}  // namespace testkit
