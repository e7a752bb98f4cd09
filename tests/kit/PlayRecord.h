// What a play made, handed from the test that plays to the content check,
// which runs in a process of its own: the engine's record of the classes
// made (Engine/MadeRecord.h), kept as a file named for the running test in
// the folder TOLVANE_PLAY_RECORDS names. Every play of PlayRecording keeps
// one; ctest runs the plays the content check reads before it.
#pragma once

#include <map>
#include <set>
#include <string>

namespace testkit {

// Kind of thing made ("world object", "model", ...) -> the names made.
typedef std::map<std::string, std::set<std::string> > MadeInPlay;

// Where a play begins: what was made before the running test's first play
// is forgotten, so a test of several plays keeps what they made together.
void BeginPlayRecord();
// Where it ends: keeps what was made under the running test's full name
// ("Suite.Test", parameters included); nothing when no folder is named.
void KeepPlayRecord();

// What the test of that full name made in its plays, as it kept it; false,
// saying why, when there is no record, or when it is older than the test
// program or the resource folder's newest file (kept before a change: play
// again).
bool ReadPlayRecord(const std::string &test, MadeInPlay &made, std::string &why);

}  // namespace testkit
