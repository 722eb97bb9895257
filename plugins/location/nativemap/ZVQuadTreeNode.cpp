#include "plugins/location/nativemap/ZVQuadTreeNode.h"

#include <algorithm>
#include <utility>

namespace {
void appendGrowing(ZVQuadTreeNode& node, const ZVQuadTreeNodeData& data) {
  if (node.itemCount == node.bucketCapacity) {
    int capacity = node.bucketCapacity * 2;
    auto items = std::make_unique<ZVQuadTreeNodeData[]>(capacity);
    for (int i = 0; i < node.itemCount; ++i) items[i] = std::move(node.items[i]);
    node.items = std::move(items);
    node.bucketCapacity = capacity;
  }
  node.items[node.itemCount++] = data;
}

bool insertAtDepth(ZVQuadTreeNode& node, const ZVQuadTreeNodeData& data, int depth) {
  if (!BoundingBoxContainsData(node.boundingBox, data)) return false;
  if (node.itemCount < node.bucketCapacity) {
    node.items[node.itemCount++] = data;
    return true;
  }
  if (depth >= kQuadTreeMaxDepth) {
    appendGrowing(node, data);
    return true;
  }
  if (node.northWest == nullptr) QuadTreeNodeSubdivide(node);
  for (ZVQuadTreeNode* child :
       {node.southWest.get(), node.northWest.get(), node.southEast.get(), node.northEast.get()}) {
    if (insertAtDepth(*child, data, depth + 1)) return true;
  }
  return false;
}
}  // namespace

BoundingBox BoundingBoxMake(double x0, double y0, double xf, double yf) {
  return {x0, y0, xf, yf};
}

bool BoundingBoxContainsData(const BoundingBox& box, const ZVQuadTreeNodeData& data) {
  return box.x0 <= data.x && data.x <= box.xf && box.y0 <= data.y && data.y <= box.yf;
}

bool BoundingBoxIntersectsBoundingBox(const BoundingBox& a, const BoundingBox& b) {
  return a.x0 <= b.xf && b.x0 <= a.xf && a.y0 <= b.yf && b.y0 <= a.yf;
}

BoundingBox BoundingBoxForMapRect(const MAMapRect& rect) {
  CLLocationCoordinate2D topLeft = MACoordinateForMapPoint(rect.origin);
  CLLocationCoordinate2D bottomRight =
      MACoordinateForMapPoint({rect.origin.x + rect.width, rect.origin.y + rect.height});
  return BoundingBoxMake(bottomRight.latitude, topLeft.longitude, topLeft.latitude,
                         bottomRight.longitude);
}

ZVQuadTreeNodeData QuadTreeNodeDataMake(double x, double y, Ref<ZVAMapMarker> payload) {
  return {x, y, std::move(payload)};
}

std::unique_ptr<ZVQuadTreeNode> QuadTreeNodeMake(const BoundingBox& box, int capacity) {
  auto node = std::make_unique<ZVQuadTreeNode>();
  node->boundingBox = box;
  // A node must hold at least one item, or a full node at the depth cap could never grow.
  node->bucketCapacity = std::max(capacity, 1);
  node->items = std::make_unique<ZVQuadTreeNodeData[]>(node->bucketCapacity);
  return node;
}

void QuadTreeNodeSubdivide(ZVQuadTreeNode& node) {
  const BoundingBox& box = node.boundingBox;
  const double xm = (box.x0 + box.xf) / 2, ym = (box.y0 + box.yf) / 2;
  const int capacity = node.bucketCapacity;
  node.southWest = QuadTreeNodeMake(BoundingBoxMake(box.x0, box.y0, xm, ym), capacity);
  node.northWest = QuadTreeNodeMake(BoundingBoxMake(xm, box.y0, box.xf, ym), capacity);
  node.southEast = QuadTreeNodeMake(BoundingBoxMake(box.x0, ym, xm, box.yf), capacity);
  node.northEast = QuadTreeNodeMake(BoundingBoxMake(xm, ym, box.xf, box.yf), capacity);
}

bool QuadTreeNodeInsertData(ZVQuadTreeNode& node, const ZVQuadTreeNodeData& data) {
  return insertAtDepth(node, data, 0);
}

std::unique_ptr<ZVQuadTreeNode> QuadTreeBuildWithData(const ZVQuadTreeNodeData* data, int count,
                                                      const BoundingBox& box, int capacity) {
  auto root = QuadTreeNodeMake(box, capacity);
  for (int i = 0; i < count; ++i) QuadTreeNodeInsertData(*root, data[i]);
  return root;
}

void QuadTreeGatherDataInRange(const ZVQuadTreeNode* node, const BoundingBox& range,
                               const std::function<void(const ZVQuadTreeNodeData&)>& visitor) {
  if (node == nullptr || !BoundingBoxIntersectsBoundingBox(node->boundingBox, range)) return;
  for (int i = 0; i < node->itemCount; ++i) {
    if (BoundingBoxContainsData(range, node->items[i])) visitor(node->items[i]);
  }
  if (node->northWest == nullptr) return;
  for (const ZVQuadTreeNode* child : {node->southWest.get(), node->northWest.get(),
                                      node->southEast.get(), node->northEast.get()}) {
    QuadTreeGatherDataInRange(child, range, visitor);
  }
}
