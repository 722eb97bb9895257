#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

// What a window is created with: where its page lives, its id and name, its layout styles,
// the window that opened it and whether its page loads at once.
class H5CoreWebviewCreateOptins final : public NSObject {
  OBJC_CLASS(H5CoreWebviewCreateOptins, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<H5CoreWebviewCreateOptins> createOptions();

  const std::string& baseUrl() const { return baseUrl_; }
  void setBaseUrl(std::string url) { baseUrl_ = std::move(url); }
  const std::string& UUID() const { return uuid_; }
  void setUUID(std::string uuid) { uuid_ = std::move(uuid); }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // A dictionary, or null for none.
  const Json& styles() const { return styles_; }
  void setStyels(Json styles) { styles_ = styles.is_object() ? std::move(styles) : Json(); }
  const std::string& openedWebviewId() const { return openedWebviewId_; }
  void setOpenedWebviewId(std::string id) { openedWebviewId_ = std::move(id); }
  bool immediatelyLoad() const { return immediatelyLoad_; }
  void setImmediatelyLoad(bool load) { immediatelyLoad_ = load; }

 private:
  std::string baseUrl_;
  std::string uuid_;
  std::string name_;
  Json styles_;
  std::string openedWebviewId_;
  bool immediatelyLoad_ = false;
};
