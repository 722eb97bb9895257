#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The scripts page maps write into pages, each a fixed template filled in one step. Every
// template goes through `format`, which writes numbers in the C locale whatever the process
// locale ("%f" six decimals, a non-finite number as 0; "%d" a whole number) and texts ("%@")
// as given; ids and service texts that sit inside quotes go through `quoted` first.
class NXMapScripts {
 public:
  using Value = std::variant<double, long, std::string>;

  static std::string format(std::string_view templ, const std::vector<Value>& values);
  // The text escaped for a single- or double-quoted script string: backslash, quotes,
  // control characters, U+2028 and U+2029, and "</" (which would end a script element).
  static std::string quoted(std::string_view text);
  static std::string fixed(double value);

  static std::string currentCentre(double longitude, double latitude, const std::string& id);
  static std::string userLocation(double longitude, double latitude, const std::string& id);
  static std::string userLocationFailed(const std::string& id);
  static std::string mapClick(double longitude, double latitude, const std::string& id);
  static std::string mapChange(const std::string& id, long zoom, double centreLongitude,
                               double centreLatitude, double northEastLongitude,
                               double northEastLatitude, double southWestLongitude,
                               double southWestLatitude);
  static std::string point(double longitude, double latitude);
  static std::string markerClick(const std::string& id);
  static std::string bubbleClick(const std::string& id);
  static std::string poiResult(const std::string& qiro, long total, long current, long pages,
                               long pageIndex, const std::string& list, const std::string& id);
  static std::string poiFailed(const std::string& qiro, const std::string& id);
  static std::string routeResult(const std::string& qiro, const std::string& start,
                                 const std::string& end, long count, const std::string& list,
                                 const std::string& id);
  static std::string routeFailed(const std::string& qiro, const std::string& id);
};
