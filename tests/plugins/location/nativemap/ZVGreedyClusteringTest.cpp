#include "plugins/location/nativemap/ZVGreedyClustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/location/CLGeodesy.h"

namespace {
using Points = std::vector<CLLocationCoordinate2D>;
using Clusters = std::vector<ZVGreedyClustering::Cluster>;

// Degrees of latitude for a distance in metres, for building fixtures.
double north(double metres) {
  return CLGeodesy::latitudeSpan(metres);
}

void expectSame(const Clusters& expected, const Clusters& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].members, actual[i].members) << "cluster " << i;
    EXPECT_EQ(expected[i].centre.latitude, actual[i].centre.latitude) << "cluster " << i;
    EXPECT_EQ(expected[i].centre.longitude, actual[i].centre.longitude) << "cluster " << i;
  }
}

// Both passes, which must agree on every set.
Clusters cluster(const Points& points, double distance) {
  Clusters naive = ZVGreedyClustering::naive(points, distance);
  Clusters grid = ZVGreedyClustering::grid(points, distance);
  expectSame(naive, grid);
  return grid;
}

TEST(ZVGreedyClusteringTest, JoinsTheRunningMeanOfTheFirstClusterInReach) {
  // B is 80 m north of A; C is 130 m north of A: within 100 m of A-B's mean (40 m north of
  // A) but not of A.
  const double lat = 39.915, lon = 116.404;
  Points points{{lat, lon}, {lat + north(80), lon}, {lat + north(130), lon}};
  Clusters clusters = cluster(points, 100);
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].members, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_NEAR(clusters[0].centre.latitude, lat + north(70), 1e-12);

  // D reaches both clusters A and E: the earlier one (A) takes it, not the nearer (E).
  Points twoNear{{lat, lon}, {lat + north(150), lon}, {lat + north(80), lon}};
  clusters = cluster(twoNear, 100);
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_EQ(clusters[0].members, (std::vector<std::size_t>{0, 2}));

  // Exactly the distance apart is not closer than it.
  Points apart{{lat, lon}, {lat + north(100), lon}};
  double gap = CLGeodesy::distance(lat, lon, lat + north(100), lon);
  EXPECT_EQ(cluster(apart, gap).size(), 2u);
}

TEST(ZVGreedyClusteringTest, ZeroOrNoDistanceLeavesEveryPointAlone) {
  Points same(5, {39.915, 116.404});
  for (double distance : {0.0, -5.0, double(NAN)}) {
    EXPECT_EQ(cluster(same, distance).size(), 5u) << distance;
  }
  EXPECT_TRUE(cluster({}, 60).empty());
}

// Sets built to catch a grid that misses a centre: random blobs whose centres drift across
// cells, points on a lattice exactly the distance apart, high latitudes (wide longitude
// cells), the antimeridian and a pole (the naive fallback), tiny and huge distances.
TEST(ZVGreedyClusteringTest, GridAgreesWithNaiveOnAdversarialSets) {
  std::mt19937_64 random(20261218);
  auto blobs = [&](double lat, double lon, double spreadDegrees, int count) {
    std::normal_distribution<double> jitter(0, spreadDegrees);
    std::uniform_real_distribution<double> where(-10 * spreadDegrees, 10 * spreadDegrees);
    Points points;
    for (int blob = 0; blob < 8; ++blob) {
      double blobLat = lat + where(random), blobLon = lon + where(random);
      for (int i = 0; i < count / 8; ++i) {
        points.push_back({blobLat + jitter(random), blobLon + jitter(random)});
      }
    }
    std::shuffle(points.begin(), points.end(), random);
    return points;
  };
  Points lattice;
  for (int i = 0; i < 40; ++i) {
    for (int j = 0; j < 40; ++j) lattice.push_back({10 + i * north(500), 20 + j * north(500)});
  }
  Points antimeridian = blobs(0, 179.99, 0.01, 800);
  for (CLLocationCoordinate2D& point : antimeridian) {
    if (point.longitude > 180) point.longitude -= 360;
  }
  struct Case {
    const char* name;
    Points points;
    double distance;
  } cases[] = {
      {"blobs", blobs(39.9, 116.4, 0.01, 4000), 300},
      {"blobs, wide reach", blobs(39.9, 116.4, 0.01, 4000), 3000},
      {"lattice at the distance", lattice, CLGeodesy::distance(10, 20, 10 + north(500), 20)},
      {"lattice, reach a hair longer", lattice, 500.0001},
      {"high latitude", blobs(78, 15, 0.05, 2000), 2000},
      {"antimeridian", antimeridian, 500},
      {"pole", blobs(89.99, 0, 0.01, 400), 2000},
      {"identical", Points(300, {39.9, 116.4}), 10},
      {"tiny reach", blobs(39.9, 116.4, 1e-9, 800), 1e-6},
      {"half the globe", blobs(0, 0, 5, 800), 2e7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cluster(c.points, c.distance);
  }
}
}  // namespace
