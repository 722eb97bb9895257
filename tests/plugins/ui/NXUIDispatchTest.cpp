/*
 * Tests how calls from a page are matched to native methods by type, name and view id. Window
 * types go to a fixed table of window methods, while other types are forwarded to a view
 * registered under the given id. The asynchronous entry answers true or false for whether a method
 * was found, and the synchronous one returns the method's value or undefined.
 */
#include <gtest/gtest.h>

#include "platform/objc/ClassBuilder.h"
#include "tests/plugins/ui/NXUIFixture.h"

// A view a page made inside a window: one registered action, one plain method.
class NXUITestView : public NSObject {
  OBJC_CLASS(NXUITestView, NSObject);

  void resize(Ref<NXMethod> method) { received.push_back(method->arguments()); }
  void secret(Ref<NXMethod> method) { received.push_back(method->arguments()); }
  std::vector<nlohmann::ordered_json> received;
};

OBJC_IMPLEMENT(NXUITestView) {
  // The two methods have the same body and differ only in how they are registered, so a different
  // outcome in the test can come only from the registration.
  builder.action<&NXUITestView::resize>("resize:").method<&NXUITestView::secret>("secret:");
}

namespace {

class NXUIDispatchTest : public NXUIFixture {};

TEST_F(NXUIDispatchTest, EntryPointsReachOnlyTheWindowTable) {
  create("w");
  struct Case {
    const char* type;
    const char* method;
    const char* answer;
  };
  // Three type names lead to the same window table. Type and method names must match exactly: a
  // lower-case type, a trailing colon or the name of the plugin's own entry point finds nothing.
  const std::vector<Case> cases{
      {"NWindow", "show", "true"},
      {"UI", "setVisible", "true"},
      {"WebviewGroup", "hide", "true"},
      {"NWindow", "Sync_isVisible", "true"},  // found and called; its answer dropped
      {"NWindow", "nothing", "false"},
      {"NWindow", "show:", "false"},
      {"NWindow", "", "false"},
      {"NWindow", "execMethod", "false"},
      {"Window", "show", "false"},  // no view of that id
      {"nwindow", "show", "false"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exec(c.type, c.method, Json::array({"w", Json::array({true})})), c.answer)
        << c.type << "." << c.method;
  }
  // A type that is not text and a call without arguments are both answered with false.
  EXPECT_EQ(app().callSync("UI.execMethod", Json::array({7, "show", Json::array({"w"})})), "false");
  EXPECT_EQ(app().callSync("UI.execMethod", Json::array()), "false");
}

TEST_F(NXUIDispatchTest, SynchronousCallsAnswerOrGiveNothing) {
  create("w");
  EXPECT_EQ(sync("isVisible", Json::array({"w"})), "false");
  EXPECT_EQ(
      app().callSync("UI.syncExecMethod", Json::array({"Other", "isVisible", Json::array({"w"})})),
      "undefined");
  EXPECT_EQ(sync("show", Json::array({"w"})), "undefined") << "no such synchronous method";
  EXPECT_EQ(sync("nothing", Json::array({"w"})), "undefined");
  // This entry takes the full selector in its third slot and finds the same method as the short
  // name above.
  EXPECT_EQ(app().callSync(
                "UI.NViewsyncExecMethod",
                Json::array({nullptr, nullptr, "JSWindow_Sync_isVisible:", Json::array({"w"})})),
            "false");
  // The name dealloc belongs to each object of the platform, yet it gives undefined because only
  // the table's names can be reached.
  EXPECT_EQ(app().callSync("UI.NViewsyncExecMethod",
                           Json::array({nullptr, nullptr, "dealloc", Json::array({"w"})})),
            "undefined");
}

TEST_F(NXUIDispatchTest, OtherTypesForwardToARegisteredActionOfAPageMadeView) {
  auto view = objc_new<NXUITestView>();
  ui().registerAppendView("v1", view);
  EXPECT_EQ(exec("Button", "resize", Json::array({"v1", {{"w", 3}}})), "true");
  ASSERT_EQ(view->received.size(), 1u);
  // The id is used to find the view and is removed; the method receives the rest, still wrapped in
  // an array.
  EXPECT_EQ(view->received[0], Json::array({{{"w", 3}}}));
  EXPECT_EQ(exec("Button", "secret", Json::array({"v1", 1})), "false") << "not an action";
  EXPECT_EQ(exec("Button", "resize", Json::array({"v2", 1})), "false") << "no such view";
  EXPECT_EQ(exec("Button", "resize", "v1"), "false");
  // None of the refused calls reached the view, so the count remains at the one accepted call.
  EXPECT_EQ(view->received.size(), 1u);
}

}  // namespace
