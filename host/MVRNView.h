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
  // What the page made it as: its "id" option, its view id, the creating call's callback id
  // and its view type.
  const std::string& viewName() const { return viewName_; }
  void setViewName(std::string name) { viewName_ = std::move(name); }
  const std::string& viewUUID() const { return viewUUID_; }
  void setViewUUID(std::string id) { viewUUID_ = std::move(id); }
  const std::string& jsCallbackId() const { return jsCallbackId_; }
  void setJsCallbackId(std::string id) { jsCallbackId_ = std::move(id); }
  const std::string& identity() const { return identity_; }
  void setIdentity(std::string type) { identity_ = std::move(type); }
  // A view a page creates by type takes the page's options (a dictionary, or null) as its
  // styles, and the window plugin that made it as its script context.
  virtual void initWithOptions(const nlohmann::ordered_json& options);
  const nlohmann::ordered_json& options() const { return options_; }
  // Replaces the options (a dictionary, or null) without applying them.
  void setOptions(const nlohmann::ordered_json& options) {
    options_ = options.is_object() ? options : nlohmann::ordered_json();
  }
  Ref<NSObject> JSContext() const { return jsContext_.lock(); }
  void setJSContext(const Ref<NSObject>& context) { jsContext_ = context; }
  const nlohmann::ordered_json& styles() const { return styles_; }
  virtual void setStyles(const nlohmann::ordered_json& styles);
  // Takes the place its styles give within a container of `size`.
  void layoutInContainer(CGSize size);

 private:
  std::string nativeID_;
  std::string jsID_;
  std::string viewName_;
  std::string viewUUID_;
  std::string jsCallbackId_;
  std::string identity_;
  nlohmann::ordered_json styles_;
  nlohmann::ordered_json options_;
  WeakRef<NSObject> jsContext_;
};
