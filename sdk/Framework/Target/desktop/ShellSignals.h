#pragma once

// SIGTERM and SIGINT ask the game to end the way closing its window does:
// the shells see the request on their next pass and terminate the
// application, which saves what it keeps. A second signal ends the process
// at once, for a game that no longer answers. Whatever the game is doing, a
// signal ends it within a second: past kShellEndWithinMs the program is ended
// where it stands, with one line saying so (every save is written whole
// through a temporary file, so that loses none); the rest of the second is
// the system's, taking a large process down.
void InstallShellTerminationSignals();
// True once a termination signal has arrived (or RequestShellTermination was called).
bool ShellTerminationRequested();
// What a signal does, for callers without one; false clears the request.
void RequestShellTermination(bool requested = true);
// Milliseconds since the request, or -1 without one.
long ShellMsSinceTerminationRequest();

// How long after a signal the program has ended, whatever it was doing.
constexpr long kShellEndWithinMs = 700;
