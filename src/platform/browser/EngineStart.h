#pragma once
// The browser engine's start, made before the application object exists.
#include <QString>

namespace platform {

// As root the engine refuses to run with its sandbox on and ends the program: it then runs without it,
// said once on the error output. Called before the application object is made.
void prepareBrowserEngine();

// Why the engine cannot start on this machine (its helper program is missing or cannot be run), as a
// Chinese text for the user; empty when it can.
QString browserEngineProblem();

} // namespace platform
