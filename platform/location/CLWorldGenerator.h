#pragma once

#include <string>

class CLWorldMap;

// Fills a world map with invented points of interest for benchmarks: `count` places in twenty
// cities (Beijing first, around the fixture town's centre), each city a square 30 km across;
// names are a word and a category ("Amber Cafe", "琥珀咖啡馆"), a quarter of them in Chinese,
// so a category keyword matches about one place in twenty. The same count always gives the
// same places.
class CLWorldGenerator {
 public:
  static constexpr double kCitySpanDegrees = 0.27;  // about 30 km north-south

  struct City {
    const char* name;
    double latitude, longitude;
  };
  static const City* cities(int& count);
  static bool fill(CLWorldMap& map, long count, std::string& error);
};
