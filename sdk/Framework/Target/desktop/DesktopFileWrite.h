#pragma once
#include <cstddef>
#include <string>

// Writes a whole file so that a crash at any moment leaves either the old
// file or the new one: a temporary file beside it (under a name of its own,
// so two running copies of the game never share one), fully written and flushed
// to disk, closed, then renamed over the old one (the folder is flushed too,
// so the rename itself survives). On failure the old file is untouched, the
// temporary file is removed and reason (when given) says what went wrong.
bool WriteFileAtomically(const std::string &path, const void *bytes, size_t size, std::string *reason = nullptr);
