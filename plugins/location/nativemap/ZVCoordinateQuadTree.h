#pragma once

#include <memory>
#include <vector>

#include "plugins/location/nativemap/ZVClusterAnnotation.h"
#include "plugins/location/nativemap/ZVQuadTreeNode.h"

// The cluster-joined markers of one map by coordinate, and the clustering of those inside a
// visible map rect. Built and queried on the controller's map queue only.
class ZVCoordinateQuadTree : public NSObject {
  OBJC_CLASS(ZVCoordinateQuadTree, NSObject);

  static constexpr int kBucketCapacity = 4;
  // From this zoom level on every marker is shown as itself.
  static constexpr double kNoClusteringZoomLevel = 19;

  const ZVQuadTreeNode* root() const { return root_.get(); }
  // Replaces the tree with one of the markers, inserted in order.
  void buildTreeWithMarkers(const std::vector<Ref<ZVAMapMarker>>& markers);
  void clean() { root_.reset(); }

  // New clusters of the markers inside the rect, each marker joining the first cluster whose
  // centre is less than `distance` metres away.
  std::vector<Ref<ZVClusterAnnotation>> clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(
      const MAMapRect& rect, double distance, double zoomLevel) const;
  // One cluster of one per marker inside the rect.
  std::vector<Ref<ZVClusterAnnotation>> getAnnotationsWithoutClusteredInMapRect(
      const MAMapRect& rect) const;

 private:
  std::vector<const ZVQuadTreeNodeData*> gather(const BoundingBox& box) const;
  static Ref<ZVClusterAnnotation> makeCluster(CLLocationCoordinate2D centre,
                                              std::vector<Ref<ZVAMapMarker>> markers);

  std::unique_ptr<ZVQuadTreeNode> root_;
};
