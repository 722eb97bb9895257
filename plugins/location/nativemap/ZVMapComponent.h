#pragma once

#include <set>
#include <string>

#include "host/WXComponent.h"
#include "host/WXMethodCall.h"
#include "plugins/location/nativemap/ZVMapProtocol.h"

class MAMapView;
class NSNotification;

// The map element of native-rendered pages ("map"). It owns one map controller (ZVMap),
// forwards the element's attributes to it, turns the controller's events into component
// events for the events the page listens to, collects the page's custom callouts (the
// children of a "cover-view" child whose "slot" is "callout", by their "markerId"), and
// publishes the map's page-callable methods. The notification centre holds the component
// weakly, so a destroyed component stops hearing of callouts. Main thread.
class ZVMapComponent : public WXComponent {
  OBJC_CLASS(ZVMapComponent, WXComponent);

 public:
  // The events a page can listen to.
  static const std::set<std::string>& eventNames();

  void initWithRef_type_styles_attributes_events_weexInstance(
      const std::string& ref, const std::string& type, const Json& styles, const Json& attributes,
      const Json& events, const Ref<WXSDKInstance>& instance) override;
  Ref<UIView> loadView() override;
  void viewDidLoad() override;
  void layoutDidFinish() override;
  void viewDidUnload() override;
  void updateAttributes(const Json& changed) override;
  void addEvent(const std::string& name) override;
  void removeEvent(const std::string& name) override;
  void insertSubview_atIndex(const Ref<WXComponent>& child, long index) override;
  void removeFromSuperview() override;
  // "ZVMapCustomCalloutUpdate": an NSArray of the callout slot's children.
  void customCalloutUpdate(const Ref<NSNotification>& notification);

  const std::shared_ptr<ZVMapProtocol>& map() const { return map_; }
  bool isBound(const std::string& name) const { return bound_.count(name) != 0; }

  static std::string wx_export_method_272() { return "getCenterLocation:"; }
  static std::string wx_export_method_273() { return "getUserLocation:"; }
  static std::string wx_export_method_274() { return "getRegion:"; }
  static std::string wx_export_method_275() { return "getScale:"; }
  static std::string wx_export_method_276() { return "getSkew:"; }
  static std::string wx_export_method_277() { return "getRotate:"; }
  static std::string wx_export_method_278() { return "includePoints::"; }
  static std::string wx_export_method_279() { return "moveToLocation::"; }
  static std::string wx_export_method_280() { return "translateMarker::"; }
  static std::string wx_export_method_281() { return "addGroundOverlay::"; }
  static std::string wx_export_method_282() { return "updateGroundOverlay::"; }
  static std::string wx_export_method_283() { return "removeGroundOverlay::"; }
  static std::string wx_export_method_284() { return "addMarkers::"; }
  static std::string wx_export_method_285() { return "removeMarkers::"; }
  static std::string wx_export_method_286() { return "moveAlong::"; }
  static std::string wx_export_method_287() { return "initMarkerCluster::"; }
  static std::string wx_export_method_288() { return "on::"; }
  static std::string wx_export_method_289() { return "setLocMarkerIcon::"; }

  void getCenterLocation(Ref<WXMethodCall> call);
  void getUserLocation(Ref<WXMethodCall> call);
  void getRegion(Ref<WXMethodCall> call);
  void getScale(Ref<WXMethodCall> call);
  void getSkew(Ref<WXMethodCall> call);
  void getRotate(Ref<WXMethodCall> call);
  void includePoints(Ref<WXMethodCall> call);
  void moveToLocation(Ref<WXMethodCall> call);
  // Answers twice on success, both kept alive: at once, and {type: "animationEnd"} at the end.
  void translateMarker(Ref<WXMethodCall> call);
  void addGroundOverlay(Ref<WXMethodCall> call);
  void updateGroundOverlay(Ref<WXMethodCall> call);
  void removeGroundOverlay(Ref<WXMethodCall> call);
  void addMarkers(Ref<WXMethodCall> call);
  void removeMarkers(Ref<WXMethodCall> call);
  void moveAlong(Ref<WXMethodCall> call);
  void initMarkerCluster(Ref<WXMethodCall> call);
  // (event name, callback): the callback hears every such event, kept alive.
  void on(Ref<WXMethodCall> call);
  void setLocMarkerIcon(Ref<WXMethodCall> call);

 protected:
  // The controller the component drives; tests put a stand-in here.
  virtual std::shared_ptr<ZVMapProtocol> makeController();

 private:
  void onMapEventHandle();
  static ZVMapProtocol::ResultBlock answer(const Ref<WXMethodCall>& call, bool keepAlive);

  std::shared_ptr<ZVMapProtocol> map_;
  Ref<MAMapView> mapView_;
  std::set<std::string> bound_;
};
