/*
 * Supplies a small world of eight places as JSON text in a string literal, so the returned pointer
 * stays valid for the whole run and must not be freed. The entries differ on purpose-relevant
 * points a reader of the text has to handle: only the first four have a "poi" key, one has no
 * "district" and another no "number". Latitudes south of the equator and longitudes west of
 * Greenwich are negative.
 */
#include "platform/location/CLWorldFixture.h"

// Kept equal to tests/fixtures/location/world.json (a test compares them).
const char* CLWorldFixture::text() {
  // The json delimiter lets the text hold quotes and brackets unescaped; it ends at the first
  // closing bracket followed by that delimiter and a quote.
  return R"json({"places": [
  {"name": "Lantern Gate", "poi": "Lantern Gate Square", "country": "China", "province": "Beijing", "city": "Beijing", "district": "Dongcheng", "street": "East Lantern Avenue", "number": "1", "postalCode": "100006", "lat": 39.9087, "lon": 116.3975},
  {"name": "Willow Library", "poi": "Willow Library", "country": "China", "province": "Beijing", "city": "Beijing", "district": "Xicheng", "street": "Willow Lane", "number": "27", "postalCode": "100032", "lat": 39.9125, "lon": 116.3820},
  {"name": "Granary Market", "poi": "Granary Market", "country": "China", "province": "Beijing", "city": "Beijing", "district": "Chaoyang", "street": "Granary Road", "number": "88", "postalCode": "100020", "lat": 39.9219, "lon": 116.4436},
  {"name": "Heron Pier", "poi": "Heron Pier", "country": "China", "province": "Shanghai", "city": "Shanghai", "district": "Huangpu", "street": "Riverside Walk", "number": "5", "postalCode": "200002", "lat": 31.2400, "lon": 121.4900},
  {"name": "Kite Hill Station", "country": "China", "province": "Guangdong", "city": "Shenzhen", "district": "Futian", "street": "Kite Hill Road", "number": "300", "postalCode": "518048", "lat": 22.5431, "lon": 114.0579},
  {"name": "Marrow Bridge", "country": "United Kingdom", "province": "England", "city": "London", "district": "Southwark", "street": "Marrow Street", "number": "12", "postalCode": "SE1 9AA", "lat": 51.5060, "lon": -0.0900},
  {"name": "Quill Observatory", "country": "United States", "province": "California", "city": "Cupertino", "street": "Quill Loop", "number": "1", "postalCode": "95014", "lat": 37.3349, "lon": -122.0090},
  {"name": "Tidal Clock", "country": "Australia", "province": "New South Wales", "city": "Sydney", "district": "The Rocks", "street": "Harbour Steps", "postalCode": "2000", "lat": -33.8587, "lon": 151.2140}
]}
)json";
}
