// What a video player hands its engine for the current options: the content URL, whether the
// source is a live stream, and the engine option set.
//
// Request lines: a page's header whose name is no HTTP token, or whose value holds CR, LF or
// NUL, is left out, as is a cookie that could split a line. Cookies go to the engine's
// per-request cookie list bound to their domain and path, so a redirect to another host
// carries none; the page's own lines go as the "headers" text, so both are sent. A page's
// "User-Agent" header replaces the host's agent. The page's raw "advanced" options come last
// and are its own (they may turn off TLS verification); the engine never widens its protocol
// whitelist for them.
#pragma once

#include <string>

#include "platform/media/MoviePlayerOptions.h"
#include "plugins/media/video/H5VideoPlaySetting.h"

class H5VideoEngineSetup {
 public:
  std::string contentURL;
  bool isStreamVideo = false;
  MoviePlayerOptions options = MoviePlayerOptions::optionsByDefault();

  // Fills in a null `url` with the empty text, as the player does before building.
  static H5VideoEngineSetup forSetting(H5VideoPlaySetting& setting);

  static bool isHeaderName(const std::string& name);
  static bool isHeaderValue(const std::string& value);

 private:
  void addWebOptions(const H5VideoPlaySetting& setting);
  void addAdvanced(const nlohmann::ordered_json& advanced);
};
