#pragma once

#include <nlohmann/json.hpp>

// The invented town a device's map holds when the sandbox brings no device/map.json: a grid
// of streets around (39.915, 116.404) (GCJ-02) with an expressway ring, a toll road through
// the middle, two bus lines, cafés near the centre, twenty-five noodle houses and a few
// places named in Chinese. Built by code so that tools/world-gen writes the same town.
class CLWorldTown {
 public:
  static constexpr double kCentreLatitude = 39.915;
  static constexpr double kCentreLongitude = 116.404;
  static constexpr int kGrid = 7;
  static constexpr double kLatitudeStep = 0.0018;
  static constexpr double kLongitudeStep = 0.0024;

  // The map file's JSON (the format `CLWorldMap` reads).
  static const nlohmann::ordered_json& json();
  // The town's grid node at a row (south to north) and column (west to east).
  static int nodeId(int row, int column) { return 1 + row * kGrid + column; }
  static double rowLatitude(int row) { return kCentreLatitude + (row - kGrid / 2) * kLatitudeStep; }
  static double columnLongitude(int column) {
    return kCentreLongitude + (column - kGrid / 2) * kLongitudeStep;
  }
};
