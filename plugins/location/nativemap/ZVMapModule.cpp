/*
 * Answers the page's map calls. The four searches pass argument 0 and a one-shot answer block to a
 * single shared search adapter, which search() creates when first needed. Navigation bypasses that
 * adapter: it checks the options, builds the map items, and opens them from a block queued on the
 * main thread. getProvider alone hands back its result as the call's value instead of through the
 * callback.
 */
#include "plugins/location/nativemap/ZVMapModule.h"

#include "host/WXConvert.h"
#include "host/ZVOrvoCallbackUtility.h"
#include "platform/foundation/Dispatch.h"
#include "platform/maps/MKMapItem.h"

// A page method needs two entries here: the export function, whose returned text is a selector,
// and the method registered under exactly that selector. The colons must match too, as in
// "reverseGeocode::".
OBJC_IMPLEMENT(ZVMapModule) {
  builder.classMethod<&ZVMapModule::wx_export_method_27>("wx_export_method_27")
      .classMethod<&ZVMapModule::wx_export_method_28>("wx_export_method_28")
      .classMethod<&ZVMapModule::wx_export_method_29>("wx_export_method_29")
      .classMethod<&ZVMapModule::wx_export_method_30>("wx_export_method_30")
      .classMethod<&ZVMapModule::wx_export_method_31>("wx_export_method_31")
      .classMethod<&ZVMapModule::wx_export_method_sync_32>("wx_export_method_sync_32")
      .method<&ZVMapModule::reverseGeocode>("reverseGeocode::")
      .method<&ZVMapModule::poiSearchNearBy>("poiSearchNearBy::")
      .method<&ZVMapModule::poiKeywordsSearch>("poiKeywordsSearch::")
      .method<&ZVMapModule::inputTipsSearch>("inputTipsSearch::")
      .method<&ZVMapModule::openSystemMapNavigation>("openSystemMapNavigation::")
      .method<&ZVMapModule::getProvider>("getProvider");
}

namespace {
using Json = nlohmann::ordered_json;

// A number, or a text holding one; anything else is 0.
double coordinate(const Json& value) {
  return value.is_number() || value.is_string() ? WXConvert::CGFloat(value) : 0;
}
}  // namespace

const Ref<ZVMapSearchAPI>& ZVMapModule::search() {
  if (search_ == nullptr) search_ = objc_new<ZVMapSearchAPI>();
  return search_;
}

ZVMapModuleProtocol::Block ZVMapModule::answer(const Ref<WXMethodCall>& call) {
  // The block holds its own reference to the call, so the call lives until the search lets go of
  // the block, however late the result comes.
  return [call](const Json& result) { call->callback(result, false); };
}

void ZVMapModule::reverseGeocode(Ref<WXMethodCall> call) {
  search()->reverseGeocode_block(call->argumentAt(0), answer(call));
}

void ZVMapModule::poiSearchNearBy(Ref<WXMethodCall> call) {
  search()->poiSearchNearBy_block(call->argumentAt(0), answer(call));
}

void ZVMapModule::poiKeywordsSearch(Ref<WXMethodCall> call) {
  search()->poiKeywordsSearch_block(call->argumentAt(0), answer(call));
}

void ZVMapModule::inputTipsSearch(Ref<WXMethodCall> call) {
  search()->inputTipsSearch_block(call->argumentAt(0), answer(call));
}

// The destination is opened a second time on its own, as the maps hand-off always has.
void ZVMapModule::openSystemMapNavigation(Ref<WXMethodCall> call) {
  const Json& options = call->argumentAt(0);
  // The object test must come first, since value() throws on other kinds of JSON. A missing key
  // and an explicit null both read as null here, so either one ends in the -1 error, and at()
  // below cannot miss.
  if (!options.is_object() || options.value("longitude", Json()).is_null() ||
      options.value("latitude", Json()).is_null()) {
    call->callback(ZVOrvoCallbackUtility::errorResult_errorMessage(-1, ""), false);
    return;
  }
  auto destination = MKMapItem::initWithPlacemark(
      {coordinate(options.at("latitude")), coordinate(options.at("longitude"))});
  // The reference keeps the temporary from value() alive through the if statement. A missing name,
  // or one that isn't text, leaves the destination's name unset.
  if (const Json& name = options.value("name", Json()); name.is_string())
    destination->setName(name.get<std::string>());
  auto start = MKMapItem::mapItemForCurrentLocation();
  // The block runs after this method has returned, so it captures the call and both items by value
  // and doesn't touch options, which refers into the call's arguments.
  dispatch_async(dispatch_get_main_queue(), [call, start, destination] {
    MKMapItem::openMapsWithItems_launchOptions(
        {start, destination}, Json{{MKMapItem::MKLaunchOptionsDirectionsModeKey,
                                    MKMapItem::MKLaunchOptionsDirectionsModeDriving},
                                   {MKMapItem::MKLaunchOptionsShowsTrafficKey, false}});
    destination->openInMapsWithLaunchOptions(Json::object());
    call->callback(ZVOrvoCallbackUtility::success(), false);
  });
}

void ZVMapModule::getProvider(Ref<WXMethodCall> call) {
  call->setValue(search()->getProvider());
}
