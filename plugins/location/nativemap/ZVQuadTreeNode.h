// The quad tree that holds cluster-joined markers by coordinate, as plain records and C
// functions. A node keeps up to `bucketCapacity` items itself; once full it splits into four
// quarters and hands later items down. Items already in a node stay there, so the order of a
// range query (node items first, then the quarters) is the order that decides which cluster a
// marker joins. Used on the controller's map queue only.
#pragma once

#include <functional>
#include <memory>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/objc.h"

class ZVAMapMarker;

// x is latitude, y longitude; both bounds belong to the box.
struct BoundingBox {
  double x0 = 0;
  double y0 = 0;
  double xf = 0;
  double yf = 0;
};

struct ZVQuadTreeNodeData {
  double x = 0;
  double y = 0;
  Ref<ZVAMapMarker> payload;
};

struct ZVQuadTreeNode {
  std::unique_ptr<ZVQuadTreeNode> northWest;
  std::unique_ptr<ZVQuadTreeNode> southWest;
  std::unique_ptr<ZVQuadTreeNode> northEast;
  std::unique_ptr<ZVQuadTreeNode> southEast;
  BoundingBox boundingBox;
  int bucketCapacity = 0;
  std::unique_ptr<ZVQuadTreeNodeData[]> items;
  int itemCount = 0;
};

// Below this depth a full node keeps growing instead of splitting: more than a bucket of
// identical points would otherwise split for ever. A quarter at this depth spans less than
// 2^-64 of the root box, finer than any two distinct coordinates of a map.
inline constexpr int kQuadTreeMaxDepth = 64;

BoundingBox BoundingBoxMake(double x0, double y0, double xf, double yf);
bool BoundingBoxContainsData(const BoundingBox& box, const ZVQuadTreeNodeData& data);
bool BoundingBoxIntersectsBoundingBox(const BoundingBox& a, const BoundingBox& b);
// The box of the rect's coordinates: latitudes from its bottom edge to its top, longitudes from
// its left edge to its right.
BoundingBox BoundingBoxForMapRect(const MAMapRect& rect);

ZVQuadTreeNodeData QuadTreeNodeDataMake(double x, double y, Ref<ZVAMapMarker> payload);
std::unique_ptr<ZVQuadTreeNode> QuadTreeNodeMake(const BoundingBox& box, int capacity);
void QuadTreeNodeSubdivide(ZVQuadTreeNode& node);
// False when the item lies outside the node's box (a coordinate that is not a number never
// lies inside).
bool QuadTreeNodeInsertData(ZVQuadTreeNode& node, const ZVQuadTreeNodeData& data);
// A root over `box` holding the items, inserted in order.
std::unique_ptr<ZVQuadTreeNode> QuadTreeBuildWithData(const ZVQuadTreeNodeData* data, int count,
                                                      const BoundingBox& box, int capacity);
// Calls `visitor` for every item inside `range`: a node's own items in order, then the
// quarters south-west, north-west, south-east, north-east.
void QuadTreeGatherDataInRange(const ZVQuadTreeNode* node, const BoundingBox& range,
                               const std::function<void(const ZVQuadTreeNodeData&)>& visitor);
