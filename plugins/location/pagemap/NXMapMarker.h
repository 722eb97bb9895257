#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/MVRAppContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/maps/MAPointAnnotation.h"
#include "plugins/location/pagemap/NXMapBubble.h"

class NXMapView;

// A page marker: a point annotation with an icon (a system path, the default pin without
// one) or frames of an animation, a label under it and a bubble that opens while it is
// selected. It is on at most one map (`belongMapview`, not kept).
class NXMapMarker : public MAPointAnnotation {
  OBJC_CLASS(NXMapMarker, MAPointAnnotation);
  using Json = nlohmann::ordered_json;

  static constexpr double kDefaultFrameDuration = 0.5;

  // Null unless the arguments are an array; element 0 is the point. Page paths of icons and
  // pictures are resolved against `baseURL` within the application's roots.
  static Ref<NXMapMarker> markerWithArray_baseURL(const Json& args, const std::string& baseURL,
                                                  const Ref<MVRAppContext>& context = nullptr);

  const std::string& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  Ref<NXMapView> belongMapview() const { return belongMapview_.lock(); }
  void setBelongMapview(const Ref<NXMapView>& map) { belongMapview_ = map; }
  const std::string& belongWebview() const { return belongWebview_; }
  void setBelongWebview(std::string id) { belongWebview_ = std::move(id); }
  const std::string& createWebviewId() const { return createWebviewId_; }
  void setCreateWebviewId(std::string id) { createWebviewId_ = std::move(id); }
  const std::optional<std::string>& label() const { return label_; }
  const std::optional<std::string>& icon() const { return icon_; }
  const Ref<NXMapBubble>& bubble() const { return bubble_; }
  const std::vector<Ref<UIImage>>& animationImages() const { return animationImages_; }
  double duration() const { return duration_; }
  bool hidden() const { return hidden_; }
  bool canDraggable() const { return canDraggable_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  // What the map's callout would show: the bubble's text.
  std::string title() const override;

  // The page's change operations: [action name, argument]. YES when an action that puts the
  // marker on its map afresh reported a change.
  bool updateObject(const Json& payload);
  // Page path -> system path inside the application's roots; empty when it cannot convert.
  std::string getFullPath(const std::string& path) const;

 private:
  bool setIcons(const Json& args);
  bool setBubble(const Json& args);
  bool loadContentImage(const Ref<UIImage>& image);
  bool updateView(const std::string& action, const Json& first);
  void readd();

  std::string baseURL_;
  WeakRef<MVRAppContext> context_;
  std::vector<Ref<UIImage>> animationImages_;
  bool hidden_ = false;
  bool canDraggable_ = false;
  bool selected_ = false;
  WeakRef<NXMapView> belongMapview_;
  std::string UUID_;
  std::optional<std::string> label_;
  std::optional<std::string> icon_;
  Ref<NXMapBubble> bubble_ = objc_new<NXMapBubble>();
  std::string belongWebview_;
  std::string createWebviewId_;
  double duration_ = kDefaultFrameDuration;
};
