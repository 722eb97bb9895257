// The option set a movie player is created with: string values by key in four categories.
// Format options go to the demuxer and its protocols when the source is opened, codec options
// to the video decoder, sws options to the scaler that draws the picture, and the player's
// own options ("vol", "enable-accurate-seek", "framedrop") to the player; it ignores any
// other player key. A later value for a key replaces the earlier one in place.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class MoviePlayerOptions {
 public:
  enum class Category { format, codec, sws, player };
  using Entries = std::vector<std::pair<std::string, std::string>>;

  // The engine's defaults: only the format "user-agent", the demuxer library's own name.
  static MoviePlayerOptions optionsByDefault();

  void setOptionValue(const std::string& value, const std::string& key, Category category);
  void setOptionIntValue(long long value, const std::string& key, Category category);

  const Entries& entries(Category category) const;
  std::optional<std::string> value(const std::string& key, Category category) const;
  // A player option read as an integer; `fallback` when absent or not a number.
  long long playerInt(const std::string& key, long long fallback) const;

 private:
  Entries& entriesOf(Category category);

  Entries format_;
  Entries codec_;
  Entries sws_;
  Entries player_;
};
