#include "kit/DebugCapture.h"

#include "System/SystemModulePlatform.h"

namespace testkit {

DebugCapture::DebugCapture() {
    if (!gPlatform) SystemModulePlatform::Create();
    mPrevious = SetDebugOutputSink(this);
}

DebugCapture::~DebugCapture() { SetDebugOutputSink(mPrevious); }

void DebugCapture::Write(DebugChannel channel, const char *text) {
    (channel == kDebugChannelError ? mErrors : mPrints) += text;
}

}  // namespace testkit
