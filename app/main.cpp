/*
 * Keeps the command line in _orvoArgc and _orvoArgv, then runs the application with AppDelegate
 * inside an autorelease pool.
 */
#include "host/MVRAppLauncher.h"
#include "platform/objc/AutoreleasePool.h"
#include "platform/uikit/UIApplicationMain.h"

int main(int argc, char* argv[]) {
  _orvoArgc = argc;
  _orvoArgv = argv;
  int status = 0;
  {
    AutoreleasePool pool;
    status = UIApplicationMain(argc, argv, nullptr, "AppDelegate");
  }
  return status;
}
