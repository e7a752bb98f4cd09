#pragma once
#include <string>

#include "Target/desktop/DesktopDebugOutput.h"

namespace testkit {

// Collects what the platform module's DebugError and DebugPrint receive while
// it lives (both discard their text otherwise). Creates gPlatform if needed.
class DebugCapture : public DebugOutputSink {
public:
    DebugCapture();
    ~DebugCapture() override;
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    void Write(DebugChannel channel, const char *text) override;

    const std::string &Errors() const { return mErrors; }
    const std::string &Prints() const { return mPrints; }
    void Clear() {
        mErrors.clear();
        mPrints.clear();
    }

private:
    DebugOutputSink *mPrevious;
    std::string mErrors;
    std::string mPrints;
};

}  // namespace testkit
