#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/uikit/UIView.h"

// The base of every native view a page creates (by view type, made by class name through the
// application window's registry). It is known by its native id and by the id the page's
// script gave it, and takes its place from layout styles as windows do (see MVRFrameStyle).
// Main thread only.
class MVRNView : public UIView {
  OBJC_CLASS(MVRNView, UIView);

  const std::string& nativeID() const { return nativeID_; }
  void setNativeID(std::string id) { nativeID_ = std::move(id); }
  const std::string& jsID() const { return jsID_; }
  void setJsID(std::string id) { jsID_ = std::move(id); }
  const nlohmann::ordered_json& styles() const { return styles_; }
  virtual void setStyles(const nlohmann::ordered_json& styles);
  // Takes the place its styles give within a container of `size`.
  void layoutInContainer(CGSize size);

 private:
  std::string nativeID_;
  std::string jsID_;
  nlohmann::ordered_json styles_;
};
