// The now-playing texts and cover of one audio player, from the page's options: "title",
// "epname" (album or episode), "singer" and "coverImgUrl" (an http(s) address or a page path).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/NXPlugin.h"

class NXPlayerItemInfo : public NSObject {
  OBJC_CLASS(NXPlayerItemInfo, NSObject);
  using Json = nlohmann::ordered_json;
  using Completion = std::function<void(Json info)>;

  // Bounds of a remote cover: connecting, the whole transfer, and its size.
  static constexpr long kCoverConnectSeconds = 10;
  static constexpr long kCoverTotalSeconds = 30;
  static constexpr long kCoverMaxBytes = 5 * 1024 * 1024;

  static Ref<NXPlayerItemInfo> initWithInfo(const Json& options, const Ref<NXPlugin>& delegate);
  // Takes the four texts that are strings; other values count as absent.
  void parseInfo(const Json& options);

  // The title, album and artist keys for the texts that are set, and the artwork when the
  // cover loads as an image. `completion` runs exactly once: at once without a cover or for a
  // page path, on the main thread after a remote cover was fetched on a global queue (the
  // item info is not kept alive for it).
  void getNowPlayingInfo(Completion completion);

  const std::optional<std::string>& title() const { return title_; }
  const std::optional<std::string>& epname() const { return epname_; }
  const std::optional<std::string>& singer() const { return singer_; }
  const std::optional<std::string>& coverImgUrl() const { return coverImgUrl_; }

 private:
  Json texts() const;
  std::string coverPath() const;

  std::optional<std::string> title_;
  std::optional<std::string> epname_;
  std::optional<std::string> singer_;
  std::optional<std::string> coverImgUrl_;
  WeakRef<NXPlugin> delegate_;
};
