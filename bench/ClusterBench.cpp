// Marker clustering beside supercluster: 100,000 markers in blobs over 50 km from a fixed
// generator. Ours builds the quad tree of their coordinates and runs one clustering pass (the
// markers in view in query order, grouped by the grid of centres) for a screen-sized view
// (390 x 844 points, grid 60 points) at zooms 8, 11, 14 and 17; supercluster (9, under node,
// maxZoom 17, extent 256, radius 60: the same 60 points) loads the same points and answers
// getClusters for the same boxes. Also one pass with 10,000 markers in view, and the peak
// memory each side adds. Every pass is checked against the naive greedy pass; supercluster's
// counts are printed beside ours. Without node (or its package) that column is skipped.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "bench/BenchMemory.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "plugins/location/nativemap/ZVGreedyClustering.h"
#include "plugins/location/nativemap/ZVQuadTreeNode.h"

namespace {
namespace fs = std::filesystem;

constexpr int kMarkers = 100'000;
constexpr int kBlobs = 40;
constexpr int kRounds = 5;
constexpr double kGridPoints = 60;
constexpr double kScreenWidth = 390, kScreenHeight = 844;
constexpr double kCentreLat = 39.915, kCentreLon = 116.404;
constexpr double kZooms[] = {8, 11, 14, 17};
constexpr double kInViewTarget = 10'000;

// Blob centres anywhere in a 50 km square; each blob a normal spread of 0.2 to 3 km.
std::vector<CLLocationCoordinate2D> generatePoints() {
  std::mt19937_64 random(31);
  const double metresPerDegreeLat = 111'320;
  const double metresPerDegreeLon = metresPerDegreeLat * std::cos(kCentreLat * M_PI / 180);
  std::uniform_real_distribution<double> where(-25'000, 25'000);
  std::uniform_real_distribution<double> spread(200, 3'000);
  std::vector<CLLocationCoordinate2D> points;
  points.reserve(kMarkers);
  for (int blob = 0; blob < kBlobs; ++blob) {
    const double lat = kCentreLat + where(random) / metresPerDegreeLat;
    const double lon = kCentreLon + where(random) / metresPerDegreeLon;
    std::normal_distribution<double> jitter(0, spread(random));
    const int count = kMarkers / kBlobs + (blob < kMarkers % kBlobs ? 1 : 0);
    for (int i = 0; i < count; ++i) {
      points.push_back(
          {lat + jitter(random) / metresPerDegreeLat, lon + jitter(random) / metresPerDegreeLon});
    }
  }
  std::shuffle(points.begin(), points.end(), random);
  return points;
}

std::unique_ptr<ZVQuadTreeNode> buildTree(const std::vector<CLLocationCoordinate2D>& points) {
  std::vector<ZVQuadTreeNodeData> data;
  data.reserve(points.size());
  BoundingBox box{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const CLLocationCoordinate2D& point : points) {
    data.push_back(QuadTreeNodeDataMake(point.latitude, point.longitude, nullptr));
    box = {std::min(box.x0, point.latitude), std::min(box.y0, point.longitude),
           std::max(box.xf, point.latitude), std::max(box.yf, point.longitude)};
  }
  return QuadTreeBuildWithData(data.data(), int(data.size()), box, 4);
}

// A screen-sized view centred on the data, as the map view computes it unrotated.
struct View {
  double zoom;
  MAMapRect rect;
  double distance;  // metres: the grid in points at this zoom
};

View viewAt(double zoom, CLLocationCoordinate2D centre) {
  const double pointsPerMapPoint = std::exp2(zoom - 20);
  const MAMapPoint middle = MAMapPointForCoordinate(centre);
  const double width = kScreenWidth / pointsPerMapPoint, height = kScreenHeight / pointsPerMapPoint;
  return {zoom,
          {{middle.x - width / 2, middle.y - height / 2}, width, height},
          kGridPoints * MAMetersPerMapPointAtLatitude(centre.latitude) / pointsPerMapPoint};
}

std::size_t inView(const std::vector<CLLocationCoordinate2D>& points, const View& view) {
  const BoundingBox box = BoundingBoxForMapRect(view.rect);
  std::size_t count = 0;
  for (const CLLocationCoordinate2D& point : points) {
    count += BoundingBoxContainsData(box, {point.latitude, point.longitude, nullptr});
  }
  return count;
}

// The zoom (between 8 and 17) whose view over the densest blob holds about 10,000 markers.
View tenThousandView(const std::vector<CLLocationCoordinate2D>& points) {
  double low = 8, high = 17;
  for (int step = 0; step < 40; ++step) {
    const double middle = (low + high) / 2;
    (inView(points, viewAt(middle, {kCentreLat, kCentreLon})) > kInViewTarget ? low : high) =
        middle;
  }
  return viewAt(low, {kCentreLat, kCentreLon});
}

std::vector<CLLocationCoordinate2D> gather(const ZVQuadTreeNode* root, const View& view) {
  std::vector<CLLocationCoordinate2D> points;
  QuadTreeGatherDataInRange(root, BoundingBoxForMapRect(view.rect),
                            [&](const ZVQuadTreeNodeData& data) {
                              points.push_back({data.x, data.y});
                            });
  return points;
}

std::vector<ZVGreedyClustering::Cluster> pass(const ZVQuadTreeNode* root, const View& view) {
  return ZVGreedyClustering::grid(gather(root, view), view.distance);
}

// The pass's clusters against the naive greedy pass over the same markers in query order.
bool agreesWithNaive(const ZVQuadTreeNode* root, const View& view) {
  const auto naive = ZVGreedyClustering::naive(gather(root, view), view.distance);
  const auto clusters = pass(root, view);
  if (naive.size() != clusters.size()) return false;
  for (std::size_t i = 0; i < naive.size(); ++i) {
    if (naive[i].members != clusters[i].members) return false;
  }
  return true;
}

struct Baseline {
  double millis = 0;  // load plus the queries
  std::vector<long> counts;
  double addedKB = 0;
};

class Supercluster {
 public:
  explicit Supercluster(const std::vector<CLLocationCoordinate2D>& points,
                        const std::vector<View>& views)
      : folder_(fs::temp_directory_path() / ("orvo-cluster-bench-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    std::ofstream binary(folder_ / "points.bin", std::ios::binary);
    for (const CLLocationCoordinate2D& point : points) {
      const double pair[2] = {point.longitude, point.latitude};
      binary.write(reinterpret_cast<const char*>(pair), sizeof pair);
    }
    nlohmann::json boxes = nlohmann::json::array();
    for (const View& view : views) {
      const BoundingBox box = BoundingBoxForMapRect(view.rect);
      boxes.push_back({{"zoom", view.zoom}, {"bbox", {box.y0, box.x0, box.yf, box.xf}}});
    }
    std::ofstream(folder_ / "views.json") << boxes.dump();
  }
  ~Supercluster() { fs::remove_all(folder_); }

  // Why the column is skipped, or empty when node and the package are there.
  static std::string unavailable() {
    if (!runQuietly("node --version")) return "node is not installed";
    const std::string package = ORVO_SUPERCLUSTER_DIR;
    if (fs::exists(package + "/node_modules/supercluster")) return "";
    if (runQuietly("npm ci --no-audit --no-fund --prefix '" + package + "'")) return "";
    return "npm could not install supercluster";
  }

  // One node run: a first load and queries (measured for memory), then one timed.
  bool run(Baseline& result) const {
    const std::string command = "node '" + std::string(ORVO_SUPERCLUSTER_DIR) + "/cluster.mjs' '" +
                                (folder_ / "points.bin").string() + "' '" +
                                (folder_ / "views.json").string() + "' 1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    if (pclose(pipe) != 0) return false;
    const auto answer = nlohmann::json::parse(output, nullptr, false);
    if (answer.is_discarded()) return false;
    result.millis = answer["loadMs"].get<double>();
    for (const auto& query : answer["queryMs"]) result.millis += query.get<double>();
    result.counts = answer["counts"].get<std::vector<long>>();
    result.addedKB = answer["addedKB"].get<double>();
    return true;
  }

 private:
  fs::path folder_;
};
}  // namespace

int main() {
  const std::vector<CLLocationCoordinate2D> points = generatePoints();
  std::vector<View> views;
  for (double zoom : kZooms) views.push_back(viewAt(zoom, {kCentreLat, kCentreLon}));
  const View dense = tenThousandView(points);

  // The first run, which also measures the memory the tree and the passes add.
  resetPeakMemory();
  const long baseKB = kilobytes("VmRSS:");
  std::unique_ptr<ZVQuadTreeNode> root = buildTree(points);
  std::vector<std::size_t> counts;
  for (const View& view : views) counts.push_back(pass(root.get(), view).size());
  const double oursAddedKB = double(kilobytes("VmHWM:") - baseKB);

  views.push_back(dense);
  for (const View& view : views) {
    if (!agreesWithNaive(root.get(), view)) {
      std::fprintf(stderr, "the pass at zoom %.2f differs from the naive pass\n", view.zoom);
      return 1;
    }
  }
  views.pop_back();

  const std::string missing = Supercluster::unavailable();
  std::optional<Supercluster> baseline;
  if (missing.empty()) {
    baseline.emplace(points, views);
  } else {
    std::printf("supercluster column skipped: %s\n", missing.c_str());
  }
  std::vector<double> oursMillis, baselineMillis, denseMillis;
  Baseline last;
  for (int round = 0; round < kRounds; ++round) {
    oursMillis.push_back(millis([&] {
      root = buildTree(points);
      for (const View& view : views) pass(root.get(), view);
    }));
    denseMillis.push_back(millis([&] { pass(root.get(), dense); }));
    if (baseline && baseline->run(last)) baselineMillis.push_back(last.millis);
  }

  for (std::size_t i = 0; i < views.size(); ++i) {
    const std::string theirs = i < last.counts.size() ? std::to_string(last.counts[i]) : "-";
    std::printf("zoom %2.0f: %6zu markers in view, %6zu clusters (supercluster %s)\n",
                views[i].zoom, inView(points, views[i]), counts[i], theirs.c_str());
  }
  std::printf("dense view: zoom %.2f, %zu markers in view\n", dense.zoom, inView(points, dense));
  if (!baselineMillis.empty()) {
    BenchReport::ratio("clusters: 100k markers, tree + 4 passes vs supercluster load + 4 queries",
                       median(oursMillis), median(baselineMillis), "ms", 1.0);
    BenchReport::info("clusters: memory added, ours vs supercluster", oursAddedKB / 1024,
                      last.addedKB / 1024, "MB");
  }
  BenchReport::atMost("clusters: one pass with 10,000 markers in view", median(denseMillis), "ms",
                      16);
  return 0;
}
