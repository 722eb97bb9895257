#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/objc/NSObject.h"

class MAMapView;
class WXComponent;
class WXSDKInstance;

// The map controller as the map component drives it, on the main thread. Results are the
// host's result dictionaries (ZVOrvoCallbackUtility); a block may be called later, on the
// main thread, and some more than once (moves answer at once and again when they end).
class ZVMapProtocol {
 public:
  using Json = nlohmann::ordered_json;
  // One answer of a command.
  using ResultBlock = std::function<void(const Json& result)>;
  // The page's own callback: a result and whether the page should keep listening.
  using PageCallback = std::function<void(const Json& result, bool keepAlive)>;
  // An event name and its params (none for an event without them).
  using EventHandle =
      std::function<void(const std::string& name, const std::optional<Json>& params)>;
  // Marker id text -> the child component that is that marker's custom callout.
  using CustomCallouts = std::map<std::string, Ref<WXComponent>>;

  virtual ~ZVMapProtocol() = default;

  // Makes the map view with its defaults; called once.
  virtual Ref<MAMapView> creatMapview() = 0;
  // Applies the attributes present in `attributes`; values of the wrong kind are skipped.
  virtual void setMapAttribute(const Json& attributes) = 0;

  virtual Json getCenterLocation() = 0;
  virtual Json getUserLocation() = 0;
  virtual Json getRegion() = 0;
  virtual Json getScale() = 0;
  virtual Json getSkew() = 0;
  virtual Json getRotate() = 0;
  virtual Json setIncludePoints(const Json& options) = 0;
  virtual Json moveToLocation(const Json& options) = 0;
  virtual void translateMarker_block(const Json& options, ResultBlock block) = 0;
  virtual void addGroundOverlay_block(const Json& options, ResultBlock block) = 0;
  virtual void updateGroundOverlay_block(const Json& options, ResultBlock block) = 0;
  virtual Json removeGroundOverlay(const Json& options) = 0;
  virtual Json addMarkers(const Json& options) = 0;
  virtual Json removeMarkers(const Json& options) = 0;
  virtual void moveAlong_block(const Json& options, ResultBlock block) = 0;
  virtual Json configMarkerCluster(const Json& options) = 0;
  // The cluster notifications ("markerClusterCreate", "markerClusterClick") go to `callback`.
  virtual void on_block(const Json& event, PageCallback callback) = 0;
  virtual void setLocMarkerIcon_block(const Json& iconPath, ResultBlock block) = 0;
  // Re-creates the marker views once every plain marker has its custom callout.
  virtual void updateMarkers() = 0;

  virtual Ref<WXSDKInstance> weexInstance() const = 0;
  // Held weakly.
  virtual void setWeexInstance(const Ref<WXSDKInstance>& instance) = 0;
  virtual void setEventHandle(EventHandle handle) = 0;
  virtual bool rotateCausedByUpdate() const = 0;
  virtual void setRotateCausedByUpdate(bool caused) = 0;
  virtual bool skewCausedByUpdate() const = 0;
  virtual void setSkewCausedByUpdate(bool caused) = 0;
  virtual CustomCallouts customCallout() const = 0;
  virtual void setCustomCallout(CustomCallouts callouts) = 0;
};
