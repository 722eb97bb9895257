// The UIKit protocols that classes written elsewhere adopt, declared once at load.
#include "platform/objc/Protocol.h"

namespace {

// The constant is not read here; initialising it at load is what runs build. In the encodings the
// first letter is the result, "@:" is the receiver and selector, and the rest are arguments, so
// "v@:@@" returns nothing and takes two objects.
[[maybe_unused]] Protocol* const kAccelerometerDelegate =
    ProtocolBuilder("UIAccelerometerDelegate")
        .optional("accelerometer:didAccelerate:", "v@:@@")
        .build();

// "B" is a boolean result, "Q" an unsigned 64-bit one (the orientation mask), and "@?" a block
// argument such as a completion handler.
[[maybe_unused]] Protocol* const kApplicationDelegate =
    ProtocolBuilder("UIApplicationDelegate")
        .optional("application:didFinishLaunchingWithOptions:", "B@:@@")
        .optional("applicationDidBecomeActive:", "v@:@")
        .optional("applicationWillResignActive:", "v@:@")
        .optional("applicationDidEnterBackground:", "v@:@")
        .optional("applicationWillEnterForeground:", "v@:@")
        .optional("applicationWillTerminate:", "v@:@")
        .optional("applicationDidReceiveMemoryWarning:", "v@:@")
        .optional("application:openURL:options:", "B@:@@@")
        .optional("application:performActionForShortcutItem:completionHandler:", "v@:@@@?")
        .optional("application:continueUserActivity:restorationHandler:", "B@:@@@?")
        .optional("application:supportedInterfaceOrientationsForWindow:", "Q@:@@")
        .build();

}  // namespace
