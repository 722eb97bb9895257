#pragma once

#include <string>

#include "platform/maps/MAPointAnnotation.h"

class NXMapView;

// A page marker: a point annotation with an icon (a system path, the default pin without
// one) and a label under it. It is on at most one map (`belongMapview`, not kept).
class NXMapMarker : public MAPointAnnotation {
  OBJC_CLASS(NXMapMarker, MAPointAnnotation);
  using Json = nlohmann::ordered_json;

  // Null unless the arguments are an array; element 0 is the point.
  static Ref<NXMapMarker> markerWithArray_baseURL(const Json& args, const std::string& baseURL);

  const std::string& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  Ref<NXMapView> belongMapview() const { return belongMapview_.lock(); }
  void setBelongMapview(const Ref<NXMapView>& map) { belongMapview_ = map; }
  const std::string& belongWebview() const { return belongWebview_; }
  void setBelongWebview(std::string id) { belongWebview_ = std::move(id); }
  const std::string& createWebviewId() const { return createWebviewId_; }
  void setCreateWebviewId(std::string id) { createWebviewId_ = std::move(id); }
  const std::string& label() const { return label_; }
  const std::string& icon() const { return icon_; }
  bool hidden() const { return hidden_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  // The page's change operations: [action name, argument].
  bool updateObject(const Json& payload);

 private:
  std::string baseURL_;
  std::string UUID_;
  WeakRef<NXMapView> belongMapview_;
  std::string belongWebview_;
  std::string createWebviewId_;
  std::string label_;
  std::string icon_;
  bool hidden_ = false;
  bool selected_ = false;
};
