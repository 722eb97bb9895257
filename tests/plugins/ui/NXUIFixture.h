#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/ui/NXUI.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/uikit/UIKitFixture.h"

// An application with the window plugin as feature "UI" and its launch frame "main" on screen.
class NXUIFixture : public UIKitFixture {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override {
    UIKitFixture::SetUp();
    app_ = std::make_unique<TestApp>(features(), appSettings());
    for (const char* page : {"main.html", "page.html", "sub/page2.html"})
      writePage(page, "<p>page</p>");
    window()->showFrame(app_->frame("main"));
  }
  void TearDown() override {
    app_.reset();
    screen_ = nullptr;
    UIKitFixture::TearDown();
  }

  // The feature table of the application under test.
  virtual Json features() const { return Json{{"UI", "NXUI"}, {"NativeObj", "NXUITestNativeObj"}}; }
  // The manifest's settings of the application under test.
  virtual Json appSettings() const { return Json::object(); }
  TestApp& app() { return *app_; }
  // Writes a page of the package; answers its file URL.
  std::string writePage(const std::string& relative, const std::string& html) {
    const std::filesystem::path path =
        std::filesystem::path(app_->context()->appInfo()->wwwPath()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << html;
    return "file://" + path.string();
  }
  Ref<MVRAppWindow> window() { return app_->context()->appWindow(); }
  Ref<MVRCoreAppFrame> frame(const std::string& id) { return window()->getFrameByID(id); }
  // The plugin of a page's frame, made on first use as the host makes it.
  NXUI& ui(const std::string& caller = "main") {
    return dynamic_cast<NXUI&>(*MVRPluginDispatcher::pluginFor(app_->frame(caller), "UI"));
  }

  // execMethod: through the host, its answer ("true" or "false").
  std::string exec(const std::string& type, const std::string& method, Json params,
                   const std::string& caller = "main") {
    return app_->callSync("UI.execMethod", Json::array({type, method, std::move(params)}), caller);
  }
  std::string sync(const std::string& method, Json params, const std::string& caller = "main") {
    return app_->callSync("UI.syncExecMethod", Json::array({"NWindow", method, std::move(params)}),
                          caller);
  }
  // Creates window `id` from "main" with styles and a callback id.
  void create(const std::string& id, Json styles = Json::object(), const std::string& cb = "cb") {
    exec("NWindow", "NWindow",
         Json::array({id, Json::array({"page.html", styles, cb, "_www/main.html"})}));
  }
  // Puts the application window's container on a key window of the screen, for touches.
  void putOnScreen() {
    screen_ = objc_new<UIWindow>();
    screen_->setFrame(CGRectMake(0, 0, 390, 844));
    auto root = objc_new<UIViewController>();
    screen_->setRootViewController(root);
    screen_->makeKeyAndVisible();
    window()->setContainerView(root->view());
  }
  Json results(const std::string& callbackId, const std::string& frameID = "main") {
    return app_->results(callbackId, frameID);
  }

 private:
  std::unique_ptr<TestApp> app_;
  Ref<UIWindow> screen_;
};
