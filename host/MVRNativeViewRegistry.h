#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRNView.h"

class MVRAppContext;

// The native views pages create, by native id and by script id. A view type names the class
// that makes it ("view" makes an NXNativeView; modules register their own); the class must
// be a kind of MVRNView. Main thread only.
class MVRNativeViewRegistry {
 public:
  MVRNativeViewRegistry();

  void registerViewType(const std::string& type, const std::string& className);
  // Null for an unknown type, a class that is no MVRNView, an empty native id, or an id in use.
  Ref<MVRNView> createView(const std::string& type, const std::string& nativeID,
                           const std::string& jsID, const nlohmann::ordered_json& styles,
                           const Ref<MVRAppContext>& context);
  Ref<MVRNView> viewByID(const std::string& nativeID) const;
  Ref<MVRNView> viewByJSID(const std::string& jsID) const;

  // Puts the view in front inside `container`, unhidden and laid out by its styles.
  static void show(const Ref<MVRNView>& view, const Ref<UIView>& container);
  static void hide(const Ref<MVRNView>& view);
  // Lays the view out again in the container it is in.
  static void layout(const Ref<MVRNView>& view);
  // Takes the view off the screen and out of the registry.
  void close(const Ref<MVRNView>& view);

 private:
  std::map<std::string, std::string> classes_;
  std::map<std::string, Ref<MVRNView>> views_;
};
