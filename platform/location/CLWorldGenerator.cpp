/*
 * Writes a repeatable set of invented places into a world map within one transaction. Cities are
 * taken in turn, while the other choices come from a generator with a fixed seed. The order and
 * number of its draws are therefore part of the result: adding, removing or moving one changes the
 * places that follow. Each place goes in through insertPOI(), and the first failure stops the run
 * with the map's message.
 */
#include "platform/location/CLWorldGenerator.h"

#include <cstdint>
#include <iterator>

#include "platform/location/CLWorldMap.h"

namespace {
constexpr CLWorldGenerator::City kCities[] = {
    {"Beijing", 39.915, 116.404}, {"Tianjin", 39.13, 117.2},    {"Shijiazhuang", 38.04, 114.51},
    {"Taiyuan", 37.87, 112.55},   {"Jinan", 36.65, 117.12},     {"Zhengzhou", 34.75, 113.62},
    {"Xi'an", 34.34, 108.94},     {"Nanjing", 32.06, 118.8},    {"Hefei", 31.82, 117.23},
    {"Shanghai", 31.23, 121.47},  {"Hangzhou", 30.27, 120.15},  {"Wuhan", 30.59, 114.3},
    {"Chengdu", 30.57, 104.07},   {"Chongqing", 29.56, 106.55}, {"Changsha", 28.23, 112.94},
    {"Nanchang", 28.68, 115.86},  {"Fuzhou", 26.07, 119.3},     {"Guiyang", 26.65, 106.63},
    {"Kunming", 25.04, 102.71},   {"Guangzhou", 23.13, 113.26},
};

struct Category {
  const char* english;
  const char* chinese;
};
constexpr Category kCategories[] = {
    {"Cafe", "咖啡馆"},   {"Restaurant", "饭店"}, {"Bank", "银行"},     {"Hotel", "酒店"},
    {"School", "学校"},   {"Pharmacy", "药店"},   {"Park", "公园"},     {"Bookstore", "书店"},
    {"Bakery", "面包房"}, {"Cinema", "影院"},     {"Gym", "健身房"},    {"Market", "市场"},
    {"Clinic", "诊所"},   {"Library", "图书馆"},  {"Museum", "博物馆"}, {"Salon", "理发店"},
    {"Garage", "修车行"}, {"Florist", "花店"},    {"Teahouse", "茶馆"}, {"Noodles", "面馆"},
};

constexpr const char* kWords[] = {
    "Amber",  "Birch", "Cedar",   "Dawn",    "Ember", "Fern",   "Granite", "Harbor",
    "Iris",   "Jade",  "Kestrel", "Lantern", "Maple", "Nectar", "Orchid",  "Pine",
    "Quartz", "River", "Sable",   "Thistle", "Umber", "Violet", "Willow",  "Yarrow",
    "Zephyr", "Aspen", "Bramble", "Coral",   "Delta", "Elm",    "Flint",   "Grove",
    "Heron",  "Ivory", "Juniper", "Kite",    "Lotus", "Meadow", "North",   "Oak",
};
constexpr const char* kChineseWords[] = {"琥珀", "白桦", "雪松", "黎明", "余烬", "蕨叶", "花岗",
                                         "港湾", "鸢尾", "翡翠", "红隼", "灯笼", "枫叶", "花蜜",
                                         "兰花", "青松", "石英", "河畔", "紫貂", "蓟花"};

// splitmix64: small, fast and the same everywhere.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    // Unsigned arithmetic wraps on overflow, which this generator relies on.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits and divides by 2 to the 53rd, so the result can be 0 but never reaches
  // 1.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  // The remainder lies between 0 and n - 1; n must not be 0.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};
}  // namespace

// The table is static, so the caller neither frees it nor outlives it.
const CLWorldGenerator::City* CLWorldGenerator::cities(int& count) {
  count = static_cast<int>(std::size(kCities));
  return kCities;
}

bool CLWorldGenerator::fill(CLWorldMap& map, long count, std::string& error) {
  Random random{20261218};
  if (!map.begin()) {
    error = map.lastError();
    return false;
  }
  for (long i = 0; i < count; ++i) {
    // Taken in turn, so city sizes differ by one at most: with 21 places the first city gets two
    // and the others one.
    const City& city = kCities[i % std::size(kCities)];
    const Category& category = kCategories[random.below(std::size(kCategories))];
    CLWorldMap::POI poi;
    // Both branches make exactly one more draw, so the choice of language does not shift the draws
    // after it.
    if (random.below(4) == 0) {
      poi.name =
          std::string(kChineseWords[random.below(std::size(kChineseWords))]) + category.chinese;
    } else {
      poi.name = std::string(kWords[random.below(std::size(kWords))]) + " " + category.english;
    }
    // The type holds both languages and is indexed with the name, so "Cafe" also finds a cafe with
    // a Chinese name.
    poi.type = std::string(category.english) + " " + category.chinese;
    poi.city = city.name;
    poi.district = "District " + std::to_string(1 + random.below(12));
    poi.street = std::string(kWords[random.below(std::size(kWords))]) + " Road";
    poi.number = std::to_string(1 + random.below(400));
    poi.address = poi.number + " " + poi.street;
    poi.phone = "010-" + std::to_string(60000000 + random.below(30000000));
    poi.postcode = "100" + std::to_string(100 + random.below(900));
    // The offset runs from -0.135 up to 0.135 degrees, so latitudes around 39.915 lie between
    // 39.78 and 40.05. Longitude is widened by 1.3 because its degrees are shorter away from the
    // equator.
    poi.latitude = city.latitude + (random.unit() - 0.5) * kCitySpanDegrees;
    poi.longitude = city.longitude + (random.unit() - 0.5) * kCitySpanDegrees * 1.3;
    if (!map.insertPOI(poi)) {
      // Copied before the commit, which could replace the message. The commit closes the
      // transaction and keeps the places already inserted.
      error = map.lastError();
      map.commit();
      return false;
    }
  }
  if (!map.commit()) {
    error = map.lastError();
    return false;
  }
  return true;
}
