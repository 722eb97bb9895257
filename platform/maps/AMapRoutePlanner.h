#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/location/CLWorldMap.h"
#include "platform/maps/AMapSearchTypes.h"

// Routes on the world map's road graph by A*: driving (strategy 0 fastest, 1 fastest without
// toll roads, 2 shortest, 6 fastest without expressways) and walking (shortest on walkable
// roads); transit as a walk to a bus line, a ride, and a walk on. A route starts and ends at
// the usable road node nearest each point (within `kSnapRadius`); the legs to and from it are
// straight. Failures carry the search service's route codes.
class AMapRoutePlanner {
 public:
  static constexpr double kSnapRadius = 2000;  // metres
  static constexpr long kNoRoadNearby = 3001;
  static constexpr long kNoRoute = 3002;

  enum class Mode { driving, walking };

  explicit AMapRoutePlanner(CLWorldMap& map);

  // The path, or nullopt with `error` set to a route code.
  std::optional<AMapPath> path(AMapGeoPoint from, AMapGeoPoint to, Mode mode, long strategy,
                               long& error) const;
  // One plan per bus line that helps (boards and alights at different stops), ordered by the
  // strategy; empty with `error` set when none does.
  std::vector<AMapTransit> transits(AMapGeoPoint from, AMapGeoPoint to, long strategy,
                                    long& error) const;

 private:
  struct Edge {
    std::size_t to;
    std::size_t road;
    double length;
  };
  struct Filter {
    int require, exclude;
    bool byTime;
  };
  static Filter filterFor(Mode mode, long strategy);
  std::optional<std::size_t> snap(AMapGeoPoint point, const Filter& filter) const;
  std::optional<std::vector<std::size_t>> search(std::size_t start, std::size_t goal,
                                                 const Filter& filter) const;
  double cost(const Edge& edge, const Filter& filter) const;
  AMapPath describe(AMapGeoPoint from, AMapGeoPoint to, const std::vector<std::size_t>& nodes,
                    const Filter& filter, Mode mode) const;
  AMapWalking walk(AMapGeoPoint from, AMapGeoPoint to) const;
  const Edge* edgeBetween(std::size_t a, std::size_t b, const Filter& filter) const;

  std::vector<CLWorldMap::Node> nodes_;
  std::vector<CLWorldMap::Road> roads_;
  std::vector<std::vector<Edge>> edges_;
  std::vector<CLWorldMap::BusLine> lines_;
  double fastest_ = 1;  // km/h, the heuristic's bound
};
