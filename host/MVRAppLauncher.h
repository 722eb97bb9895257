#pragma once

#include <map>
#include <string>

#include "host/MVRPageScript.h"

class MVRCore;

// The process arguments, stored by the entry point before anything else runs.
extern int _orvoArgc;
extern char** _orvoArgv;

// How the engine runs an application folder from the command line:
//   orvo-app [--sandbox DIR] APP_DIR
// `prepare` (when the engine is created) reads APP_DIR/manifest.json, sets the device and the
// engine's settings and reads the launch page script; `start` opens the launch frame, prints
// one JSON line on standard output for everything a page receives, runs the script, waits
// until the queues are idle (5 s at most) and terminates the application. A malformed
// command line, manifest or script exits with status 2 and a message naming the file and
// line. Without process arguments (tests) both do nothing.
class MVRAppLauncher {
 public:
  static bool prepare(MVRCore& core);
  static void start(MVRCore& core);
  // The device inputs and system events a page script can inject ({"input": KIND, ...}).
  static std::map<std::string, MVRPageScript::InputHandler> inputs();
};
