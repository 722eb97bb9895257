/*
 * Runs the photo editor inside a real window and navigation stack, both as the crop-only editor
 * and as the full editor. The crop-only one takes its option from the shared image manager and
 * answers through the manager's cancel, fail and success blocks; the full one answers its
 * delegate. Tests call the toolbar and button handlers directly, run the loop for animations and
 * rendering, then look at the editing view, the bars and the answers. Order matters in the setup:
 * the tool mask is set before the picture, because setting an animated picture alters the mask.
 */
#include "plugins/photo/editor/LFPhotoEditingController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/NSThread.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/editor/ZVPhotoEditingController.h"
#include "plugins/photo/editor/ZVPhotoSizeEditController.h"
#include "tests/plugins/photo/editor/EditorFixture.h"

// The preview page's side of the full editor: keeps what it is handed.
class EditorResultListener : public NSObject {
  OBJC_CLASS(EditorResultListener, NSObject);
  int finished = 0;
  int cancelled = 0;
  Ref<LFPhotoEdit> result;
  // Keeps the last edit as handed over, including null, which is the answer when nothing was
  // changed.
  void didFinish(const Ref<LFPhotoEditingController>&, const Ref<LFPhotoEdit>& edit) {
    ++finished;
    result = edit;
  }
  void didCancel(const Ref<LFPhotoEditingController>&) { ++cancelled; }
};
// Binds the methods to the selector strings. The strings are the contract with the editor, while
// the C++ method names are free to change.
OBJC_IMPLEMENT(EditorResultListener) {
  builder.method<&EditorResultListener::didFinish>("lf_PhotoEditingController:didFinishPhotoEdit:")
      .method<&EditorResultListener::didCancel>("lf_PhotoEditingControllerDidCancel:");
}

namespace {

// Holds the window and navigation stack for the length of a test and collects what the crop blocks
// report.
class LFPhotoEditingControllerTest : public EditorFixture {
 protected:
  // Shown as every opener does: pushed without animation onto a navigation stack.
  void show(const Ref<LFPhotoEditingController>& editor) {
    // A plain page lies beneath the editor, so the editor is pushed onto the stack as a second
    // page and not shown as its root.
    navigation = objc_new<UINavigationController>()->initWithRootViewController(
        objc_new<UIViewController>());
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController_animated(editor, false);
    editor->loadViewIfNeeded();
    // One second of loop time lets the editor finish its entry, including opening the crop tool in
    // crop mode.
    loop().runFor(1);
  }
  // The crop-only editor as the camera opens it, with the blocks counted.
  Ref<ZVPhotoSizeEditController> cropEditor(int width, int height, Ref<UIImage> picture) {
    // The option goes to the shared manager first, because the editor is given that same object
    // further down.
    setCropOption(width, height);
    auto manager = ZVTZImageManager::manager();
    manager->originalEditImage = picture;
    // The blocks refer to this fixture and sit in a shared manager, so they must not be called
    // after the test object is gone.
    manager->cropCancelCallback = [this](Ref<NSObject>) { ++cancels; };
    manager->cropFailCallback = [this](Ref<NSError> error) {
      ++failures;
      failure = error;
    };
    // The count is raised last. This block may run on another thread while waitFor watches the
    // count, so the picture and the thread flag are already written when the count changes.
    manager->cropSuccessCallback = [this](Ref<UIImage> image) {
      cropped = image;
      onMain = NSThread::isMainThread();
      ++successes;
    };
    auto editor = objc_new<ZVPhotoSizeEditController>();
    // With this mask the toolbar consists of item 16 alone, as the mask table further down shows.
    editor->operationType = 32;
    editor->setEditImage(picture);
    editor->option = manager->option;
    return editor;
  }
  void waitFor(const std::atomic<int>& count, int value) {
    // Gives up after 500 rounds of 10 ms, about five seconds, without failing by itself; the
    // caller has to check the count.
    for (int i = 0; i < 500 && count.load() < value; ++i) loop().runFor(0.01);
  }

  Ref<UINavigationController> navigation;
  Ref<UIWindow> window;
  // Atomic because the success block runs off the main thread while the test reads the counts.
  std::atomic<int> cancels{0};
  std::atomic<int> failures{0};
  std::atomic<int> successes{0};
  std::atomic<bool> onMain{true};
  Ref<NSError> failure;
  Ref<UIImage> cropped;
};

TEST_F(LFPhotoEditingControllerTest, CropModeStartsInAFixedSquareCrop) {
  auto editor = cropEditor(300, 300, editor_fixtures::quartersImage(800, 600));
  show(editor);
  auto view = editor->editingView();
  // The 300x300 option reduces to the single ratio 1:1, and fixing it keeps the user from choosing
  // another.
  ASSERT_EQ(view->extraAspectRatioList().size(), 1u);
  EXPECT_EQ(view->extraAspectRatioList()[0]->lf_aspectWidth(), 1);
  EXPECT_EQ(view->extraAspectRatioList()[0]->lf_aspectDelimiter(), ":");
  EXPECT_TRUE(view->fixedAspectRatio());
  EXPECT_TRUE(view->isClipping());
  // Crop mode shows neither bar of the full editor; the clipping toolbar is the sole control and
  // sits directly in the editor's view.
  EXPECT_TRUE(editor->topBar()->isHidden());
  EXPECT_TRUE(editor->editToolbar()->isHidden());
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  auto toolbar = editor->edit_clipping_toolBar();
  EXPECT_EQ(toolbar->superview(), editor->view());
  // There is no ratio button to press in this mode, while reset is available from the start.
  EXPECT_EQ(toolbar->clampButton(), nullptr);
  EXPECT_TRUE(toolbar->resetButton()->isEnabled());
  const CGRect grid = view->gridView()->gridRect();
  EXPECT_NEAR(grid.size.width, grid.size.height, 1e-6);
  // The square takes the full width of the crop area, which is narrower than it is high.
  EXPECT_NEAR(grid.size.width, view->refer_clippingRect().size.width, 1e-6);
  // The largest square in an 800x600 picture has the side of its shorter edge, 600 pixels.
  EXPECT_EQ(view->imagePixel()->text(), "600x600");
}

TEST_F(LFPhotoEditingControllerTest, CropCancelCallsTheBlockEveryTime) {
  auto editor = cropEditor(300, 300, editor_fixtures::quartersImage(800, 600));
  show(editor);
  editor->lf_clipToolbarDidCancel(editor->edit_clipping_toolBar());
  editor->lf_clipToolbarDidCancel(editor->edit_clipping_toolBar());
  // Cancelling leaves the block in place, so a second press reports again, and the editor stays in
  // the crop tool.
  EXPECT_EQ(cancels, 2);
  EXPECT_TRUE(editor->editingView()->isClipping());
}

TEST_F(LFPhotoEditingControllerTest, CropFinishSucceedsOnceOffTheMainThread) {
  auto editor = cropEditor(300, 300, editor_fixtures::quartersImage(800, 600));
  show(editor);
  editor->lf_clipToolbarDidFinish(editor->edit_clipping_toolBar());
  // A second press while the first is still being worked on must not produce a second picture.
  editor->lf_clipToolbarDidFinish(editor->edit_clipping_toolBar());
  waitFor(successes, 1);
  // The extra half second gives a wrongly started second rendering time to show up in the count.
  loop().runFor(0.5);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(onMain);
  ASSERT_NE(cropped, nullptr);
  // The result has the pixels of the cropped region, 600x600. The option's 300x300 sets the ratio
  // here, not the output size.
  EXPECT_EQ(cropped->pixelWidth(), 600);
  EXPECT_EQ(cropped->pixelHeight(), 600);
  // The success block is removed from the shared manager once used, which is what keeps a late
  // second answer out.
  EXPECT_EQ(ZVTZImageManager::manager()->cropSuccessCallback, nullptr);
}

TEST_F(LFPhotoEditingControllerTest, ACropLargerThanAllowedFailsAtOnce) {
  auto editor = cropEditor(9000, 300, editor_fixtures::quartersImage(800, 600));
  show(editor);
  // The failure arrives while the editor is being shown, with no button pressed, and the crop tool
  // does not open.
  EXPECT_EQ(failures, 1);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->domain(), "orvo.crop.error");
  EXPECT_EQ(failure->code(), -1);
  EXPECT_FALSE(editor->editingView()->isClipping());
}

TEST_F(LFPhotoEditingControllerTest, CropResetAfterTwoTurnsRestoresTheStoredPicture) {
  auto picture = editor_fixtures::quartersImage(800, 600);
  auto editor = cropEditor(300, 200, picture);
  show(editor);
  auto view = editor->editingView();
  editor->lf_clipToolbarDidRotate(editor->edit_clipping_toolBar());
  loop().runFor(1);
  // In crop mode a turn replaces the picture by a turned one: 800x600 becomes 600 wide, while the
  // clipping view's own angle stays 0.
  EXPECT_EQ(view->image()->pixelWidth(), 600);
  EXPECT_EQ(view->clippingView()->angle(), 0);
  editor->lf_clipToolbarDidRotate(editor->edit_clipping_toolBar());
  loop().runFor(1);
  // After two turns the size is 800x600 again, so the comparison is by object: the view still
  // holds a turned copy.
  EXPECT_NE(view->image(), picture);
  editor->lf_clipToolbarDidReset(editor->edit_clipping_toolBar());
  loop().runFor(1);
  // Reset puts back the very object kept by the manager, not a picture turned back, and stays in
  // the crop tool with 300 / 200 = 1.5 as ratio.
  EXPECT_EQ(view->image(), picture);
  EXPECT_TRUE(view->isClipping());
  const CGRect grid = view->gridView()->gridRect();
  EXPECT_NEAR(grid.size.width / grid.size.height, 1.5, 1e-6);
}

TEST_F(LFPhotoEditingControllerTest, AnAnimatedPictureLosesTheMosaicTool) {
  auto frame = editor_fixtures::quartersImage(40, 30);
  auto animated = UIImage::animatedImageWithImages_duration({frame, frame}, 0.2);
  auto editor = objc_new<ZVPhotoEditingController>();
  editor->operationType = 45;
  editor->setEditImage(animated);
  // Setting an animated picture takes the mosaic bit out of the mask present at that moment: 45 -
  // 8 = 37.
  EXPECT_EQ(editor->operationType, 37u);
  editor->operationType = 45;  // set after the picture: the mask as given
  EXPECT_EQ(editor->operationType, 45u);
}

TEST_F(LFPhotoEditingControllerTest, FullEditorFinishesWithNilOrTheCroppedPreview) {
  auto listener = objc_new<EditorResultListener>();
  auto editor = objc_new<ZVPhotoEditingController>();
  editor->operationType = 45;
  editor->setEditImage(editor_fixtures::quartersImage(800, 600));
  editor->delegate = listener;
  show(editor);
  EXPECT_EQ(editor->editToolbar()->items(), (std::vector<unsigned long>{1, 4, 8, 16}));
  EXPECT_FALSE(editor->topBar()->isHidden());
  // Finishing without an edit answers with null, which tells the owner to keep the picture it
  // already has.
  editor->finishButtonClick();
  loop().runFor(0.1);
  EXPECT_EQ(listener->finished, 1);
  EXPECT_EQ(listener->result, nullptr);

  // Crop tool: pick 1:1, confirm; the main toolbar returns and finish gives the square.
  editor->editToolbar()->selectMainMenuIndex(LFEditToolbar::kCrop);
  loop().runFor(1);
  EXPECT_TRUE(editor->editingView()->isClipping());
  // The main toolbar is faded out while the crop tool is open, and comes back after the
  // confirmation below.
  EXPECT_EQ(editor->editToolbar()->alpha(), 0);
  // Index 1 is the 1x1 ratio; the change is given time to settle before it is confirmed.
  editor->editingView()->setAspectRatioIndex(1);
  loop().runFor(1);
  editor->lf_clipToolbarDidFinish(editor->edit_clipping_toolBar());
  loop().runFor(1);
  EXPECT_FALSE(editor->editingView()->isClipping());
  EXPECT_EQ(editor->editToolbar()->alpha(), 1);
  editor->finishButtonClick();
  // With a crop to apply the picture has to be rendered, so this answer comes later and is awaited
  // for up to five seconds.
  for (int i = 0; i < 500 && listener->finished < 2; ++i) loop().runFor(0.01);
  ASSERT_EQ(listener->finished, 2);
  ASSERT_NE(listener->result, nullptr);
  // A square out of 800x600 is limited by the height, which gives 600x600.
  EXPECT_EQ(listener->result->editPreviewImage->pixelWidth(), 600);
  EXPECT_EQ(listener->result->editPreviewImage->pixelHeight(), 600);
  EXPECT_FALSE(editor->isShowingProgressHUD());

  // Cancel is reported to the delegate even after a finish; closing the page is left to the owner.
  editor->cancelButtonClick();
  EXPECT_EQ(listener->cancelled, 1);
}

TEST_F(LFPhotoEditingControllerTest, FullEditorCropCancelReturnsTheCropOfTheOpening) {
  auto editor = objc_new<ZVPhotoEditingController>();
  editor->operationType = 45;
  editor->setEditImage(editor_fixtures::quartersImage(800, 600));
  show(editor);
  auto clip = editor->editingView()->clippingView();
  // Measured before the crop tool opens, as the state to which cancel must return.
  const CGRect frame = clip->frame();
  const double zoom = clip->zoomScale();
  editor->editToolbar()->selectMainMenuIndex(LFEditToolbar::kCrop);
  loop().runFor(1);
  clip->setZoomScale(clip->zoomScale() * 2);
  editor->lf_clipToolbarDidCancel(editor->edit_clipping_toolBar());
  loop().runFor(1);
  EXPECT_FALSE(editor->editingView()->isClipping());
  EXPECT_DOUBLE_EQ(clip->zoomScale(), zoom);
  EXPECT_NEAR(clip->frame().size.width, frame.size.width, 1e-6);
  // The clipping toolbar is taken out of the view tree, not merely hidden, and the main toolbar is
  // visible again.
  EXPECT_EQ(editor->edit_clipping_toolBar()->superview(), nullptr);
  EXPECT_EQ(editor->editToolbar()->alpha(), 1);
}

TEST_F(LFPhotoEditingControllerTest, TheRatioSheetOffersTheGridsRatios) {
  auto editor = objc_new<ZVPhotoEditingController>();
  editor->operationType = 45;
  editor->setEditImage(editor_fixtures::quartersImage(800, 600));
  show(editor);
  editor->editToolbar()->selectMainMenuIndex(LFEditToolbar::kCrop);
  loop().runFor(1);
  auto toolbar = editor->edit_clipping_toolBar();
  editor->lf_clipToolbarDidAspectRatio(toolbar);
  loop().runFor(1);
  // The sheet is presented above the navigation stack, so it is looked up there and not on the
  // editor.
  auto sheet = std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
  ASSERT_NE(sheet, nullptr);
  // Nine actions are Cancel plus eight ratios. With Cancel at 0, an action's position equals the
  // ratio index it sets: action 1 gives index 1.
  ASSERT_EQ(sheet->actions().size(), 9u);
  EXPECT_EQ(sheet->actions()[0]->style(), UIAlertActionStyleCancel);
  EXPECT_EQ(sheet->actions()[1]->title(), "1x1");
  sheet->tapAction(sheet->actions()[1]);
  loop().runFor(1);
  EXPECT_EQ(editor->editingView()->aspectRatioIndex(), 1u);
  // The selected state of the toolbar is what makes the next press a reset instead of another
  // sheet.
  EXPECT_TRUE(toolbar->selectAspectRatio());
  const CGRect grid = editor->editingView()->gridView()->gridRect();
  EXPECT_NEAR(grid.size.width, grid.size.height, 1e-6);
  // Pressed again while selected: back to the free ratio, no sheet.
  editor->lf_clipToolbarDidAspectRatio(toolbar);
  EXPECT_EQ(editor->editingView()->aspectRatioIndex(), 0u);
  EXPECT_FALSE(toolbar->selectAspectRatio());
}

TEST_F(LFPhotoEditingControllerTest, TheToolMaskDecidesTheToolbarItems) {
  struct Case {
    std::uint64_t mask;
    bool animated;
    std::vector<unsigned long> items;
  };
  // Bits of the mask map to toolbar items: 45 gives four of them, and 63, which adds 2 and 16 to
  // it, brings items 2 and 128 as well.
  const Case cases[] = {
      {45, false, {1, 4, 8, 16}},
      {45, true, {1, 4, 16}},  // no mosaic on an animated picture
      {32, false, {16}},
      {63, false, {1, 2, 4, 8, 16, 128}},
  };
  auto frame = editor_fixtures::quartersImage(80, 60);
  for (const Case& c : cases) {
    auto editor = objc_new<ZVPhotoEditingController>();
    // The mask comes before the picture, because the mosaic bit is dropped while an animated
    // picture is being set.
    editor->operationType = c.mask;
    editor->setEditImage(c.animated ? UIImage::animatedImageWithImages_duration({frame, frame}, 0.2)
                                    : frame);
    show(editor);
    EXPECT_EQ(editor->editToolbar()->items(), c.items) << c.mask;
  }
}

TEST_F(LFPhotoEditingControllerTest, OptionValuesOfTheWrongTypeCountAsAbsent) {
  auto editor = objc_new<LFPhotoEditingController>();
  editor->operationAttrs = {{"LFPhotoEditDrawColorAttributeName", "red"},
                            {"LFPhotoEditSplashAttributeName", 301},
                            {"LFPhotoEditCropExtraAspectRatioAttributeName", 5},
                            {"LFPhotoEditCropCanRotateAttributeName", false}};
  // A string where a number is expected reads as 0, while the proper number beside it is returned
  // unchanged.
  EXPECT_EQ(editor->operationSubTypeForKey("LFPhotoEditDrawColorAttributeName"), 0);
  EXPECT_EQ(editor->operationSubTypeForKey("LFPhotoEditSplashAttributeName"), 301);
  // A number where a list is expected gives an empty optional, so the caller can tell it from a
  // list without entries.
  EXPECT_FALSE(editor->operationArrayForKey("LFPhotoEditCropExtraAspectRatioAttributeName"));
  EXPECT_FALSE(editor->operationBOOLForKey("LFPhotoEditCropCanRotateAttributeName"));
  // This key has no entry and reads true, while the text colour key, also without an entry, reads
  // false: the default depends on the key.
  EXPECT_TRUE(editor->operationBOOLForKey("LFPhotoEditCropCanAspectRatioAttributeName"));
  EXPECT_FALSE(editor->operationBOOLForKey("LFPhotoEditTextColorAttributeName"));
}

}  // namespace
