#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

// One page call: its arguments in call order and the calling web view.
class NXMethod final : public NSObject {
  OBJC_CLASS(NXMethod, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<NXMethod> make(Json arguments, std::string htmlID);

  // Always an array (a call without arguments has an empty one).
  const Json& arguments() const { return arguments_; }
  // Null past the end of the arguments.
  const Json& getArgumentAtIndex(std::size_t index) const;
  const std::string& htmlID() const { return htmlID_; }

 private:
  Json arguments_ = Json::array();
  std::string htmlID_;
};
