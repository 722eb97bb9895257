#pragma once

class Protocol;

// The audio module's contract with its optional recording backend (found by name, "NXRecord").
// All required: `getAuthorizationStatus` ("@@:", a status word: "authorized", "denied" or
// "notDetermined"), `createWithUrl:settings:error:` ("v@:@@@": the file path, the recorder's
// settings as a dictionary, an error holder), `requestPermission:` ("v@:@", a block taking
// whether the user allowed it), `prepareToStart` and `start` ("B@:"), `pause` and `stop`
// ("v@:"), `isRecording` ("B@:").
Protocol* ZVOrvoRecordProtocol();
