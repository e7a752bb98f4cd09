#pragma once
#include <string>

class TolvaneGame;

namespace testkit {

// The application made and initialised as the shell does it, with whatever
// file, graphics and sound modules are in place; its active module is the
// game. Null when a step fails, with the step said in failure.
TolvaneGame *StartGameApplication(std::string &failure);
// Shuts the application down and lets it go, with checkpoint file 0 chosen
// again; nothing when it is not running.
void StopGameApplication();

}  // namespace testkit
