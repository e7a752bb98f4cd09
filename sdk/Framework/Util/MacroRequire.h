#pragma once

// The library's assertion handler: reports the failed expression on standard
// error and aborts the process. It never returns.
[[noreturn]] void WexAssertFailure(const char *expression, const char *file, int line);
