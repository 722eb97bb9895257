#pragma once

#include <string>

#include "host/MVRCoreAppFrame.h"

// A window kind the host may make by name: a frame with options of its own (in place of the
// styles it was created with), its entering style, its callback id and its sub-views.
class NXNWindow : public MVRCoreAppFrame {
  OBJC_CLASS(NXNWindow, MVRCoreAppFrame);

  ~NXNWindow() override;

  const Json& options() const override { return options_; }
  Json& mutableOptions() { return options_; }
  void setOptions(Json options) { options_ = options.is_object() ? std::move(options) : Json(); }
  const std::string& pageInStyle() const { return pageInStyle_; }
  void setPageInStyle(std::string style) { pageInStyle_ = std::move(style); }
  const std::string& callbakcId() const { return callbakcId_; }
  void setCallbakcId(std::string callbackId) { callbakcId_ = std::move(callbackId); }
  Json& m_pSubViewDict() { return subViewDict_; }

 private:
  Json options_ = Json::object();
  std::string pageInStyle_;
  std::string callbakcId_;
  Json subViewDict_ = Json::object();
};
