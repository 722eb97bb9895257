/*
 * Drives the app call "UIDemo.show" and checks the answer it leaves under the id "shown". Without
 * a window the call answers at once with a failure. With a key window it puts up a table and an
 * alert, and the answer waits until a simulated tap picks an action.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

class NXUIDemoTest : public UIKitFixture {
 protected:
  TestApp app{{{"UIDemo", "NXUIDemo"}}};
};

TEST_F(NXUIDemoTest, WithoutAKeyWindowTheCallFails) {
  app.call("UIDemo.show", {"shown"});
  const auto results = app.results("shown");
  // Fatal on purpose: results[0] below may only be read when there is exactly one answer.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results[0].dump().find("-1"), std::string::npos) << results.dump();
}

TEST_F(NXUIDemoTest, ShowsATableUnderAnAlertAndAnswersWithTheTappedAction) {
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 390, 844));
  auto root = objc_new<UIViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();

  app.call("UIDemo.show", {"shown"});
  EXPECT_NE(std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController()), nullptr);
  Ref<UITableView> table;
  for (const Ref<UIView>& view : root->view()->subviews()) {
    if (auto found = std::dynamic_pointer_cast<UITableView>(view)) table = found;
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->numberOfRowsInSection(0), 100);
  // The call is still pending here, so an answer before the tap fails the test.
  EXPECT_TRUE(app.results("shown").empty());

  UIUserSimulator::perform({{"tap", "Show rows"}});
  // Work set off by the tap has to run before the answer is read.
  app.runUntilIdle();
  const auto results = app.results("shown");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results[0].dump().find("\"action\":\"Show rows\""), std::string::npos)
      << results.dump();
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
