#pragma once

// The debug switch: the trace prints only when TOLVANE_DEBUG is set to
// anything but "" or "0", or when the program is started with --verbose.
// Lines that report a fault print either way.
bool DesktopTraceRequested(int argc, const char *const *argv);

// Turns the log's trace on or off as the switch says.
void ApplyDesktopLogSwitch(int argc, const char *const *argv);
