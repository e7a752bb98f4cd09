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

// Renames a damaged file beside itself (".damaged-" and the time, a number
// after that when such a name is taken) so that no earlier copy is ever
// replaced; the new name, or empty (error says why) when it could not be moved.
std::string SetFileAside(const std::string &path, int &error);
// The same, said in one line: "ERROR: <what> '<path>' <problem>; kept as
// '<new name>', <then>", or "... <problem> and cannot be set aside (<why>);
// <then>". False when the file could not be moved.
bool SetFileAsideAndSay(const std::string &path, const std::string &what, const std::string &problem,
                        const std::string &then);

// Removes the temporary files that WriteFileAtomically left beside path
// (path + ".tmp" and six letters or digits) when a save was killed: regular
// files only, and only those untouched for olderThanSeconds, so a save that a
// second running copy of the game is making is left alone. Answers how many
// were removed.
int RemoveStaleTemporaries(const std::string &path, int olderThanSeconds = 60);
