// The greedy grouping of a clustering pass: points in query order, each joining the first
// cluster (lowest list index) whose centre lies less than `distance` metres from it, the
// centre then moving to the running mean of its points; a point near no cluster starts one.
// `naive` compares each point with every cluster so far. `grid` gives the same clusters in
// near-linear time: centres sit in a grid of cells at least `distance` wide, so a point's
// candidates are the clusters of the 3 x 3 cells around it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/maps/MAGeometry.h"

class ZVGreedyClustering {
 public:
  struct Cluster {
    CLLocationCoordinate2D centre;
    std::vector<std::size_t> members;  // indices into the points, in joining order
  };

  static std::vector<Cluster> naive(const std::vector<CLLocationCoordinate2D>& points,
                                    double distance);
  // Falls back to `naive` where the grid's bound does not hold: points more than 180 degrees
  // of longitude apart, a reach that spans a pole, or a coordinate that is not a number.
  static std::vector<Cluster> grid(const std::vector<CLLocationCoordinate2D>& points,
                                   double distance);

 private:
  static bool within(CLLocationCoordinate2D centre, CLLocationCoordinate2D point, double distance);
  static void join(Cluster& cluster, CLLocationCoordinate2D point, std::size_t index);
  static std::vector<Cluster> singletons(const std::vector<CLLocationCoordinate2D>& points);
};
