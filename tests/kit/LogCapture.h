#pragma once
#include <string>

#include "Util/Log.h"

namespace testkit {

// Collects the program's printed lines by channel while it lives.
class LogCapture : public LogSink {
public:
    LogCapture() : mPrevious(SetLogSink(this)) {}
    ~LogCapture() override { SetLogSink(mPrevious); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    void Write(LogChannel channel, const char *text) override {
        (channel == kLogOut ? out : channel == kLogError ? errors : prints) += text;
    }
    void Clear() { out.clear(), errors.clear(), prints.clear(); }

    std::string out;     // standard output
    std::string errors;  // the platform's debug errors
    std::string prints;  // the platform's debug trace

private:
    LogSink *mPrevious;
};

}  // namespace testkit
