#pragma once

#include <map>
#include <string>

#include "host/MVRJSOperable.h"
#include "host/NXPlugin.h"

class NXMapView;

// The provider-neutral part of the page map API: every object a page creates (maps,
// markers) under the page's id for it, the page's operations forwarded to them, and script
// writing into this frame or another open frame of the application.
class NXMapPlugin : public NXPlugin, public MVRNativeObjectTable {
  OBJC_CLASS(NXMapPlugin, NXPlugin);

  ~NXMapPlugin() override;

  void createObject(Ref<NXMethod> method);
  void updateObject(Ref<NXMethod> method);
  std::string getMapById(Ref<NXMethod> method);
  // "close" closes a map view; any other method opens route guidance in the system maps.
  void execMethod(Ref<NXMethod> method);
  void setStyles(Ref<NXMethod> method);

  virtual Ref<NXMapView> createMapViewWithArgs(const Json& args);
  virtual Ref<NSObject> createOverlayWithUUID_withType_args_inWebview(const std::string& uuid,
                                                                      const std::string& type,
                                                                      const Json& args,
                                                                      const std::string& webview);

  const std::map<std::string, Ref<NSObject>>& nativeOjbectDict() const { return objects_; }
  Ref<NSObject> __getNativeViewById(const std::string& uuid) const;
  MVRJSOperable* nativeObjectForUUID(const std::string& uuid) override;
  void insertGisOverlay_withKey(const Ref<NSObject>& object, const std::string& key);

  // Scripts into this plugin's frame, or into an open frame of this application by id.
  void asyncWriteJavascript(const std::string& script) const;
  void asyncWriteJavascript_inWebview(const std::string& script, const std::string& webview) const;
  static std::string qiroObject() { return "window.qiro"; }

  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;

 private:
  void closeMap(const Ref<NXMapView>& map, std::vector<std::string>& removed);

  std::map<std::string, Ref<NSObject>> objects_;
};
