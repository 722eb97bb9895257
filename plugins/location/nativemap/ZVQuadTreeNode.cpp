/*
 * Stores map markers in a tree of boxes so that those within a range are found without visiting
 * every one. A node fills its own bucket first and splits into four quarters only when more items
 * arrive; the items it already holds stay where they are, so inner nodes carry data too. Markers
 * enter one at a time through QuadTreeNodeInsertData or in bulk through QuadTreeBuildWithData, and
 * both must place them alike. QuadTreeGatherDataInRange then walks the tree, skipping boxes that
 * do not touch the range.
 */
#include "plugins/location/nativemap/ZVQuadTreeNode.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
void appendGrowing(ZVQuadTreeNode& node, const ZVQuadTreeNodeData& data) {
  // A full bucket doubles, say from 4 to 8. Capacity is at least 1, so doubling always makes room.
  if (node.itemCount == node.bucketCapacity) {
    int capacity = node.bucketCapacity * 2;
    auto items = std::make_unique<ZVQuadTreeNodeData[]>(capacity);
    for (int i = 0; i < node.itemCount; ++i) items[i] = std::move(node.items[i]);
    node.items = std::move(items);
    node.bucketCapacity = capacity;
  }
  node.items[node.itemCount++] = data;
}

// The quarter that insertion hands an item inside the node's box to: the first of south-west,
// north-west, south-east and north-east whose box (bounds included) holds it.
int quarterOf(const ZVQuadTreeNode& node, const ZVQuadTreeNodeData& data) {
  const BoundingBox& box = node.boundingBox;
  const double xm = (box.x0 + box.xf) / 2, ym = (box.y0 + box.yf) / 2;
  // Points on a middle line belong to the lower side, so the exact centre goes to south-west. This
  // matches insertion, which tries the quarters in that order with bounds included; changing one
  // side alone would make the two trees differ.
  if (data.y <= ym) return data.x <= xm ? 0 : 1;
  return data.x <= xm ? 2 : 3;
}

// Builds the subtree that inserting `items` (all inside the node's box) one by one would: the
// node keeps the first of them, and each quarter the rest that insertion would hand it, in
// order. Partitioning runs through arrays instead of descending the tree for every item.
// `scratch` has room for `count` items.
void fill(ZVQuadTreeNode& node, ZVQuadTreeNodeData* items, std::size_t count,
          ZVQuadTreeNodeData* scratch, int depth) {
  std::size_t kept = std::min(count, std::size_t(node.bucketCapacity));
  for (std::size_t i = 0; i < kept; ++i) node.items[node.itemCount++] = std::move(items[i]);
  // At the depth cap the node takes everything left over. This ends the recursion when many items
  // share one position and no split could separate them.
  if (depth >= kQuadTreeMaxDepth) {
    for (std::size_t i = kept; i < count; ++i) appendGrowing(node, items[i]);
    return;
  }
  if (kept == count) return;
  QuadTreeNodeSubdivide(node);
  std::size_t sizes[4] = {};
  for (std::size_t i = kept; i < count; ++i) ++sizes[quarterOf(node, items[i])];
  // Counting first gives each quarter its own slice of scratch. With sizes 2, 0, 3, 0 the slices
  // start at 0, 2, 2 and 5, and filling them in input order keeps the items' order.
  std::size_t starts[4] = {0, sizes[0], sizes[0] + sizes[1], sizes[0] + sizes[1] + sizes[2]};
  std::size_t next[4] = {starts[0], starts[1], starts[2], starts[3]};
  for (std::size_t i = kept; i < count; ++i) {
    scratch[next[quarterOf(node, items[i])]++] = std::move(items[i]);
  }
  ZVQuadTreeNode* children[4] = {node.southWest.get(), node.northWest.get(), node.southEast.get(),
                                 node.northEast.get()};
  for (int q = 0; q < 4; ++q) {
    // The two arrays swap roles: the child reads its slice of scratch and uses the matching part
    // of items, already moved from, as its own scratch. The slices do not overlap, so siblings
    // cannot disturb each other.
    fill(*children[q], scratch + starts[q], sizes[q], items + kept + starts[q], depth + 1);
  }
}

bool insertAtDepth(ZVQuadTreeNode& node, const ZVQuadTreeNodeData& data, int depth) {
  // Refusal here is what steers the loop below to the next quarter, and what makes the root turn
  // away items outside its box.
  if (!BoundingBoxContainsData(node.boundingBox, data)) return false;
  if (node.itemCount < node.bucketCapacity) {
    node.items[node.itemCount++] = data;
    return true;
  }
  if (depth >= kQuadTreeMaxDepth) {
    appendGrowing(node, data);
    return true;
  }
  // Split only once, since subdividing again would replace the children and lose what they hold.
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

// In this tree x is latitude and y is longitude. The rectangle's origin is its north-west corner,
// so the lowest latitude comes from the bottom right and the highest from the top left.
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

// The first coordinate splits south from north and the second west from east. Neighbouring
// quarters share their edges, so no point in the box falls between them. All four children are
// created together.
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
  std::vector<ZVQuadTreeNodeData> items;
  items.reserve(std::size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    // Items outside the box are dropped here, as insertion would refuse them; fill relies on that
    // and does not test again.
    if (BoundingBoxContainsData(box, data[i])) items.push_back(data[i]);
  }
  std::vector<ZVQuadTreeNodeData> scratch(items.size());
  fill(*root, items.data(), items.size(), scratch.data(), 0);
  return root;
}

void QuadTreeGatherDataInRange(const ZVQuadTreeNode* node, const BoundingBox& range,
                               const std::function<void(const ZVQuadTreeNodeData&)>& visitor) {
  // Touching edges count as an intersection, so items lying exactly on the range's border are
  // still reached.
  if (node == nullptr || !BoundingBoxIntersectsBoundingBox(node->boundingBox, range)) return;
  for (int i = 0; i < node->itemCount; ++i) {
    if (BoundingBoxContainsData(range, node->items[i])) visitor(node->items[i]);
  }
  // One child stands for all four, as they exist together or not at all. The node's own items have
  // been visited by then, because a split leaves them in place.
  if (node->northWest == nullptr) return;
  for (const ZVQuadTreeNode* child : {node->southWest.get(), node->northWest.get(),
                                      node->southEast.get(), node->northEast.get()}) {
    QuadTreeGatherDataInRange(child, range, visitor);
  }
}
