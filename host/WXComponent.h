#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "host/WXLayoutNode.h"
#include "platform/objc/NSObject.h"
#include "platform/uikit/UIKitTypes.h"

class UIView;
class WXSDKInstance;

// Base of native-page components, and the plain view component of element types no class is
// registered for. The host (WXComponentManager) drives each component on the main thread:
//   initWithRef:type:styles:attributes:events:weexInstance:, loadView (once, through `view`),
//   viewDidLoad, then the frame from its styles, insertion into its parent
//   (insertSubview:atIndex: on the parent), layoutDidFinish;
//   later: updateAttributes: (changed attributes, already merged into `attributes`),
//   addEvent: / removeEvent:, a new layout (then layoutDidFinish), removeFromSuperview.
// Page-callable methods are published as WXModuleProtocol says and take a WXMethodCall.
class WXComponent : public NSObject {
  OBJC_CLASS(WXComponent, NSObject);
  using Json = nlohmann::ordered_json;

  virtual void initWithRef_type_styles_attributes_events_weexInstance(
      const std::string& ref, const std::string& type, const Json& styles, const Json& attributes,
      const Json& events, const Ref<WXSDKInstance>& instance);
  const std::string& ref() const { return ref_; }
  const std::string& type() const { return type_; }
  const Json& styles() const { return styles_; }
  const Json& attributes() const { return attributes_; }
  Ref<WXSDKInstance> weexInstance() const { return instance_.lock(); }
  const std::string& instanceID() const { return instanceID_; }

  // The component's view: loadView's, made on first ask.
  const Ref<UIView>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  virtual Ref<UIView> loadView();
  virtual void viewDidLoad() {}
  virtual void layoutDidFinish() {}
  virtual void viewDidUnload() {}
  virtual void updateAttributes(const Json&) {}
  // The host has already added / removed the name (see listensTo).
  virtual void addEvent(const std::string&) {}
  virtual void removeEvent(const std::string&) {}
  // Puts the child's view into this view at `index` (past the end: last) and keeps the child.
  virtual void insertSubview_atIndex(const Ref<WXComponent>& child, long index);
  // Takes the view out of its superview and the component out of its parent.
  virtual void removeFromSuperview();
  const std::vector<Ref<WXComponent>>& subcomponents() const { return subcomponents_; }
  Ref<WXComponent> supercomponent() const { return supercomponent_.lock(); }

  // The size the element takes, in page pixels, where its style gives none.
  void zv_setDefaultWidthPixel_defaultHeightPixel(double width, double height);
  // The frame in points its styles give ({"left", "top", "width", "height"}, page pixels);
  // the layout node's style size wins where set.
  CGRect calculatedFrame() const;
  WXLayoutNode& flexCssNode() { return flexCssNode_; }
  // Places the view at its calculated frame, then layoutDidFinish.
  void layout();

  // The host's bookkeeping behind the calls above.
  void mergeAttributes(const Json& changed);
  void mergeStyles(const Json& changed);
  void setListens(const std::string& name, bool listens);
  bool listensTo(const std::string& name) const { return events_.count(name) != 0; }

  // Sends {"instance", "ref", "event": name, "params"} to the page (WXSDKEngine's output).
  void fireEvent_params(const std::string& name, const Json& params);

 private:
  std::string ref_;
  std::string type_;
  std::string instanceID_;
  WeakRef<WXSDKInstance> instance_;
  Json styles_ = Json::object();
  Json attributes_ = Json::object();
  std::set<std::string> events_;
  Ref<UIView> view_;
  CGSize defaultPixels_{};
  std::vector<Ref<WXComponent>> subcomponents_;
  WeakRef<WXComponent> supercomponent_;
  WXLayoutNode flexCssNode_{*this};
};
