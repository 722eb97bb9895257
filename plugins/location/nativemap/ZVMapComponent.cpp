/*
 * Connects a page's map element to the controller that runs its map. Creation makes the controller
 * and notes the events the page listens to; loadView then gets the map view from it, and
 * viewDidLoad passes on the attributes and installs the event handler. Page calls go to the
 * controller, and its results come back through the call's callback. Events travel the other way
 * and reach the page only while their name is in bound_. Custom callouts arrive either as a slot
 * child or by notification, and both end as one table from marker id to component.
 */
#include "plugins/location/nativemap/ZVMapComponent.h"

#include "host/WXComponentManager.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/maps/MAMapView.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Runtime.h"
#include "plugins/location/nativemap/ZVMapContainerView.h"

// Weex finds a component's exported methods by scanning its class methods for the
// wx_export_method_ prefix, and the runtime finds the methods by these strings, so the strings
// must stay as they are even if a C++ name changes.
OBJC_IMPLEMENT(ZVMapComponent) {
  builder.classMethod<&ZVMapComponent::wx_export_method_272>("wx_export_method_272")
      .classMethod<&ZVMapComponent::wx_export_method_273>("wx_export_method_273")
      .classMethod<&ZVMapComponent::wx_export_method_274>("wx_export_method_274")
      .classMethod<&ZVMapComponent::wx_export_method_275>("wx_export_method_275")
      .classMethod<&ZVMapComponent::wx_export_method_276>("wx_export_method_276")
      .classMethod<&ZVMapComponent::wx_export_method_277>("wx_export_method_277")
      .classMethod<&ZVMapComponent::wx_export_method_278>("wx_export_method_278")
      .classMethod<&ZVMapComponent::wx_export_method_279>("wx_export_method_279")
      .classMethod<&ZVMapComponent::wx_export_method_280>("wx_export_method_280")
      .classMethod<&ZVMapComponent::wx_export_method_281>("wx_export_method_281")
      .classMethod<&ZVMapComponent::wx_export_method_282>("wx_export_method_282")
      .classMethod<&ZVMapComponent::wx_export_method_283>("wx_export_method_283")
      .classMethod<&ZVMapComponent::wx_export_method_284>("wx_export_method_284")
      .classMethod<&ZVMapComponent::wx_export_method_285>("wx_export_method_285")
      .classMethod<&ZVMapComponent::wx_export_method_286>("wx_export_method_286")
      .classMethod<&ZVMapComponent::wx_export_method_287>("wx_export_method_287")
      .classMethod<&ZVMapComponent::wx_export_method_288>("wx_export_method_288")
      .classMethod<&ZVMapComponent::wx_export_method_289>("wx_export_method_289")
      .method<&ZVMapComponent::getCenterLocation>("getCenterLocation:")
      .method<&ZVMapComponent::getUserLocation>("getUserLocation:")
      .method<&ZVMapComponent::getRegion>("getRegion:")
      .method<&ZVMapComponent::getScale>("getScale:")
      .method<&ZVMapComponent::getSkew>("getSkew:")
      .method<&ZVMapComponent::getRotate>("getRotate:")
      .method<&ZVMapComponent::includePoints>("includePoints::")
      .method<&ZVMapComponent::moveToLocation>("moveToLocation::")
      .method<&ZVMapComponent::translateMarker>("translateMarker::")
      .method<&ZVMapComponent::addGroundOverlay>("addGroundOverlay::")
      .method<&ZVMapComponent::updateGroundOverlay>("updateGroundOverlay::")
      .method<&ZVMapComponent::removeGroundOverlay>("removeGroundOverlay::")
      .method<&ZVMapComponent::addMarkers>("addMarkers::")
      .method<&ZVMapComponent::removeMarkers>("removeMarkers::")
      .method<&ZVMapComponent::moveAlong>("moveAlong::")
      .method<&ZVMapComponent::initMarkerCluster>("initMarkerCluster::")
      .method<&ZVMapComponent::on>("on::")
      .method<&ZVMapComponent::setLocMarkerIcon>("setLocMarkerIcon::");
}

namespace {
using Json = nlohmann::ordered_json;

// A missing slot attribute, or one that is not text, compares as no match, so such a child is
// treated as an ordinary view.
bool isCalloutSlot(const Ref<WXComponent>& child) {
  if (child == nullptr || child->type() != "cover-view") return false;
  auto slot = child->attributes().find("slot");
  return slot != child->attributes().end() && *slot == "callout";
}

// Marker id text ("%@" of the "markerId" attribute) -> the child that is its callout.
template <class Children>
ZVMapProtocol::CustomCallouts calloutTable(const Children& children) {
  ZVMapProtocol::CustomCallouts table;
  for (const auto& each : children) {
    auto child = std::dynamic_pointer_cast<WXComponent>(each);
    if (child == nullptr) continue;
    auto id = child->attributes().find("markerId");
    if (id == child->attributes().end() || id->is_null()) continue;
    // Text is taken without its JSON quotes and other values as their JSON text, so the number 7
    // and the string "7" give the same key. When two children share an id, the later one wins.
    table[id->is_string() ? id->template get<std::string>() : id->dump()] = child;
  }
  return table;
}
}  // namespace

const std::set<std::string>& ZVMapComponent::eventNames() {
  // Allocated once and never destroyed, so the returned reference stays valid even while other
  // statics are being torn down at exit.
  static const auto* names = new std::set<std::string>{
      "tap",          "markertap", "controltap", "callouttap",         "updated",
      "regionchange", "poitap",    "labeltap",   "userlocationchange", "anchorpointtap"};
  return *names;
}

// Looks the controller class up by name at run time, so this code works with it through the
// protocol alone. The result is null when no object was made or when the object does not implement
// ZVMapProtocol.
std::shared_ptr<ZVMapProtocol> ZVMapComponent::makeController() {
  Ref<NSObject> controller = class_createInstance(NSClassFromString("ZVMap"));
  if (controller != nullptr) controller->init();
  return std::dynamic_pointer_cast<ZVMapProtocol>(controller);
}

// The events the element is created with are ones the page already listens to: the host
// hands them over with the element rather than through addEvent.
void ZVMapComponent::initWithRef_type_styles_attributes_events_weexInstance(
    const std::string& ref, const std::string& type, const Json& styles, const Json& attributes,
    const Json& events, const Ref<WXSDKInstance>& instance) {
  WXComponent::initWithRef_type_styles_attributes_events_weexInstance(ref, type, styles, attributes,
                                                                      events, instance);
  // The controller has to exist before the view is loaded, since loadView and viewDidLoad both
  // call it.
  map_ = makeController();
  for (const auto& name : eventNames())
    if (listensTo(name)) bound_.insert(name);
  // The notification centre keeps the block, so a strong reference in it would keep the component
  // alive as well.
  WeakRef<ZVMapComponent> weak = std::static_pointer_cast<ZVMapComponent>(self());
  NSNotificationCenter::defaultCenter().addObserver(self(), ZVMapCustomCalloutUpdateNotification,
                                                    nullptr,
                                                    [weak](const Ref<NSNotification>& note) {
                                                      if (auto me = weak.lock())
                                                        me->customCalloutUpdate(note);
                                                    });
}

Ref<UIView> ZVMapComponent::loadView() {
  auto container = objc_new<ZVMapContainerView>();
  mapView_ = map_->creatMapview();
  // The controller may give no map view; the container then stays without one, and the frame
  // updates below are skipped.
  if (mapView_ != nullptr) container->addSubview(mapView_);
  return container;
}

void ZVMapComponent::viewDidLoad() {
  WXComponent::viewDidLoad();
  if (mapView_ != nullptr) mapView_->setFrame(view()->bounds());
  zv_setDefaultWidthPixel_defaultHeightPixel(300, 150);
  // The instance goes in before the attributes, so the controller already has it while applying
  // them. The handler comes last, so events raised during the first pass over the attributes do
  // not reach the page.
  map_->setWeexInstance(weexInstance());
  map_->setMapAttribute(attributes());
  onMapEventHandle();
}

void ZVMapComponent::layoutDidFinish() {
  // The container's bounds can change with each layout, so the map view is fitted to them again.
  if (mapView_ != nullptr) mapView_->setFrame(view()->bounds());
}

// This component keeps the controller and the controller keeps the handler, so a strong capture
// would form a cycle that frees neither. Binding is checked as each event arrives, so addEvent and
// removeEvent take effect without a new handler. A "tap" without parameters is fired as {"detail":
// {}}.
void ZVMapComponent::onMapEventHandle() {
  WeakRef<ZVMapComponent> weak = std::static_pointer_cast<ZVMapComponent>(self());
  map_->setEventHandle([weak](const std::string& name, const std::optional<Json>& params) {
    auto me = weak.lock();
    if (me == nullptr || !me->isBound(name)) return;
    me->fireEvent_params(name, Json{{"detail", params.value_or(Json::object())}});
  });
}

void ZVMapComponent::updateAttributes(const Json& changed) {
  map_->setMapAttribute(changed);
}

void ZVMapComponent::addEvent(const std::string& name) {
  // Names outside eventNames() are dropped, which keeps bound_ a subset of it. Being a set, it
  // does not count repeats: one removeEvent undoes any number of adds.
  if (eventNames().count(name) != 0) bound_.insert(name);
}

void ZVMapComponent::removeEvent(const std::string& name) {
  bound_.erase(name);
}

// A callout slot is no view of the map: its children are the custom callouts' contents.
void ZVMapComponent::insertSubview_atIndex(const Ref<WXComponent>& child, long index) {
  if (isCalloutSlot(child)) {
    // The table is built from the children the slot has at this moment and replaces the previous
    // one whole; children that change later arrive through customCalloutUpdate.
    map_->setCustomCallout(calloutTable(child->subcomponents()));
    return;
  }
  WXComponent::insertSubview_atIndex(child, index);
  // Keeps the child above the map view, which shares the container with it.
  if (child != nullptr) view()->bringSubviewToFront(child->view());
}

void ZVMapComponent::customCalloutUpdate(const Ref<NSNotification>& notification) {
  auto children = notification != nullptr
                      ? std::dynamic_pointer_cast<NSArray>(notification->object())
                      : nullptr;
  // A notification whose object is not an array leaves the current table alone, whereas an empty
  // array replaces it with an empty one.
  if (children == nullptr) return;
  map_->setCustomCallout(calloutTable(children->objects()));
  // Runs after the new table is set, so that the markers are updated against it and not the old
  // one.
  map_->updateMarkers();
}

void ZVMapComponent::removeFromSuperview() {
  WXComponent::removeFromSuperview();
  // Events the controller raises from here on find no handler. viewDidUnload does the same, and
  // clearing twice is harmless whichever runs first.
  map_->setEventHandle(nullptr);
}

void ZVMapComponent::viewDidUnload() {
  WXComponent::viewDidUnload();
  map_->setEventHandle(nullptr);
}

// Capturing the call by value keeps it alive until the controller answers, which may be after the
// exported method has returned. The flag is fixed here for every result sent through the block:
// true leaves the page's callback usable for further results, false ends it with the first.
ZVMapProtocol::ResultBlock ZVMapComponent::answer(const Ref<WXMethodCall>& call, bool keepAlive) {
  return [call, keepAlive](const Json& result) { call->callback(result, keepAlive); };
}

// This and the other plain queries are answered before the method returns, with a single result
// that releases the page's callback.
void ZVMapComponent::getCenterLocation(Ref<WXMethodCall> call) {
  call->callback(map_->getCenterLocation(), false);
}
void ZVMapComponent::getUserLocation(Ref<WXMethodCall> call) {
  call->callback(map_->getUserLocation(), false);
}
void ZVMapComponent::getRegion(Ref<WXMethodCall> call) {
  call->callback(map_->getRegion(), false);
}
void ZVMapComponent::getScale(Ref<WXMethodCall> call) {
  call->callback(map_->getScale(), false);
}
void ZVMapComponent::getSkew(Ref<WXMethodCall> call) {
  call->callback(map_->getSkew(), false);
}
void ZVMapComponent::getRotate(Ref<WXMethodCall> call) {
  call->callback(map_->getRotate(), false);
}
void ZVMapComponent::includePoints(Ref<WXMethodCall> call) {
  call->callback(map_->setIncludePoints(call->argumentAt(0)), false);
}
void ZVMapComponent::moveToLocation(Ref<WXMethodCall> call) {
  call->callback(map_->moveToLocation(call->argumentAt(0)), false);
}
void ZVMapComponent::translateMarker(Ref<WXMethodCall> call) {
  // Kept alive so that the controller can report more than once for a single move; moveAlong does
  // the same.
  map_->translateMarker_block(call->argumentAt(0), answer(call, true));
}
void ZVMapComponent::addGroundOverlay(Ref<WXMethodCall> call) {
  // One result ends this call, but it goes through a block because the controller may not have it
  // ready on return.
  map_->addGroundOverlay_block(call->argumentAt(0), answer(call, false));
}
void ZVMapComponent::updateGroundOverlay(Ref<WXMethodCall> call) {
  map_->updateGroundOverlay_block(call->argumentAt(0), answer(call, false));
}
void ZVMapComponent::removeGroundOverlay(Ref<WXMethodCall> call) {
  call->callback(map_->removeGroundOverlay(call->argumentAt(0)), false);
}
void ZVMapComponent::addMarkers(Ref<WXMethodCall> call) {
  call->callback(map_->addMarkers(call->argumentAt(0)), false);
}
void ZVMapComponent::removeMarkers(Ref<WXMethodCall> call) {
  call->callback(map_->removeMarkers(call->argumentAt(0)), false);
}
void ZVMapComponent::moveAlong(Ref<WXMethodCall> call) {
  map_->moveAlong_block(call->argumentAt(0), answer(call, true));
}
void ZVMapComponent::initMarkerCluster(Ref<WXMethodCall> call) {
  call->callback(map_->configMarkerCluster(call->argumentAt(0)), false);
}
void ZVMapComponent::on(Ref<WXMethodCall> call) {
  // The controller chooses the flag for each result here, so answer(), which fixes it in advance,
  // would not fit.
  map_->on_block(call->argumentAt(0),
                 [call](const Json& result, bool keepAlive) { call->callback(result, keepAlive); });
}
void ZVMapComponent::setLocMarkerIcon(Ref<WXMethodCall> call) {
  // The first argument is handed over as the icon path itself, not as a dictionary of options.
  map_->setLocMarkerIcon_block(call->argumentAt(0), answer(call, false));
}
