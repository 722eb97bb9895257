#include "plugins/photo/picker/ZVTZCommonTools.h"

#include "host/KJDeviceOSInfo.h"
#include "host/MVRInfoDictionary.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZCommonTools) {
  builder.classMethod<&ZVTZCommonTools::tz_isIPhoneX>("tz_isIPhoneX")
      .classMethod<&ZVTZCommonTools::tz_statusBarHeight>("tz_statusBarHeight");
}

bool ZVTZCommonTools::tz_isIPhoneX() {
  return KJDeviceOSInfo::zv_isIPhoneX();
}

double ZVTZCommonTools::tz_statusBarHeight() {
  return tz_isIPhoneX() ? 44 : 20;
}

// The stand-in's package has one info dictionary, so the localized and the plain one and the
// "Info.plist" resource are the same file.
nlohmann::ordered_json ZVTZCommonTools::tz_getInfoDictionary() {
  const auto& info = MVRInfoDictionary::main();
  return info.is_object() ? info : nlohmann::ordered_json::object();
}

std::string ZVTZCommonTools::tz_appName() {
  const auto info = tz_getInfoDictionary();
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
    auto found = info.find(key);
    if (found != info.end() && found->is_string() && !found->get<std::string>().empty()) {
      return found->get<std::string>();
    }
  }
  return {};
}
