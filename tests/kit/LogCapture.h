#pragma once
#include <mutex>
#include <string>

#include "Util/Log.h"

namespace testkit {

// Collects the program's printed lines while it lives: by channel, and all
// of them in order, the trace included (it is off by default). Writers on
// other threads (the audio kit's) are safe; read the channel strings only
// once they have stopped.
class LogCapture : public LogSink {
public:
    LogCapture() : mTraceWas(IsLogTraceEnabled()) {
        SetLogTraceEnabled(true);
        mPrevious = SetLogSink(this);
    }
    ~LogCapture() override {
        SetLogSink(mPrevious);
        SetLogTraceEnabled(mTraceWas);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    void Write(LogChannel channel, const char *text) override {
        std::lock_guard<std::mutex> lock(mMutex);
        (channel == kLogOut ? out : channel == kLogError ? errors : prints) += text;
        mAll += text;
        // A capture inside another: the outer one hears it too.
        if (mPrevious) mPrevious->Write(channel, text);
    }
    bool CountsRepeats() const override { return countRepeats; }
    // Lines written again and again come once and are then counted, as the
    // game's own output has them.
    bool countRepeats = false;
    // Every channel, in the order written.
    std::string Text() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mAll;
    }
    const std::string &Out() const { return out; }
    bool Has(const std::string &part) const { return out.find(part) != std::string::npos; }
    void Clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        out.clear(), errors.clear(), prints.clear(), mAll.clear();
    }

    std::string out;     // standard output
    std::string errors;  // the platform's debug errors
    std::string prints;  // the platform's debug trace

private:
    bool mTraceWas;
    LogSink *mPrevious;
    std::mutex mMutex;
    std::string mAll;
};

}  // namespace testkit
