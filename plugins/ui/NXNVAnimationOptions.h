#pragma once

#include <nlohmann/json.hpp>

// How a two-view animation moves and for how long.
class NXNVAnimationOptions {
 public:
  enum Type : long {
    // The top view slides in from the right over the bottom one, which darkens.
    kCover = 0,
    // The top view slides out to the right, uncovering the bottom one.
    kUncover = 1,
    // The bottom view alone slides in from the right.
    kSlideIn = 2,
    // The bottom view alone slides out to the right.
    kSlideOut = 3,
  };

  // {"type": word, "duration": milliseconds}; anything else gives a cover of 0.3 s. Only a
  // string names the type: "pop-out" (any case) uncovers, the slide words slide, all else
  // covers.
  static NXNVAnimationOptions optionsWithJSON(const nlohmann::ordered_json& options);

  Type type = kCover;
  // Seconds.
  double duration = 0.3;
};
