#pragma once

#include "host/WXMethodCall.h"
#include "plugins/location/nativemap/ZVMapSearchAPI.h"

// The map module of native-rendered pages ("mapModule"): reverse geocoding, POI searches
// around a point and by keyword, input tips, driving directions handed to the system maps
// application, and the provider's name. The searches go to the search adapter, made on first
// use; every answer is sent with keep-alive NO. Main thread.
class ZVMapModule : public NSObject {
  OBJC_CLASS(ZVMapModule, NSObject);

 public:
  static std::string wx_export_method_27() { return "reverseGeocode::"; }
  static std::string wx_export_method_28() { return "poiSearchNearBy::"; }
  static std::string wx_export_method_29() { return "poiKeywordsSearch::"; }
  static std::string wx_export_method_30() { return "inputTipsSearch::"; }
  static std::string wx_export_method_31() { return "openSystemMapNavigation::"; }
  static std::string wx_export_method_sync_32() { return "getProvider"; }

  // Each takes the page's options (argument 0) and answers the call.
  void reverseGeocode(Ref<WXMethodCall> call);
  void poiSearchNearBy(Ref<WXMethodCall> call);
  void poiKeywordsSearch(Ref<WXMethodCall> call);
  void inputTipsSearch(Ref<WXMethodCall> call);
  // {"longitude", "latitude", "name"?}: directions by car from the current location.
  void openSystemMapNavigation(Ref<WXMethodCall> call);
  // "amap", without starting the search service.
  void getProvider(Ref<WXMethodCall> call);

  const Ref<ZVMapSearchAPI>& search();

 private:
  static ZVMapModuleProtocol::Block answer(const Ref<WXMethodCall>& call);

  Ref<ZVMapSearchAPI> search_;
};
