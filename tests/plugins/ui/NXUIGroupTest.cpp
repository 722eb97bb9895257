/*
 * Builds a group of three windows from a script call and checks which page is visible and which
 * selections are announced. makeGroup() both creates the group and subscribes "main" to its
 * selection event, so selections() can read the page indexes from the group's callback id. A page
 * is turned once by a call and once by a finger.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIUserSimulator.h"
#include "tests/plugins/ui/NXUIFixture.h"

namespace {

class NXUIGroupTest : public NXUIFixture {
 protected:
  Json element(const std::string& id) {
    return Json::array({id, Json::array({id + ".html", Json::object(), "cb", "_www/main.html"})});
  }
  void makeGroup() {
    // The list holds two entries that describe no window, an array without arguments and the
    // number 7. They are skipped without ending the creation, which leaves "a", "b" and "c" as
    // pages 0, 1 and 2.
    exec("WebviewGroup", "createGroup",
         Json::array({"g", Json::array({Json::array({element("a"), Json::array({"broken"}), 7,
                                                     element("b"), element("c")}),
                                        {{"top", "10%"}},
                                        "gcb"})}));
    exec("NWindow", "addEventListener", Json::array({"g", Json::array({"selectchanged"})}));
  }
  Json selections() {
    Json pages = Json::array();
    for (const auto& result : results("gcb"))
      pages.push_back(result["message"]["args"]["selectIndex"]);
    return pages;
  }
};

TEST_F(NXUIGroupTest, AGroupHoldsTheWindowsThatCouldBeMadeInOrder) {
  makeGroup();
  auto group = window()->getWebviewGroupByID("g");
  ASSERT_NE(group, nullptr);
  std::vector<std::string> ids;
  for (const auto& frame : group->frames()) ids.push_back(frame->frameID());
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(frame("a")->isLoaded());
  EXPECT_FALSE(frame("a")->isHidden());
  EXPECT_TRUE(frame("b")->isHidden());
  EXPECT_EQ(app().frame("main")->callbackIdForFrame("g"), "gcb");
}

TEST_F(NXUIGroupTest, SelectingAPageShowsItAndPostsTheSelection) {
  makeGroup();
  // None of these may announce a selection: -1 and 9 lie outside the pages 0 to 2, "x" is no
  // number, and 0 is the page already selected.
  for (const Json& index : {Json(-1), Json("x"), Json(9), Json(0)}) {
    exec("NWindow", "setSelectIndex", Json::array({"g", Json::array({index})}));
  }
  exec("NWindow", "setSelectIndex", Json::array({"nogroup", Json::array({1})}));
  EXPECT_TRUE(selections().empty());
  exec("NWindow", "setSelectIndex", Json::array({"g", Json::array({2})}));
  EXPECT_EQ(selections(), Json::array({2}));
  EXPECT_TRUE(frame("a")->isHidden());
  EXPECT_FALSE(frame("c")->isHidden());
}

TEST_F(NXUIGroupTest, ASwipeTurnsThePage) {
  putOnScreen();
  makeGroup();
  exec("NWindow", "show", Json::array({"a", Json::array({"none", 0})}));
  app().runUntilIdle();
  // The finger moves left from x = 300 to 60, which turns page 0 to page 1 and announces it once.
  UIUserSimulator::perform({{"touch", {{300, 400, 0}, {200, 400, 50}, {60, 400, 100}}}});
  app().advance(1);
  EXPECT_EQ(selections(), Json::array({1}));
}

}  // namespace
