#pragma once

class Protocol;

// The advertising module's contract with the class that opens WeChat mini programs for it
// (found by name, "ZVOrvoAdWmApi"), and with the delegate that hears the mini program's
// answer. "ZVOrvoAdWmSDKProtocol" (all required): `registerApp:universalLink:andDelegate:`
// ("B@:@@@"), `handleOpenUrl:` and `handleOpenUniversalLink:` ("B@:@"), `isWXAppInstalled`
// ("B@:"), `launchMiniProgram:withPath:withType:withCompletion:` ("v@:@@@@", the completion a
// block "v@?B"). "ZVOrvoAdWxApiProtocol": optional `wxApiOnResp:` ("v@:@", the returned text).
Protocol* ZVOrvoAdWmSDKProtocol();
Protocol* ZVOrvoAdWxApiProtocol();
