#pragma once
#include <cstdarg>

// The platform module's two diagnostic outputs. The shipped configuration
// discards both; a sink (tests) receives the formatted text instead.
enum DebugChannel {
    kDebugChannelError,  // warnings and errors
    kDebugChannelPrint,  // trace lines
};

class DebugOutputSink {
public:
    virtual ~DebugOutputSink() {}
    virtual void Write(DebugChannel channel, const char *text) = 0;
};

// Installs a sink (null discards again) and returns the one installed before.
DebugOutputSink *SetDebugOutputSink(DebugOutputSink *sink);

// Formats and hands the text to the sink, if any; otherwise does nothing.
void DesktopDebugOutput(DebugChannel channel, const char *format, va_list args);
