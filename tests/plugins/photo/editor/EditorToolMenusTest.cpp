/*
 * Drives a whole photo editor, pushed onto a navigation stack in a visible window, and checks what
 * its drawing, text, sticker, filter and mosaic tools leave behind. Input enters as scripted
 * touches, as calls to the toolbar's delegate methods, or straight through the controller, as with
 * `singlePressed`. Strokes, stickers and flags are read right after the call that changes them.
 * Fading bars, closing menus and brushes made in the background need the loop to run first, so the
 * amount of time run is part of each such check.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/editor/ZVPhotoEditingController.h"
#include "plugins/photo/editor/kit/LFBrushCache.h"
#include "plugins/photo/editor/kit/LFFilter.h"
#include "tests/plugins/photo/editor/EditorFixture.h"

namespace {

using Json = nlohmann::ordered_json;

class EditorToolMenusTest : public EditorFixture {
 protected:
  // The operation type and the picture are set before the push, so they are in place when the
  // editor's view comes on screen. The second of loop time lets that opening finish before a test
  // touches anything.
  void SetUp() override {
    EditorFixture::SetUp();
    editor = objc_new<ZVPhotoEditingController>();
    editor->operationType = 45;
    editor->setEditImage(editor_fixtures::quartersImage(800, 600));
    navigation = objc_new<UINavigationController>()->initWithRootViewController(
        objc_new<UIViewController>());
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController_animated(editor, false);
    loop().runFor(1);
  }
  // The references are dropped after the loop has run and before the base class clears the asset
  // service and takes down UIKit, so the editor does not outlive what it was built on.
  void TearDown() override {
    loop().runFor(2);
    editor = nullptr;
    navigation = nullptr;
    window = nullptr;
    EditorFixture::TearDown();
  }
  // Runs no loop time of its own after the gesture, so the timing checks count from the end of the
  // stroke. A line that fails `check` is reported and not performed, but the calling test carries
  // on.
  static void line(const char* text) {
    const Json parsed = Json::parse(text);
    ASSERT_EQ(UIUserSimulator::check(parsed), "") << text;
    UIUserSimulator::perform(parsed);
  }
  // Exact comparison: in the middle of a fade both this and `barsShown` are false.
  bool barsHidden() const {
    return editor->topBar()->alpha() == 0 && editor->editToolbar()->alpha() == 0;
  }
  bool barsShown() const {
    return editor->topBar()->alpha() == 1 && editor->editToolbar()->alpha() == 1;
  }

  Ref<ZVPhotoEditingController> editor;
  Ref<UINavigationController> navigation;
  Ref<UIWindow> window;
};

TEST_F(EditorToolMenusTest, StrokesHideTheBarsUntilASecondAfterTheLast) {
  editor->editToolbar()->selectMainMenuIndex(LFEditToolbar::kDraw);
  ASSERT_TRUE(editor->editLayers()->drawEnable());
  line(R"({"touch": [[150, 400, 0], [200, 450, 200]]})");
  EXPECT_TRUE(editor->isHideNaviBar());
  EXPECT_EQ(editor->editLayers()->drawView()->strokes().size(), 1u);
  EXPECT_TRUE(editor->editToolbar()->isRevokeEnabled(LFEditToolbar::kDraw));
  loop().runFor(0.6);
  EXPECT_TRUE(barsHidden());
  // A second stroke within that second keeps them hidden until a second after it.
  line(R"({"touch": [[160, 400, 0], [220, 420, 200]]})");
  // By now at least 1.5 seconds (0.6 + 0.9) have passed since the first stroke ended, so its own
  // one-second wait would have brought the bars back. They stay hidden because the second stroke
  // restarted the wait. The next 0.5 makes 1.4 seconds after the second stroke, enough for the
  // wait and the fade.
  loop().runFor(0.9);
  EXPECT_TRUE(barsHidden());
  loop().runFor(0.5);
  EXPECT_TRUE(barsShown());
  EXPECT_FALSE(editor->isHideNaviBar());

  editor->lf_editToolbar_subDidRevokeAtIndex(*editor->editToolbar(), LFEditToolbar::kDraw);
  EXPECT_EQ(editor->editLayers()->drawView()->strokes().size(), 1u);
  EXPECT_FALSE(
      editor->lf_editToolbar_canRevokeAtIndex(*editor->editToolbar(), LFEditToolbar::kText));
}

TEST_F(EditorToolMenusTest, ATapMidStrokeIsIgnored) {
  editor->editToolbar()->selectMainMenuIndex(LFEditToolbar::kDraw);
  // The finger stays down until `up`, which holds the stroke open while the tap is tried. Once it
  // is lifted, the same tap brings the bars back without waiting out the second.
  auto finger = UITouchSimulator::down({{150, 400}});
  ASSERT_TRUE(editor->editLayers()->drawView()->isDrawing());
  EXPECT_TRUE(editor->isHideNaviBar());
  editor->singlePressed();
  EXPECT_TRUE(editor->isHideNaviBar());
  UITouchSimulator::up(finger);
  EXPECT_FALSE(editor->editLayers()->drawView()->isDrawing());
  editor->singlePressed();
  EXPECT_FALSE(editor->isHideNaviBar());
}

TEST_F(EditorToolMenusTest, ASecondTextBarIsRefusedAndEmptyTextRemovesTheSticker) {
  // A null item asks for new text; passing an existing sticker item, as further down, edits that
  // one.
  editor->showTextBarController(nullptr);
  auto bar = editor->textBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->tag(), 32735);
  editor->showTextBarController(nullptr);
  EXPECT_EQ(editor->textBar(), bar);
  EXPECT_TRUE(editor->isHideNaviBar());

  bar->textView()->setText("<b>hello</b>");
  bar->finish();
  auto stickers = editor->editLayers()->stickerView();
  ASSERT_EQ(stickers->count(), 1u);
  EXPECT_EQ(stickers->items()[0]->text, "<b>hello</b>");  // plain text, shown as typed
  EXPECT_FALSE(editor->isHideNaviBar());
  // The sticker and the bars' flag change as soon as `finish` is called, but the text bar itself
  // goes only after it has closed, which takes loop time.
  loop().runFor(0.5);
  EXPECT_EQ(editor->textBar(), nullptr);

  // Opened again on that text and finished empty: the sticker goes.
  editor->showTextBarController(stickers->items()[0]);
  editor->textBar()->textView()->setText("");
  editor->textBar()->finish();
  EXPECT_EQ(stickers->count(), 0u);
}

TEST_F(EditorToolMenusTest, TheStickerBarKeepsItsGroupsBetweenOpenings) {
  // Stickers are not among the full editor's tools here; the item behaves the same.
  editor->lf_editToolbar_mainDidSelectAtIndex(*editor->editToolbar(), LFEditToolbar::kSticker);
  auto bar = editor->stickerBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->groups().size(), 2u);
  EXPECT_EQ(bar->groups()[0]["title"], "默认");
  EXPECT_FALSE(bar->stickers().empty());
  bar->showGroup(1);
  EXPECT_TRUE(bar->stickers().empty());  // the album shows nothing
  // A tap on the picture closes it and toggles the bars.
  const bool hidden = editor->isHideNaviBar();
  // The flag is compared with its value before the tap, so the check holds whichever state opening
  // the sticker bar left it in.
  editor->singlePressed();
  EXPECT_NE(editor->isHideNaviBar(), hidden);
  loop().runFor(0.5);
  EXPECT_EQ(editor->stickerBar(), nullptr);
  editor->changeStickerMenu_animated(true, false);
  EXPECT_EQ(editor->stickerBar()->shownGroup(), 1);
  // Group 1 was still shown after reopening and has no stickers, so the bar must go back to group
  // 0 before one can be selected.
  editor->stickerBar()->showGroup(0);
  editor->stickerBar()->selectSticker(0);
  EXPECT_EQ(editor->editLayers()->stickerView()->count(), 1u);
}

TEST_F(EditorToolMenusTest, FilterThumbnailsComeFromASmallCopy) {
  // This editor is never pushed or shown: making the small copy needs only the picture. The width
  // is 100 points in screen pixels and the height follows the picture's shape, so a scale of 3
  // would give 300 × 225.
  auto big = objc_new<ZVPhotoEditingController>();
  big->setEditImage(editor_fixtures::quartersImage(4000, 3000));
  auto small = big->filterSmallImage();
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->pixelWidth(), static_cast<long>(100 * UIScreen::mainScreen()->scale()));
  EXPECT_EQ(small->pixelHeight(), static_cast<long>(3000 * small->pixelWidth() / 4000));
  EXPECT_EQ(LFFilter::name(0), "");
  auto grey = LFFilter::apply(editor_fixtures::quartersImage(4, 4), 1);
  ASSERT_NE(grey, nullptr);
  // The top-left pixel starts out red, so equal red and green values show that the filter removed
  // the colour.
  const auto pixel = fixtures::pixelAt(grey->pixels(), 0, 0);
  EXPECT_EQ(pixel[0], pixel[1]);
}

TEST_F(EditorToolMenusTest, MosaicBrushesAreMadeInTheBackgroundAndCached) {
  loop().runUntil([this] { return !editor->editToolbar()->isSplashWaiting(2); }, 5);
  for (int kind = 0; kind < 3; ++kind) EXPECT_FALSE(editor->editToolbar()->isSplashWaiting(kind));
  EXPECT_EQ(LFBrushCache::share().count(), 3u);
  editor->editToolbar()->selectMainMenuIndex(LFEditToolbar::kSplash);
  line(R"({"touch": [[150, 400, 0], [250, 420, 200]]})");
  EXPECT_EQ(editor->editLayers()->splashView()->strokes().size(), 1u);
  EXPECT_FALSE(editor->editingView()->photoEditData().is_null());
  // Thirty new keys on top of the three brushes would make 33 entries. The count stops at the
  // limit, so adding an entry to a full cache pushes another out.
  for (int i = 0; i < 30; ++i) {
    LFBrushCache::share().setObject_forKey(editor_fixtures::quartersImage(2, 2), std::to_string(i));
  }
  EXPECT_EQ(LFBrushCache::share().count(), LFBrushCache::kLimit);
}

}  // namespace
