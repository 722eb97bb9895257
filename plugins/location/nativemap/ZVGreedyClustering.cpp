#include "plugins/location/nativemap/ZVGreedyClustering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/location/CLGeodesy.h"

namespace {
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
// Cells are widened by this factor so that rounding in the cell arithmetic never puts a
// centre within reach outside the 3 x 3 cells of a point.
constexpr double kCellMargin = 1 + 1e-6;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Centres by cell. A cell spans at least the largest latitude and longitude difference two
// coordinates less than the distance apart can have within the points' latitudes; tiny
// distances widen the cells so that there are no more than a few cells per point.
class CellGrid {
 public:
  static std::optional<CellGrid> make(const std::vector<CLLocationCoordinate2D>& points,
                                      double distance) {
    CellGrid grid;
    double maxLat = -DBL_MAX, maxLon = -DBL_MAX, maxAbsLat = 0;
    grid.minLat_ = DBL_MAX;
    grid.minLon_ = DBL_MAX;
    for (const CLLocationCoordinate2D& point : points) {
      if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude)) return std::nullopt;
      grid.minLat_ = std::min(grid.minLat_, point.latitude);
      grid.minLon_ = std::min(grid.minLon_, point.longitude);
      maxLat = std::max(maxLat, point.latitude);
      maxLon = std::max(maxLon, point.longitude);
      maxAbsLat = std::max(maxAbsLat, std::abs(point.latitude));
    }
    // Past half the globe the sphere's distance wraps round the other way.
    if (maxLon - grid.minLon_ > 180) return std::nullopt;
    // The haversine term is at least sin^2(dLat / 2) and at least
    // cos^2(largest latitude) sin^2(dLon / 2); the radius is at least the smallest one.
    const double halfAngle = distance / (2 * CLGeodesy::kSmallestRadius);
    const double lonSine = std::sin(halfAngle) / std::cos(maxAbsLat / kDegreesPerRadian);
    if (!(halfAngle < std::numbers::pi / 2) || !(maxAbsLat < 90) || !(lonSine < 1)) {
      return std::nullopt;
    }
    const double side = 2 * std::ceil(std::sqrt(double(std::max<std::size_t>(points.size(), 16))));
    const double spanLat = maxLat - grid.minLat_, spanLon = maxLon - grid.minLon_;
    grid.cellLat_ =
        std::max({2 * halfAngle * kDegreesPerRadian * kCellMargin, spanLat / side, DBL_MIN});
    grid.cellLon_ = std::max(
        {2 * std::asin(lonSine) * kDegreesPerRadian * kCellMargin, spanLon / side, DBL_MIN});
    grid.rows_ = long(spanLat / grid.cellLat_) + 1;
    grid.cols_ = long(spanLon / grid.cellLon_) + 1;
    grid.cells_.resize(std::size_t(grid.rows_ * grid.cols_));
    return grid;
  }

  std::size_t cellOf(CLLocationCoordinate2D point) const {
    return std::size_t(index(point.latitude, minLat_, cellLat_, rows_) * cols_ +
                       index(point.longitude, minLon_, cellLon_, cols_));
  }

  // The lowest-numbered cluster within reach of the point among the 3 x 3 cells around it.
  template <class Within>
  std::size_t firstWithin(CLLocationCoordinate2D point, const Within& within) const {
    const long row = index(point.latitude, minLat_, cellLat_, rows_);
    const long col = index(point.longitude, minLon_, cellLon_, cols_);
    std::size_t best = kNone;
    for (long r = std::max(row - 1, 0L); r <= std::min(row + 1, rows_ - 1); ++r) {
      for (long c = std::max(col - 1, 0L); c <= std::min(col + 1, cols_ - 1); ++c) {
        for (std::uint32_t candidate : cells_[std::size_t(r * cols_ + c)]) {
          if (candidate < best && within(candidate)) best = candidate;
        }
      }
    }
    return best;
  }

  void add(std::size_t cell, std::size_t cluster) {
    cells_[cell].push_back(std::uint32_t(cluster));
  }

  void move(std::size_t from, std::size_t to, std::size_t cluster) {
    std::vector<std::uint32_t>& old = cells_[from];
    *std::find(old.begin(), old.end(), std::uint32_t(cluster)) = old.back();
    old.pop_back();
    add(to, cluster);
  }

 private:
  // Means of the points can round a hair past their bounds: held at the edge cells.
  static long index(double value, double origin, double cell, long count) {
    return std::clamp(long(std::floor((value - origin) / cell)), 0L, count - 1);
  }

  double minLat_ = 0, minLon_ = 0, cellLat_ = 0, cellLon_ = 0;
  long rows_ = 0, cols_ = 0;
  std::vector<std::vector<std::uint32_t>> cells_;
};
}  // namespace

std::vector<ZVGreedyClustering::Cluster> ZVGreedyClustering::naive(
    const std::vector<CLLocationCoordinate2D>& points, double distance) {
  std::vector<Cluster> clusters;
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto found = std::find_if(clusters.begin(), clusters.end(), [&](const Cluster& cluster) {
      return within(cluster.centre, points[i], distance);
    });
    if (found == clusters.end()) {
      clusters.push_back({points[i], {i}});
    } else {
      join(*found, points[i], i);
    }
  }
  return clusters;
}

std::vector<ZVGreedyClustering::Cluster> ZVGreedyClustering::grid(
    const std::vector<CLLocationCoordinate2D>& points, double distance) {
  // No distance is below zero (nor below a distance that is not a number).
  if (!(distance > 0) || points.empty()) return singletons(points);
  std::optional<CellGrid> cells = CellGrid::make(points, distance);
  if (!cells || points.size() >= std::numeric_limits<std::uint32_t>::max()) {
    return naive(points, distance);
  }
  std::vector<Cluster> clusters;
  std::vector<std::size_t> cellOfCluster;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CLLocationCoordinate2D point = points[i];
    std::size_t found = cells->firstWithin(point, [&](std::size_t candidate) {
      return within(clusters[candidate].centre, point, distance);
    });
    if (found == kNone) {
      cellOfCluster.push_back(cells->cellOf(point));
      cells->add(cellOfCluster.back(), clusters.size());
      clusters.push_back({point, {i}});
      continue;
    }
    join(clusters[found], point, i);
    std::size_t cell = cells->cellOf(clusters[found].centre);
    if (cell != cellOfCluster[found]) {
      cells->move(cellOfCluster[found], cell, found);
      cellOfCluster[found] = cell;
    }
  }
  return clusters;
}

bool ZVGreedyClustering::within(CLLocationCoordinate2D centre, CLLocationCoordinate2D point,
                                double distance) {
  return CLGeodesy::distance(centre.latitude, centre.longitude, point.latitude, point.longitude) <
         distance;
}

void ZVGreedyClustering::join(Cluster& cluster, CLLocationCoordinate2D point, std::size_t index) {
  const double n = double(cluster.members.size());
  cluster.centre.latitude = (cluster.centre.latitude * n + point.latitude) / (n + 1);
  cluster.centre.longitude = (cluster.centre.longitude * n + point.longitude) / (n + 1);
  cluster.members.push_back(index);
}

std::vector<ZVGreedyClustering::Cluster> ZVGreedyClustering::singletons(
    const std::vector<CLLocationCoordinate2D>& points) {
  std::vector<Cluster> clusters;
  clusters.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) clusters.push_back({points[i], {i}});
  return clusters;
}
