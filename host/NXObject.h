#pragma once

#include <string>
#include <vector>

// Small helpers the host offers native objects that talk to pages.
class NXObject {
 public:
  // A new id: the prefix and a random UUID's text.
  static std::string genUUID(const std::string& prefix);
  // A script array literal of script expressions ("[a,b]"), each given as its text.
  static std::string JSArray(const std::vector<std::string>& expressions);
};
