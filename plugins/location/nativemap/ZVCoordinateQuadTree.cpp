/*
 * Turns a map's markers into cluster annotations for one map rectangle. A build stores each
 * marker's latitude as x and longitude as y in a quad tree; a query gathers those inside the
 * rectangle, has ZVGreedyClustering group them by distance and wraps each group as an annotation.
 * The stored positions are a snapshot, so markers that move later need another build.
 */
#include "plugins/location/nativemap/ZVCoordinateQuadTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "plugins/location/nativemap/ZVGreedyClustering.h"

OBJC_IMPLEMENT(ZVCoordinateQuadTree) {}

void ZVCoordinateQuadTree::buildTreeWithMarkers(const std::vector<Ref<ZVAMapMarker>>& markers) {
  std::vector<ZVQuadTreeNodeData> data;
  data.reserve(markers.size());
  // Starts inside out, so the first finite coordinate sets both corners.
  BoundingBox box{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const Ref<ZVAMapMarker>& marker : markers) {
    if (marker == nullptr) continue;
    const CLLocationCoordinate2D where = marker->coordinate();
    data.push_back(QuadTreeNodeDataMake(where.latitude, where.longitude, marker));
    // A coordinate that is not a number lies in no box; it must not spoil the root's either.
    if (!std::isfinite(where.latitude) || !std::isfinite(where.longitude)) continue;
    box = {std::min(box.x0, where.latitude), std::min(box.y0, where.longitude),
           std::max(box.xf, where.latitude), std::max(box.yf, where.longitude)};
  }
  root_.reset();
  root_ = QuadTreeBuildWithData(data.data(), int(data.size()), box, kBucketCapacity);
}

// The pointers lead into the tree and hold only until the next build.
std::vector<const ZVQuadTreeNodeData*> ZVCoordinateQuadTree::gather(const BoundingBox& box) const {
  std::vector<const ZVQuadTreeNodeData*> found;
  QuadTreeGatherDataInRange(root_.get(), box,
                            [&](const ZVQuadTreeNodeData& data) { found.push_back(&data); });
  return found;
}

Ref<ZVClusterAnnotation> ZVCoordinateQuadTree::makeCluster(CLLocationCoordinate2D centre,
                                                           std::vector<Ref<ZVAMapMarker>> markers) {
  auto cluster = objc_new<ZVClusterAnnotation>();
  cluster->setCoordinate(centre);
  // The count is taken before the vector is moved away, after which its size could not be relied
  // on.
  cluster->setCount(long(markers.size()));
  cluster->markers() = std::move(markers);
  return cluster;
}

std::vector<Ref<ZVClusterAnnotation>>
ZVCoordinateQuadTree::clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(
    const MAMapRect& rect, double distance, double zoomLevel) const {
  // From this zoom level on each marker stands alone and the distance is ignored.
  if (zoomLevel >= kNoClusteringZoomLevel) return getAnnotationsWithoutClusteredInMapRect(rect);
  const BoundingBox box = BoundingBoxForMapRect(rect);
  const std::vector<const ZVQuadTreeNodeData*> found = gather(box);
  std::vector<CLLocationCoordinate2D> points;
  points.reserve(found.size());
  // Keeps the order of found, because the groups name their members by index into points and the
  // payloads are looked up by that same index.
  for (const ZVQuadTreeNodeData* data : found) points.push_back({data->x, data->y});
  // A view across the antimeridian reaches past +-180 degrees, where the grid's cells are
  // not laid out.
  const bool acrossAntimeridian = box.y0 < -180 || box.yf > 180;
  const std::vector<ZVGreedyClustering::Cluster> groups =
      acrossAntimeridian ? ZVGreedyClustering::naive(points, distance)
                         : ZVGreedyClustering::grid(points, distance);
  std::vector<Ref<ZVClusterAnnotation>> clusters;
  clusters.reserve(groups.size());
  for (const ZVGreedyClustering::Cluster& group : groups) {
    std::vector<Ref<ZVAMapMarker>> markers;
    markers.reserve(group.members.size());
    for (std::size_t member : group.members) markers.push_back(found[member]->payload);
    clusters.push_back(makeCluster(group.centre, std::move(markers)));
  }
  return clusters;
}

std::vector<Ref<ZVClusterAnnotation>> ZVCoordinateQuadTree::getAnnotationsWithoutClusteredInMapRect(
    const MAMapRect& rect) const {
  std::vector<Ref<ZVClusterAnnotation>> clusters;
  for (const ZVQuadTreeNodeData* data : gather(BoundingBoxForMapRect(rect))) {
    // A lone marker is still wrapped, as a cluster of count 1 at its own position, so callers get
    // one type at every zoom level.
    clusters.push_back(makeCluster({data->x, data->y}, {data->payload}));
  }
  return clusters;
}
