/*
 * Finds a class's page-callable methods by running its specially named class methods and reading
 * the selector each one returns.
 */
#include "host/WXModuleProtocol.h"

#include "platform/objc/MessageSend.h"

namespace {
[[maybe_unused]] Protocol* const kWXModuleProtocol = ProtocolBuilder("WXModuleProtocol").build();

constexpr std::string_view kAsyncPrefix = "wx_export_method_";
constexpr std::string_view kSyncPrefix = "wx_export_method_sync_";
}  // namespace

std::map<std::string, WXModuleProtocol::Export> WXModuleProtocol::exportedMethods(Class cls) {
  std::map<std::string, Export> exports;
  // Goes from the class up to its ancestors. emplace keeps the first entry of a name, so a
  // subclass's export wins over an inherited one.
  for (Class each = cls; each != nullptr; each = class_getSuperclass(each)) {
    for (Method method : class_copyMethodList(each->metaclass())) {
      std::string name = sel_getName(method->name);
      if (!name.starts_with(kAsyncPrefix)) continue;
      // The synchronous prefix begins with the other one, so both kinds pass the test above and
      // are told apart here.
      bool sync = name.starts_with(kSyncPrefix);
      std::string target = objc_msgSend<std::string>(static_cast<id>(each), method->name);
      if (target.empty()) continue;
      // "scan:" is listed as "scan" but keeps "scan:" as its selector; a name without a colon is
      // taken whole.
      std::string methodName = target.substr(0, target.find(':'));
      exports.emplace(methodName, Export{sel_registerName(target), sync});
    }
  }
  return exports;
}
