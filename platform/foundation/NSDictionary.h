#pragma once

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

// An immutable dictionary of JSON values: how a JSON object crosses method entry points as
// one object (the script bridge's "jsonObject" arguments).
class NSDictionary : public NSObject {
  OBJC_CLASS(NSDictionary, NSObject);
  using Json = nlohmann::ordered_json;

  // Null unless `value` is a JSON object.
  static Ref<NSDictionary> dictionaryWithJSON(Json value);

  const Json& json() const { return json_; }
  unsigned long count() const { return json_.size(); }
  std::string description() const override;

 protected:
  // For subclasses that carry more than JSON; `value` is an object.
  void setJSON(Json value) { json_ = std::move(value); }

 private:
  Json json_ = Json::object();
};
