/*
 * Keeps one element of a native page: its styles, attributes, listened events, view and place in
 * the component tree. The frame is derived from the styles on demand, so a style change shows only
 * after a new layout. A parent owns its children, while a child refers to its parent and instance
 * weakly, which avoids ownership cycles. Events go out through WXSDKEngine only for names in the
 * listened set.
 */
#include "host/WXComponent.h"

#include <algorithm>

#include "host/WXConvert.h"
#include "host/WXSDKEngine.h"
#include "host/WXSDKInstance.h"
#include "host/WXView.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXComponent) {
  builder.method<&WXComponent::addEvent>("addEvent:")
      .method<&WXComponent::removeEvent>("removeEvent:");
}

void WXComponent::initWithRef_type_styles_attributes_events_weexInstance(
    const std::string& ref, const std::string& type, const Json& styles, const Json& attributes,
    const Json& events, const Ref<WXSDKInstance>& instance) {
  init();
  ref_ = ref;
  type_ = type;
  instance_ = instance;
  // The id is copied so that events can still name the instance after the weak reference has
  // expired.
  if (instance != nullptr) instanceID_ = instance->instanceId();
  // Anything but an object leaves the empty object from the declaration in place; the lookups and
  // merges below depend on these being objects.
  if (styles.is_object()) styles_ = styles;
  if (attributes.is_object()) attributes_ = attributes;
  if (!events.is_array()) return;
  for (const auto& name : events) {
    if (name.is_string()) events_.insert(name.get<std::string>());
  }
}

const Ref<UIView>& WXComponent::view() {
  if (view_ == nullptr) view_ = loadView();
  // A loadView override may return null; a plain view then takes its place, so callers use the
  // result without a test.
  if (view_ == nullptr) view_ = objc_new<WXView>();
  return view_;
}

Ref<UIView> WXComponent::loadView() {
  return objc_new<WXView>();
}

void WXComponent::insertSubview_atIndex(const Ref<WXComponent>& child, long index) {
  if (child == nullptr || child.get() == this) return;
  const long count = static_cast<long>(subcomponents_.size());
  // Out-of-range positions append: with 3 children, both -1 and 5 become 3.
  const long at = index < 0 || index > count ? count : index;
  subcomponents_.insert(subcomponents_.begin() + at, child);
  child->supercomponent_ = std::static_pointer_cast<WXComponent>(shared_from_this());
  view()->insertSubview_atIndex(child->view(), at);
}

void WXComponent::removeFromSuperview() {
  // Uses the field, not view(), so that removal does not create a view just to detach it.
  if (view_ != nullptr) view_->removeFromSuperview();
  auto parent = supercomponent_.lock();
  supercomponent_.reset();
  if (parent == nullptr) return;
  auto& siblings = parent->subcomponents_;
  // This can drop the parent's owning reference, so the caller must hold its own while the call
  // runs.
  siblings.erase(
      std::remove_if(siblings.begin(), siblings.end(),
                     [this](const Ref<WXComponent>& each) { return each.get() == this; }),
      siblings.end());
}

void WXComponent::zv_setDefaultWidthPixel_defaultHeightPixel(double width, double height) {
  defaultPixels_ = CGSizeMake(width, height);
  // A view not loaded yet needs nothing here: the frame is calculated once it exists, and the new
  // default counts then.
  if (isViewLoaded()) view_->setFrame(calculatedFrame());
}

CGRect WXComponent::calculatedFrame() const {
  auto instance = instance_.lock();
  const double scale = instance != nullptr ? instance->pixelScaleFactor() : 1;
  const auto length = [this, scale](const char* key, double fallback) {
    auto found = styles_.find(key);
    // A default size is taken one pixel to the point.
    return found == styles_.end() ? fallback : WXConvert::WXPixelType(*found, scale);
  };
  return CGRectMake(length("left", 0), length("top", 0),
                    flexCssNode_.styleWidth().value_or(length("width", defaultPixels_.width)),
                    flexCssNode_.styleHeight().value_or(length("height", defaultPixels_.height)));
}

void WXComponent::layout() {
  view()->setFrame(calculatedFrame());
  layoutDidFinish();
}

void WXComponent::mergeAttributes(const Json& changed) {
  if (!changed.is_object()) return;
  // The merge is shallow: a nested object is replaced whole, and a null is stored as a value and
  // does not remove the key.
  for (const auto& [key, value] : changed.items()) attributes_[key] = value;
}

void WXComponent::mergeStyles(const Json& changed) {
  if (!changed.is_object()) return;
  for (const auto& [key, value] : changed.items()) styles_[key] = value;
}

void WXComponent::setListens(const std::string& name, bool listens) {
  if (listens) {
    events_.insert(name);
  } else {
    events_.erase(name);
  }
}

void WXComponent::fireEvent_params(const std::string& name, const Json& params) {
  if (!listensTo(name)) return;
  WXSDKEngine::post(
      Json{{"instance", instanceID_}, {"ref", ref_}, {"event", name}, {"params", params}});
}
