#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/MVRJSOperable.h"
#include "platform/maps/AMapSearchTypes.h"
#include "platform/maps/MAPolyline.h"
#include "plugins/location/pagemap/NXGISMarker.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"

class NXMapView;

// A route on a page map: its line, its node markers and the figures the page reads. It is on
// at most one map (`belongMapview`, not kept). Operations: show, hide.
class NXGISOverlay : public NSObject, public MVRJSOperable {
  OBJC_CLASS(NXGISOverlay, NSObject);

 public:
  const std::string& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  Ref<NXMapCoordinate> startPoint() const { return startPoint_; }
  Ref<NXMapCoordinate> endPoint() const { return endPoint_; }
  void setStartPoint(Ref<NXMapCoordinate> point) { startPoint_ = std::move(point); }
  void setEndPoint(Ref<NXMapCoordinate> point) { endPoint_ = std::move(point); }
  std::uint64_t pointCount() const { return pointList_.size(); }
  std::uint64_t distance() const { return distance_; }
  const std::vector<CLLocationCoordinate2D>& pointList() const { return pointList_; }
  const std::string& routeTip() const { return routeTip_; }
  const std::vector<Ref<NXGISMarker>>& markers() const { return markers_; }
  const Ref<MAPolyline>& polyline() const { return polyline_; }
  Ref<NXMapView> belongMapview() const { return belongMapview_.lock(); }
  void setBelongMapview(const Ref<NXMapView>& map) { belongMapview_ = map; }
  bool hidden() const { return hidden_; }

  // The route expression of the page's scripts.
  std::string JSObject() const;
  // Shows or hides the nodes and the line; off a map only the flag changes.
  void setVisable(bool visible);

  std::optional<Json> performJSOperation(const std::string& op, const Json& args) override;
  Json showJS(const Json& args);
  Json hideJS(const Json& args);

  // "lon,lat;lon,lat..." -> coordinates; pairs that do not read are skipped.
  static std::vector<CLLocationCoordinate2D> coordinatesForString(const std::string& text);
  // A step's direction in degrees from its orientation text: east 90, south 180, west 270,
  // other text 0, none -1.
  static int degreeWithOrientation(const std::string& orientation);

 protected:
  // Node markers along a list of steps, appending their coordinates. The first marker made
  // while `mayStart` holds and `started` does not is the start (then `started` is set); a later
  // step without direction is a plain node, at degree 0 when `levelPlainNodes`. A step whose
  // line gives no coordinate has no point for a marker and gets none.
  struct Nodes {
    std::vector<Ref<NXGISMarker>> markers;
    std::vector<CLLocationCoordinate2D> coordinates;
    bool started = false;
  };
  // Markers, the line through `coordinates` and the point list in one go.
  void setPath(std::vector<Ref<NXGISMarker>> markers,
               std::vector<CLLocationCoordinate2D> coordinates);
  void setPath(Nodes nodes) { setPath(std::move(nodes.markers), std::move(nodes.coordinates)); }
  void setDistance(std::uint64_t metres) { distance_ = metres; }
  static void addSteps(const std::vector<AMapStep>& steps, bool mayStart, bool levelPlainNodes,
                       Nodes& nodes);
  // The end marker at the last coordinate, when there is one.
  static void addEndMarker(Nodes& nodes);

 private:
  std::string UUID_;
  Ref<NXMapCoordinate> startPoint_;
  Ref<NXMapCoordinate> endPoint_;
  std::uint64_t distance_ = 0;
  std::vector<CLLocationCoordinate2D> pointList_;
  std::string routeTip_;
  std::vector<Ref<NXGISMarker>> markers_;
  Ref<MAPolyline> polyline_;
  WeakRef<NXMapView> belongMapview_;
  bool hidden_ = false;
};
