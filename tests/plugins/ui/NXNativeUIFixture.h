#pragma once

#include <string>

#include "host/MVRAppWindow.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/ui/NXNativeUI.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/uikit/UIKitFixture.h"

// An application with the dialog plugin as feature "NativeUI", its frame "main" on screen in a
// key window, and the person holding the phone (the page-script user lines).
class NXNativeUIFixture : public UIKitFixture {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override {
    UIKitFixture::SetUp();
    app_ = std::make_unique<TestApp>(Json{{"NativeUI", "NXNativeUI"}});
    screen_ = objc_new<UIWindow>();
    screen_->setFrame(CGRectMake(0, 0, 390, 844));
    root_ = objc_new<UIViewController>();
    screen_->setRootViewController(root_);
    screen_->makeKeyAndVisible();
    window()->setContainerView(root_->view());
    window()->showFrame(app_->frame("main"));
  }
  void TearDown() override {
    app_.reset();
    screen_ = nullptr;
    root_ = nullptr;
    UIKitFixture::TearDown();
  }

  TestApp& app() { return *app_; }
  Ref<MVRAppWindow> window() { return app_->context()->appWindow(); }
  // The plugin of a page's frame, made on first use as the host makes it.
  NXNativeUI& plugin(const std::string& frame = "main") {
    return dynamic_cast<NXNativeUI&>(
        *MVRPluginDispatcher::pluginFor(app_->frame(frame), "NativeUI"));
  }
  Ref<UIWindow> screen() const { return screen_; }
  static void generation(long code) { UIDeviceSettings::current().osGenerationCode = code; }

  // A page call, then the loop runs and the clock passes any presentation.
  void call(const std::string& action, Json args, const std::string& frame = "main") {
    app_->call("NativeUI." + action, std::move(args), frame);
    app_->advance(1);
  }
  // A user line, then the clock passes any dismissal.
  void user(const Json& line) {
    UIUserSimulator::perform(line);
    app_->runUntilIdle();
    app_->advance(1);
  }
  // The payloads delivered to a callback id, in order.
  Json answers(const std::string& callbackId, const std::string& frame = "main") {
    Json list = Json::array();
    for (const Json& result : app_->results(callbackId, frame)) list.push_back(result["message"]);
    return list;
  }
  // The alert controller in front, if one shows.
  static Ref<UIAlertController> frontAlert() {
    return std::dynamic_pointer_cast<UIAlertController>(
        UIViewController::currentShowingViewController());
  }
  // Whether a dialog covers the application's screen.
  bool dialogShown() const { return UIViewController::currentShowingViewController() != root_; }
  static std::vector<std::string> frontTitles() {
    std::vector<std::string> titles;
    if (Ref<UIAlertController> alert = frontAlert()) {
      for (const auto& action : alert->actions()) titles.push_back(action->title());
    }
    return titles;
  }

 private:
  std::unique_ptr<TestApp> app_;
  Ref<UIWindow> screen_;
  Ref<UIViewController> root_;
};
