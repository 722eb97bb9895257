/*
 * Turns page options into search requests and the service's answers back into JSON for the page's
 * callback. A search method checks its required options, fills a request, files the block with
 * keep and only then starts the search on the shared service object. The delegate callbacks run
 * later: they fetch the block with take, using the request's pointer as the key, and call it with
 * a result or an error. The pending_ map joins the two halves, so a request sent without keep
 * would have its answer dropped.
 */
#include "plugins/location/nativemap/ZVMapSearchAPI.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "host/WXConvert.h"
#include "host/ZVOrvoCallbackUtility.h"
#include "platform/foundation/NSError.h"
#include "plugins/location/NXLocationInfo.h"
#include "plugins/location/nativemap/ErrorInfoUtility.h"

OBJC_IMPLEMENT(ZVMapSearchAPI) {}

namespace {
using Json = ZVMapSearchAPI::Json;

// Handed to the block at once when a required option is absent; no request is filed or sent.
constexpr long kMissingOption = -1;
// Reported when a reverse geocoding answer arrives without a result in it.
constexpr long kServiceFailure = -100;

// A missing key and a null value are the same to the page.
const Json& option(const Json& options, const char* key) {
  // Static because callers hold the result by reference; a local null would be gone on return.
  static const Json absent;
  // Lets lookups chain: without a point, asking the null value for its latitude just gives null
  // again.
  if (!options.is_object()) return absent;
  auto found = options.find(key);
  return found != options.end() ? *found : absent;
}

// Tests presence only; a value of the wrong type still passes and is left to the conversion.
bool hasBothCoordinates(const Json& point) {
  return !option(point, "latitude").is_null() && !option(point, "longitude").is_null();
}

// The service takes single-precision points.
AMapGeoPoint singlePrecision(const Json& point) {
  // The trip through float rounds to 24 significant bits, so 116.397428 becomes about 116.397430
  // although the result is a double again.
  const auto narrow = [](const Json& value) {
    return static_cast<double>(static_cast<float>(WXConvert::CGFloat(value)));
  };
  return {narrow(option(point, "latitude")), narrow(option(point, "longitude"))};
}

// A coordinate as the page wrote it, when it is a finite number (or a text holding exactly
// one): the tips location is a text the service reads back, so nothing else goes into it.
std::optional<std::string> coordinateText(const Json& value) {
  if (value.is_number()) {
    if (!std::isfinite(value.get<double>())) return std::nullopt;
    return WXConvert::NSString(value);
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "116.4,39" ends at the comma and is
  // refused. Empty text needs its own test because the end pointer then already equals the end of
  // the text, and the finite test because strtod also accepts "nan" and "inf".
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(number))
    return std::nullopt;
  return text;
}

// Only a missing or null value takes the fallback; an explicit 0 is converted and kept.
long integerOr(const Json& value, long fallback) {
  return value.is_null() ? fallback : WXConvert::NSInteger(value);
}

// The optional filters the POI searches share.
void applyFilters(const Json& options, AMapPOISearchBaseRequest& request, std::string& city) {
  // A filter the page left out keeps the request's own default. The city goes through a separate
  // reference, which each caller binds to the field of its concrete request.
  if (const Json& sortrule = option(options, "sortrule"); !sortrule.is_null())
    request.sortrule = WXConvert::NSInteger(sortrule);
  if (const Json& value = option(options, "city"); !value.is_null())
    city = WXConvert::NSString(value);
  if (const Json& types = option(options, "types"); !types.is_null())
    request.types = WXConvert::NSString(types);
}

Json pointJSON(const AMapGeoPoint& point) {
  return {{"latitude", point.latitude}, {"longitude", point.longitude}};
}

Json poiJSON(const AMapPOI& poi) {
  return {{"uid", poi.uid},           {"name", poi.name},
          {"type", poi.type},         {"location", pointJSON(poi.location)},
          {"address", poi.address},   {"tel", poi.tel},
          {"distance", poi.distance}, {"postcode", poi.postcode},
          {"city", poi.city},         {"district", poi.district}};
}

Json tipJSON(const AMapTip& tip) {
  Json json{{"uid", tip.uid}, {"name", tip.name}, {"district", tip.district}};
  json["address"] = tip.address;
  // The key is left out when the tip has no location, so the page never sees a made-up point.
  if (tip.location) json["location"] = pointJSON(*tip.location);
  return json;
}
}  // namespace

const Ref<AMapSearchAPI>& ZVMapSearchAPI::search() {
  if (search_ == nullptr) {
    // Both declarations come before the service object is created. They run once, with the consent
    // as it stands at first use; later calls return the cached object without reading it again.
    AMapSearchAPI::updatePrivacyShow_privacyInfo(1, 1);
    AMapSearchAPI::updatePrivacyAgree(NXLocationInfo::mapPrivacyConsent() ? 1 : 0);
    search_ = objc_new<AMapSearchAPI>();
    search_->setDelegate(std::static_pointer_cast<ZVMapSearchAPI>(self()));
  }
  return search_;
}

// The map entry holds the request itself as well as its address. That keeps the address from being
// reused by another request while this one is pending, which would mix up their blocks.
void ZVMapSearchAPI::keep(const Shared<AMapSearchObject>& request, Block block) {
  pending_[request.get()] = {request, std::move(block)};
}

ZVMapSearchAPI::Block ZVMapSearchAPI::take(const AMapSearchObject* request) {
  auto found = pending_.find(request);
  if (found == pending_.end()) return nullptr;
  // The block is moved out and its entry erased before the caller runs it, so a second callback
  // for the same request finds nothing, and the block may start new searches freely.
  Block block = std::move(found->second.second);
  pending_.erase(found);
  return block;
}

long ZVMapSearchAPI::pageNumber(long total, long pageCapacity) {
  // Also keeps a zero capacity out of the division below, where 25 results at 10 a page give 2 + 1
  // = 3 pages and 20 give exactly 2.
  if (pageCapacity <= 0) return total > 0 ? 1 : 0;
  return total / pageCapacity + (total % pageCapacity != 0 ? 1 : 0);
}

void ZVMapSearchAPI::reverseGeocode_block(const Json& options, Block block) {
  const Json& point = option(options, "point");
  if (!hasBothCoordinates(point)) return block(ZVOrvoCallbackUtility::errorResult(kMissingOption));
  auto request = std::make_shared<AMapReGeocodeSearchRequest>();
  request->location = singlePrecision(point);
  // Filed before the search starts, so the block is in place however soon the answer comes. The
  // block is moved away here and must not be used afterwards.
  keep(request, std::move(block));
  search()->AMapReGoecodeSearch(request);
}

void ZVMapSearchAPI::poiSearchNearBy_block(const Json& options, Block block) {
  const Json& point = option(options, "point");
  const Json& key = option(options, "key");
  if (!hasBothCoordinates(point) || key.is_null())
    return block(ZVOrvoCallbackUtility::errorResult(kMissingOption));
  auto request = std::make_shared<AMapPOIAroundSearchRequest>();
  request->keywords = WXConvert::NSString(key);
  request->page = integerOr(option(options, "index"), 1);
  request->radius = integerOr(option(options, "radius"), 3000);
  // The offset is a page size, not a starting position: onPOISearchDone_response divides the total
  // by it to count the pages.
  request->offset = integerOr(option(options, "offset"), 10);
  request->location = singlePrecision(point);
  applyFilters(options, *request, request->city);
  keep(request, std::move(block));
  search()->AMapPOIAroundSearch(request);
}

void ZVMapSearchAPI::poiKeywordsSearch_block(const Json& options, Block block) {
  const Json& key = option(options, "key");
  if (key.is_null()) return block(ZVOrvoCallbackUtility::errorResult(kMissingOption));
  auto request = std::make_shared<AMapPOIKeywordsSearchRequest>();
  request->keywords = WXConvert::NSString(key);
  request->page = integerOr(option(options, "index"), 1);
  request->offset = integerOr(option(options, "offset"), 10);
  request->cityLimit = WXConvert::BOOL(option(options, "cityLimit"));
  applyFilters(options, *request, request->city);
  // Unlike in the nearby search, the point is optional here; with either coordinate missing the
  // request goes out without a location.
  if (const Json& point = option(options, "point"); hasBothCoordinates(point))
    request->location = singlePrecision(point);
  keep(request, std::move(block));
  search()->AMapPOIKeywordsSearch(request);
}

void ZVMapSearchAPI::inputTipsSearch_block(const Json& options, Block block) {
  const Json& key = option(options, "key");
  if (key.is_null()) return block(ZVOrvoCallbackUtility::errorResult(kMissingOption));
  auto request = std::make_shared<AMapInputTipsSearchRequest>();
  request->keywords = WXConvert::NSString(key);
  if (const Json& city = option(options, "city"); !city.is_null())
    request->city = WXConvert::NSString(city);
  if (const Json& types = option(options, "types"); !types.is_null())
    request->types = WXConvert::NSString(types);
  const Json& point = option(options, "point");
  const auto longitude = coordinateText(option(point, "longitude"));
  const auto latitude = coordinateText(option(point, "latitude"));
  // Longitude comes first, as in "116.4,39.9". One usable coordinate alone is not sent.
  if (longitude && latitude) request->location = *longitude + "," + *latitude;
  keep(request, std::move(block));
  search()->AMapInputTipsSearch(request);
}

// Without a street number near the point the answer keeps the point asked about.
void ZVMapSearchAPI::onReGeocodeSearchDone_response(
    const Shared<AMapReGeocodeSearchRequest>& request,
    const Shared<AMapReGeocodeSearchResponse>& response) {
  Block block = take(request.get());
  if (block == nullptr) return;
  // The block has already been taken, so this path must call it too, or the page would wait
  // forever.
  if (response == nullptr || !response->regeocode)
    return block(ZVOrvoCallbackUtility::errorResult(kServiceFailure));
  const AMapReGeocode& found = *response->regeocode;
  const auto& number = found.addressComponent.streetNumber;
  // The street number's own position wins over the one asked about, which is the single-precision
  // point stored in the request.
  const AMapGeoPoint at = number ? number->location : request->location.value_or(AMapGeoPoint{});
  block(ZVOrvoCallbackUtility::successResult({{"address", found.formattedAddress},
                                              {"latitude", at.latitude},
                                              {"longitude", at.longitude}}));
}

void ZVMapSearchAPI::onPOISearchDone_response(const Shared<AMapPOISearchBaseRequest>& request,
                                              const Shared<AMapPOISearchResponse>& response) {
  Block block = take(request.get());
  if (block == nullptr) return;
  // Both kinds of POI search end here. A null response is answered as a success with a total of 0
  // and an empty list.
  const long total = response != nullptr ? response->count : 0;
  Json pois = Json::array();
  if (response != nullptr)
    for (const AMapPOI& poi : response->pois) pois.push_back(poiJSON(poi));
  // Braced lists are evaluated left to right, so the size is read before the list is moved into
  // the result. The total is the service's count over all pages, while currentNumber counts the
  // entries of this answer.
  block(ZVOrvoCallbackUtility::successResult({{"totalNumber", total},
                                              {"currentNumber", pois.size()},
                                              {"pageNumber", pageNumber(total, request->offset)},
                                              {"pageIndex", request->page},
                                              {"poiList", std::move(pois)}}));
}

void ZVMapSearchAPI::onInputTipsSearchDone_response(
    const Shared<AMapInputTipsSearchRequest>& request,
    const Shared<AMapInputTipsSearchResponse>& response) {
  Block block = take(request.get());
  if (block == nullptr) return;
  Json tips = Json::array();
  if (response != nullptr)
    for (const AMapTip& tip : response->tips) tips.push_back(tipJSON(tip));
  // The count is the one the service reports, not the length of the tips array.
  block(ZVOrvoCallbackUtility::successResult(
      {{"count", response != nullptr ? response->count : 0}, {"tips", std::move(tips)}}));
}

void ZVMapSearchAPI::AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                                        const Ref<NSError>& error) {
  // Any kind of request can fail here; the lookup works because pending_ is keyed by the base
  // class pointer.
  Block block = take(request.get());
  if (block == nullptr) return;
  const long code = error != nullptr ? error->code() : 0;
  block(ZVOrvoCallbackUtility::errorMessageWithPluginName_SDKName_SDKErrorCode_SDKErrorMessage(
      "mapSearch", "AmapSDK", code, ErrorInfoUtility::errorDescriptionWithCode(code)));
}
