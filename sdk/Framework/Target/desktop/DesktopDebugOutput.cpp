/*
 * Formats diagnostic text and hands it to the one installed sink, using a stack buffer unless the
 * text is too long.
 */
#include "Target/desktop/DesktopDebugOutput.h"

#include <cstdio>
#include <string>

namespace {
DebugOutputSink *sSink = nullptr;
}

DebugOutputSink *SetDebugOutputSink(DebugOutputSink *sink) {
    DebugOutputSink *previous = sSink;
    sSink = sink;
    return previous;
}

void DesktopDebugOutput(DebugChannel channel, const char *format, va_list args) {
    // Nothing is formatted unless someone listens.
    if (!sSink || !format) return;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    // This pass uses up the copy, leaving args fresh for the second one. 511 characters fit here;
    // 512 need the heap.
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        sSink->Write(channel, small);
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    vsnprintf(&big[0], big.size(), format, args);
    big.resize(size_t(n));
    sSink->Write(channel, big.c_str());
}
