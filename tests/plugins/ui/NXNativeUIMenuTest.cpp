/*
 * Tests for the page's native menu and title bar. Page-style JSON goes in through asynchronous
 * calls, synchronous calls or straight into the plugin, and the tests then read the menu store,
 * the bar and the answers recorded under a callback id. The window's title bar holds both the menu
 * view and the menu store, so the order of showing, tapping and hiding inside a test matters. The
 * drawn selection mark is checked separately, as image bytes and as a loaded image.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/MVRAppInfo.h"
#include "host/MVRResourceBundle.h"
#include "platform/uikit/UIApplication.h"
#include "tests/plugins/ui/NXNativeUIFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

class NXNativeUIMenuTest : public NXNativeUIFixture {
 protected:
  // The arguments are nested: a null first slot, then style, items and callback id in an inner
  // array. The default id is the one the tests later pass to answers.
  void showMenu(const Json& style, const Json& items, const Json& callback = "items") {
    call("showMenu", Json::array({nullptr, Json::array({style, items, callback})}));
  }
  Ref<MVRAppTitleBar> bar() { return window()->titleBar(); }
  std::string sync(const std::string& action, const Json& args = Json::array()) {
    return app().callSync("NativeUI." + action, args);
  }
  // Returns the canonical path because the test compares it as text with an item's iconPath; a
  // link or dot segment left in it would make equal files look different.
  std::string docFile(const std::string& name) {
    const std::filesystem::path doc = app().context()->appInfo()->documentPath();
    std::filesystem::create_directories(doc);
    const ImageBytes bytes = fixtures::halvesFile(8, 8, ".png");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before canonical, which needs an existing path, looks it up.
    std::ofstream(doc / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return std::filesystem::canonical(doc / name).string();
  }
};

TEST_F(NXNativeUIMenuTest, PageDescriptionBecomesTheMenuModel) {
  const std::string icon = docFile("i.png");
  struct Case {
    Json item;
    std::string title, iconPath;
    bool checked;
  };
  // A checked item without a usable icon takes the selected mark, while one with its own icon
  // keeps it. A path leading out of the application counts as no icon, so "Escapes" ends with no
  // path and "Escapes marked" falls back to the mark. Wrongly typed fields count as absent: title
  // 5 gives no title, and checked "yes" gives false.
  const std::vector<Case> cases{
      {{{"title", "Plain"}}, "Plain", "", false},
      {{{"title", "Mark"}, {"checked", true}}, "Mark", MVRResourceBundle::kSelectedMark, true},
      {{{"title", "Own"}, {"checked", true}, {"icon", "_doc/i.png"}}, "Own", icon, true},
      {{{"title", "Escapes"}, {"icon", "../../../../etc/passwd"}}, "Escapes", "", false},
      {{{"title", "Escapes marked"}, {"icon", "/etc/passwd"}, {"checked", true}},
       "Escapes marked",
       MVRResourceBundle::kSelectedMark,
       true},
      {{{"title", 5}, {"checked", "yes"}, {"icon", 3}}, "", "", false},
      {"not an item", "", "", false},
  };
  Json items = Json::array();
  for (const Case& c : cases) items.push_back(c.item);
  Ref<ZVSANavMenuStore> store =
      plugin().menuStoreWithStyle_withMenuItemStyles({{"title", "Menu"}, {"badge", true}}, items);
  EXPECT_EQ(store->title(), "Menu");
  EXPECT_TRUE(store->badge());
  // The string entry still becomes a blank row instead of being dropped, which keeps row indexes
  // in step with the page's list. The assertion stops the test on a mismatch, since the loop below
  // indexes the store by the table's size.
  ASSERT_EQ(store->menuItemArray().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].item.dump());
    const Ref<ZVSANavMenuItem>& item = store->menuItemArray()[i];
    EXPECT_EQ(item->title(), cases[i].title);
    EXPECT_EQ(item->iconPath(), cases[i].iconPath);
    EXPECT_EQ(item->checked(), cases[i].checked);
  }
  Ref<ZVSANavMenuStore> bare = plugin().menuStoreWithStyle_withMenuItemStyles("x", "y");
  EXPECT_EQ(bare->title(), "");
  EXPECT_FALSE(bare->badge());
  EXPECT_TRUE(bare->menuItemArray().empty());
}

TEST_F(NXNativeUIMenuTest, RowsAnswerTheirKeptCallbacksUntilTheMenuIsHidden) {
  // The title's callback id travels inside the style under this key, apart from the rows'
  // callback, which is the third argument.
  showMenu({{"title", "Menu"}, {"__qiro__onclickCallbackId", "click"}},
           {{{"title", "First"}}, {{"title", "Second"}, {"checked", true}}});
  ASSERT_NE(bar()->menuView(), nullptr);
  // Rows are numbered from zero, so "Second" answers index 1. The menu stays open after a choice,
  // and the repeated tap gives a second, equal answer.
  user({{"tap", "Second"}});
  user({{"tap", "Second"}});
  user({{"tap", "Menu"}});
  EXPECT_EQ(answers("items"), (Json{{{"index", 1}}, {{"index", 1}}}));
  EXPECT_EQ(answers("click"), (Json{Json::object()}));
  EXPECT_TRUE(app().results("items").back()["keepCallback"].get<bool>());

  // A tap outside the list dismisses it and answers nothing.
  user({{"tap", {20, 800}}});
  EXPECT_EQ(bar()->menuView(), nullptr);
  EXPECT_EQ(answers("items").size(), 2u);
  // The outside tap removed the view but left the store on the bar; hideMenu is what clears the
  // store.
  EXPECT_NE(bar()->showMenuStore(), nullptr);
  call("hideMenu", Json::array());
  EXPECT_EQ(bar()->showMenuStore(), nullptr);
}

TEST_F(NXNativeUIMenuTest, MenuWithoutClickCallbackStillShowsAndHideDropsIt) {
  showMenu({{"title", "Menu"}}, {{{"title", "Only"}}}, 7);  // a number is no callback id
  ASSERT_NE(bar()->menuView(), nullptr);
  // With no click id in the style and no usable row callback, both taps must pass without an
  // answer.
  user({{"tap", "Menu"}});
  user({{"tap", "Only"}});
  EXPECT_EQ(answers("").size(), 0u);
  call("hideMenu", Json::array());
  EXPECT_EQ(bar()->menuView(), nullptr);
  showMenu("not a style", "not items");
  EXPECT_NE(bar()->menuView(), nullptr);  // the title row alone
}

TEST_F(NXNativeUIMenuTest, TitleBarShowsHidesAndMeasures) {
  EXPECT_EQ(sync("isTitlebarVisible"), "false");
  struct Case {
    Json args;
    std::string visible;
  };
  // Only a boolean false hides the bar; the text "no", an empty list and missing arguments all
  // show it. The false rows in between put the bar back to hidden, so that each following "true"
  // proves the call had an effect.
  const std::vector<Case> cases{
      {Json::array({nullptr, {true}}), "true"},
      {Json::array({nullptr, {false}}), "false"},
      {Json::array({nullptr, {"no"}}), "true"},
      {Json::array({nullptr, {false}}), "false"},
      {Json::array({nullptr, Json::array()}), "true"},
      {Json::array({nullptr, {false}}), "false"},
      {Json::array(), "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    call("setTitlebarVisible", c.args);
    EXPECT_EQ(sync("isTitlebarVisible"), c.visible);
    EXPECT_EQ(bar()->superview() != nullptr, c.visible == "true");
  }
  EXPECT_EQ(sync("getTitlebarHeight"), "44");
  const CGRect rect = window()->getBarRect();
  // The bar starts below the top safe area inset, or at 20 where that inset is zero.
  EXPECT_DOUBLE_EQ(rect.origin.y,
                   screen()->safeAreaInsets().top > 0 ? screen()->safeAreaInsets().top : 20);
}

TEST_F(NXNativeUIMenuTest, SelectedMarkIsASmallDrawnPng) {
  const ImageBytes& png = MVRResourceBundle::selectedMarkPNG();
  // A PNG opens with an eight-byte signature whose second byte is P, so a longer array holds more
  // than the signature.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  Ref<UIImage> mark = MVRResourceBundle::imageNamed(MVRResourceBundle::kSelectedMark);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->pixelWidth(), 44);
  EXPECT_EQ(MVRResourceBundle::imageNamed("MorvaneApi.bundle/other"), nullptr);
}

}  // namespace
