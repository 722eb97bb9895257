/*
 * Checks a quadtree of latitude and longitude points on small hand-worked trees, then on a large
 * random one where the bulk build is held against insertion one by one. build() makes a tree with
 * four items per node from plain pairs, and gather() lists what a range query visits, in visiting
 * order. Latitude is x and longitude is y, so north means larger x and east larger y. Input order
 * matters, because earlier points fill the upper nodes and later ones go down.
 */
#include "plugins/location/nativemap/ZVQuadTreeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {
using Point = std::pair<double, double>;

// The array dies on return, so the tree must not point into it.
std::unique_ptr<ZVQuadTreeNode> build(const std::vector<Point>& points, BoundingBox box) {
  std::vector<ZVQuadTreeNodeData> data;
  for (auto [x, y] : points) data.push_back(QuadTreeNodeDataMake(x, y, nullptr));
  return QuadTreeBuildWithData(data.data(), int(data.size()), box, 4);
}

std::vector<Point> gather(const ZVQuadTreeNode* root, BoundingBox range) {
  std::vector<Point> found;
  QuadTreeGatherDataInRange(
      root, range, [&](const ZVQuadTreeNodeData& data) { found.emplace_back(data.x, data.y); });
  return found;
}

TEST(ZVQuadTreeNodeTest, FullNodeSplitsIntoQuartersAndQueriesVisitNodeThenSwNwSeNe) {
  // Four fill the root; the rest go to the quarters of (0..8, 0..8) cut at 4, a point on a
  // cut going to the first quarter offered (south-west).
  auto root = build({{7, 7}, {1, 1}, {7, 1}, {1, 7}, {6, 6}, {6, 1}, {2, 6}, {1, 2}, {4, 4}},
                    BoundingBoxMake(0, 0, 8, 8));
  ASSERT_NE(root->southWest, nullptr);
  // Splitting leaves the first four in the root; the fifth point, (6, 6), and those after it go
  // down.
  EXPECT_EQ(root->itemCount, 4);
  // North is the half with the larger x, so x runs from 4 to 8 while y keeps its lower half.
  const BoundingBox& nw = root->northWest->boundingBox;
  EXPECT_EQ(std::vector<double>({nw.x0, nw.y0, nw.xf, nw.yf}), std::vector<double>({4, 0, 8, 4}));
  const BoundingBox& se = root->southEast->boundingBox;
  EXPECT_EQ(std::vector<double>({se.x0, se.y0, se.xf, se.yf}), std::vector<double>({0, 4, 4, 8}));
  EXPECT_EQ(root->southWest->itemCount, 2);  // (1, 2) and (4, 4)
  EXPECT_EQ(
      gather(root.get(), BoundingBoxMake(0, 0, 8, 8)),
      (std::vector<Point>{{7, 7}, {1, 1}, {7, 1}, {1, 7}, {1, 2}, {4, 4}, {6, 1}, {2, 6}, {6, 6}}));
  // Bounds belong to the query box; the quarters outside it are skipped.
  EXPECT_EQ(gather(root.get(), BoundingBoxMake(1, 1, 4, 4)),
            (std::vector<Point>{{1, 1}, {1, 2}, {4, 4}}));
}

TEST(ZVQuadTreeNodeTest, RefusesWhatLiesOutsideOrIsNotANumber) {
  auto root = QuadTreeNodeMake(BoundingBoxMake(0, 0, 1, 1), 4);
  EXPECT_FALSE(QuadTreeNodeInsertData(*root, QuadTreeNodeDataMake(1.5, 0.5, nullptr)));
  // Ordered comparisons with NaN are false, so a check that only looks for values beyond a bound
  // would let it in.
  EXPECT_FALSE(QuadTreeNodeInsertData(*root, QuadTreeNodeDataMake(NAN, 0.5, nullptr)));
  // The upper bounds belong to the box.
  EXPECT_TRUE(QuadTreeNodeInsertData(*root, QuadTreeNodeDataMake(1, 1, nullptr)));
  EXPECT_EQ(root->itemCount, 1);
}

TEST(ZVQuadTreeNodeTest, IdenticalPointsStopSplittingAndKeepTheirOrder) {
  std::vector<Point> points(5000, {39.9, 116.4});
  points.insert(points.begin() + 2, {39.95, 116.45});
  // The repeated point is the box's lower corner, so at each split it falls in the south-west
  // quarter again. At four a node, 5000 copies would need some 1250 levels; the depth cap must end
  // the chain sooner.
  auto root = build(points, BoundingBoxMake(39.9, 116.4, 39.95, 116.45));
  std::vector<Point> found = gather(root.get(), BoundingBoxMake(39, 116, 40, 117));
  ASSERT_EQ(found.size(), points.size());
  // The distinct point was third into the root's bucket.
  EXPECT_EQ(found[2], Point(39.95, 116.45));
  int depth = 0;
  for (const ZVQuadTreeNode* node = root.get(); node->southWest; node = node->southWest.get()) {
    ++depth;
  }
  EXPECT_EQ(depth, kQuadTreeMaxDepth);
}

void expectSameTree(const ZVQuadTreeNode* a, const ZVQuadTreeNode* b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (a == nullptr) return;
  ASSERT_EQ(a->itemCount, b->itemCount);
  for (int i = 0; i < a->itemCount; ++i) {
    ASSERT_EQ(a->items[i].x, b->items[i].x);
    ASSERT_EQ(a->items[i].y, b->items[i].y);
  }
  // A failed ASSERT returns from its own call only, so the remaining quarters are still compared.
  expectSameTree(a->southWest.get(), b->southWest.get());
  expectSameTree(a->northWest.get(), b->northWest.get());
  expectSameTree(a->southEast.get(), b->southEast.get());
  expectSameTree(a->northEast.get(), b->northEast.get());
}

// The bulk build must give the tree that inserting one by one gives, node for node: points on
// the cuts, repeated points, and more identical points than the depth cap can split.
TEST(ZVQuadTreeNodeTest, BuildingAtOnceEqualsInsertingInOrder) {
  std::mt19937 random(7);
  // Half steps from 0 to 8 give 17 x 17 = 289 places for 3000 points, about ten on each, and many
  // lie exactly on cuts such as 4, 2 and 6.
  std::uniform_int_distribution<int> cell(0, 16);
  std::vector<ZVQuadTreeNodeData> data;
  for (int i = 0; i < 3000; ++i) {
    data.push_back(QuadTreeNodeDataMake(cell(random) / 2.0, cell(random) / 2.0, nullptr));
  }
  data.insert(data.begin() + 100, 400, QuadTreeNodeDataMake(3, 5, nullptr));
  data.push_back(QuadTreeNodeDataMake(9, 1, nullptr));  // outside: refused by both
  const BoundingBox box = BoundingBoxMake(0, 0, 8, 8);
  auto bulk = QuadTreeBuildWithData(data.data(), int(data.size()), box, 4);
  auto inserted = QuadTreeNodeMake(box, 4);
  for (const ZVQuadTreeNodeData& item : data) QuadTreeNodeInsertData(*inserted, item);
  expectSameTree(bulk.get(), inserted.get());
}

TEST(ZVQuadTreeNodeTest, MapRectBoxRunsFromBottomLeftToTopRight) {
  MAMapPoint topLeft = MAMapPointForCoordinate({40, 116});
  MAMapPoint bottomRight = MAMapPointForCoordinate({39, 117});
  // Map points grow downwards in y, so the height from the north-west corner to the south-east one
  // is positive.
  BoundingBox box =
      BoundingBoxForMapRect({topLeft, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y});
  EXPECT_NEAR(box.x0, 39, 1e-9);
  EXPECT_NEAR(box.y0, 116, 1e-9);
  EXPECT_NEAR(box.xf, 40, 1e-9);
  EXPECT_NEAR(box.yf, 117, 1e-9);
}
}  // namespace
