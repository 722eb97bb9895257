/*
 * Checks distances on the globe against reference geodesics, and the GCJ-02 shift against a known
 * pair, its boundaries and its inverse. No fixture is needed: each test passes plain degrees to
 * static functions and compares the numbers they return.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/location/CLGeodesy.h"
#include "platform/location/GCJ02Transform.h"

// Reference distances: GeographicLib's WGS-84 geodesic (GeodSolve -i), in metres.
TEST(CLGeodesy, StaysWithinHalfAPercentOfTheEllipsoidalGeodesic) {
  struct Case {
    double lat1, lon1, lat2, lon2, geodesic;
  };
  const Case cases[] = {
      {39.9087, 116.3975, 31.2304, 121.4737, 1066676.400645},   // Beijing - Shanghai
      {0, 0, 0, 1, 111319.490793},                              // along the equator
      {0, 0, 1, 0, 110574.388558},                              // along a meridian at the equator
      {51.5074, -0.1278, 40.7128, -74.0060, 5585233.578931},    // across the Atlantic
      {-33.8688, 151.2093, 35.6762, 139.6503, 7792174.827115},  // across the equator
      {39.9087, 116.3975, 39.9097, 116.3985, 140.141802},       // a short walk
      {60, 10, 60.001, 10, 111.412296},
  };
  for (const Case& c : cases) {
    const double ours = CLGeodesy::distance(c.lat1, c.lon1, c.lat2, c.lon2);
    // Comparing the ratio lets the tolerance grow with the distance: about 5.3 km for Beijing to
    // Shanghai, but only 0.7 m for the 140 m walk.
    EXPECT_NEAR(ours / c.geodesic, 1.0, 0.005) << c.lat1 << "," << c.lon1;
  }
  // Kept out of the table, where a reference distance of zero would be a divisor.
  EXPECT_EQ(CLGeodesy::distance(10, 20, 10, 20), 0);
}

TEST(CLGeodesy, SpansHoldEveryPointWithinTheDistance) {
  const double lat = 39.9;
  // A span turns metres into degrees. It may reach too far but not fall short, or points close to
  // the limit would be missed by a search over that range.
  EXPECT_GE(CLGeodesy::distance(lat, 116, lat + CLGeodesy::latitudeSpan(1000), 116), 1000);
  EXPECT_GE(CLGeodesy::distance(0, 0, CLGeodesy::latitudeSpan(1000), 0), 1000);
  // Meridians draw together away from the equator, so this span also needs the latitude. At 39.9
  // degrees, 1000 m takes about 0.0117 degrees of longitude.
  EXPECT_GE(CLGeodesy::distance(lat, 116, lat, 116 + CLGeodesy::longitudeSpan(1000, lat)), 1000);
  // At the pole all meridians meet, so the whole circle is within reach.
  EXPECT_EQ(CLGeodesy::longitudeSpan(1000, 90), 360);
}

TEST(GCJ02Transform, ShiftsInsideTheRectangleAndNothingOutside) {
  struct Case {
    double lat, lon;
    bool shifted;
  };
  const Case cases[] = {
      {39.9087, 116.3975, true}, {22.5431, 114.0579, true},    // inside
      {51.5060, -0.0900, false}, {-33.8587, 151.2140, false},  // far outside
      {0.8293, 100, true},       {55.8271, 100, true},         // on the edges: inside
      {30, 72.004, true},        {30, 137.8347, true},
      {0.8292, 100, false},      {55.8272, 100, false},  // just past them
      {30, 72.0039, false},      {30, 137.8348, false},
  };
  for (const Case& c : cases) {
    const auto gcj = GCJ02Transform::fromWGS84(c.lat, c.lon);
    // Exact comparison is intended: outside the rectangle the input must come back unchanged, to
    // the last bit.
    const bool moved = gcj.latitude != c.lat || gcj.longitude != c.lon;
    EXPECT_EQ(moved, c.shifted) << c.lat << "," << c.lon;
  }
}

TEST(GCJ02Transform, MatchesThePublishedPair) {
  const auto gcj = GCJ02Transform::fromWGS84(39.9087, 116.3975);
  EXPECT_NEAR(gcj.latitude, 39.910103, 1e-6);
  EXPECT_NEAR(gcj.longitude, 116.403744, 1e-6);
}

TEST(GCJ02Transform, InverseReturnsWithin1e7Degrees) {
  // The grid stays inside the rectangle, from 1.0 to 52.8 north and from 72.5 to 137.0 east, so
  // every point is really shifted. The tolerance of 1e-7 degrees is about a centimetre of
  // latitude.
  for (double lat = 1.0; lat < 55.8; lat += 3.7) {
    for (double lon = 72.5; lon < 137.8; lon += 4.3) {
      const auto gcj = GCJ02Transform::fromWGS84(lat, lon);
      const auto back = GCJ02Transform::toWGS84(gcj.latitude, gcj.longitude);
      EXPECT_NEAR(back.latitude, lat, 1e-7) << lat << "," << lon;
      EXPECT_NEAR(back.longitude, lon, 1e-7) << lat << "," << lon;
    }
  }
  const auto outside = GCJ02Transform::toWGS84(48.85, 2.35);
  EXPECT_EQ(outside.latitude, 48.85);
  EXPECT_EQ(outside.longitude, 2.35);
}
