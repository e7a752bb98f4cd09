/*
 * Stands in as the log's sink while it lives, sorts each text by channel and passes it on to the
 * sink it replaced. The destructor puts back the earlier sink and trace setting, so nested
 * captures must end in the reverse order of their making. One mutex guards the four strings
 * against writers on other threads.
 */
#include "kit/DebugCapture.h"

#include "System/SystemModulePlatform.h"

namespace testkit {

DebugCapture::DebugCapture() {
    if (!gPlatform) SystemModulePlatform::Create();
    mTraceWas = IsLogTraceEnabled();
    SetLogTraceEnabled(true);
    mPrevious = SetLogSink(this);
}

DebugCapture::~DebugCapture() {
    SetLogSink(mPrevious);
    SetLogTraceEnabled(mTraceWas);
}

void DebugCapture::Write(LogChannel channel, const char *text) {
    std::lock_guard<std::mutex> lock(mMutex);
    switch (channel) {
    case kLogError: mErrors += text; break;
    case kLogPrint: mPrints += text; break;
    case kLogOut: mOut += text; break;
    }
    mAll += text;
    // A capture inside another: the outer one hears it too.
    if (mPrevious) mPrevious->Write(channel, text);
}

std::string DebugCapture::Errors() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mErrors;
}

std::string DebugCapture::Prints() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrints;
}

std::string DebugCapture::Out() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mOut;
}

std::string DebugCapture::TakeOut() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string out;
    // Swapping under the lock means no line is lost or handed out twice between calls; mAll still
    // keeps it.
    out.swap(mOut);
    return out;
}

std::string DebugCapture::All() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAll;
}

void DebugCapture::Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mErrors.clear();
    mPrints.clear();
    mOut.clear();
    mAll.clear();
}

}  // namespace testkit
