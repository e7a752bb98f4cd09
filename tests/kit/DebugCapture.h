#pragma once
#include <mutex>
#include <string>

#include "Util/Log.h"

namespace testkit {

// Collects every printed line while it lives: the platform module's
// DebugError and DebugPrint, and the standard-output lines. The trace is on
// meanwhile (it is off by default); nothing reaches the terminal. Creates
// gPlatform if needed.
class DebugCapture : public LogSink {
public:
    DebugCapture();
    ~DebugCapture() override;
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    void Write(LogChannel channel, const char *text) override;

    std::string Errors() const;
    std::string Prints() const;
    // The standard-output lines.
    std::string Out() const;
    // The standard-output lines since the last call, which are then dropped.
    std::string TakeOut();
    // Everything in the order it was written, whatever the channel.
    std::string All() const;
    void Clear();

private:
    LogSink *mPrevious;
    bool mTraceWas;
    mutable std::mutex mMutex;
    std::string mErrors;
    std::string mPrints;
    std::string mOut;
    std::string mAll;
};

}  // namespace testkit
