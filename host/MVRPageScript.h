#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/MVRAppContext.h"

// A page script: JSON lines, each one step of what a page does.
//   {"feature": F, "action": A, "args": [...], "sync": true?, "frame": ID?}  a call
//   {"wait": MS}                         run the main loop for MS milliseconds
//   {"open": ID, "url": URL?, "nativePage": true?}   open another frame; a native-rendered
//                                        page runs its script and page calls on its own thread
//   {"close": ID}                        close a frame
//   {"input": KIND, ...}                 device input or a system event (kinds registered by
//                                        the embedder: see README)
//   {"tree" | "tap" | "longPress" | "type" | "touch" | "pinch": ...}   the user's hands (see
//                                        UIUserSimulator)
//   {"js": CODE, "frame": ID?}           page script run in a frame (see MVRScriptLine)
//   {"element" | "ref" | "module": ...}  a native-rendered page's components and modules (see
//                                        MVRNativePageLine)
//   {"nowPlaying": true}                 prints {"nowPlaying": DICTIONARY or null}, what the lock
//                                        screen shows (MPNowPlayingInfoCenter)
// Blank lines are skipped. Steps run one after another on the main run loop.
class MVRPageScript {
 public:
  using Json = nlohmann::ordered_json;
  using InputHandler = std::function<void(const Json& line)>;

  // Nothing, with `error` set to "FILE:LINE: reason", when a line is malformed. The script
  // keeps `inputs`, so the kinds it accepted are the ones it runs.
  static std::optional<MVRPageScript> load(const std::string& path,
                                           std::map<std::string, InputHandler> inputs,
                                           std::string& error);

  // Runs the steps from the main run loop, calling `finished` after the last one.
  void run(const Ref<MVRAppContext>& context, const std::string& launchFrameID,
           std::function<void()> finished) const;

  const std::vector<Json>& steps() const { return steps_; }

  // Where lines that print go (the now-playing line); nothing is printed without one.
  static void setOutput(std::function<void(const Json&)> output);

 private:
  static std::string checkLine(const Json& line, const std::map<std::string, InputHandler>& inputs);

  std::vector<Json> steps_;
  std::map<std::string, InputHandler> inputs_;
};
