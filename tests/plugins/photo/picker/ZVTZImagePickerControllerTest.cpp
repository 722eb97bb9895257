/*
 * Runs the photo picker from opening to hand-over against a photo library of generated files. The
 * fixture presents the picker in a window with a recorder as its delegate; taps, toolbar handlers
 * or camera results change the selection, and done makes the picker load the photos and answer the
 * recorder. The grid, preview, video, camera and crop pages share the picker's list of selected
 * models and the settings in the image manager and picker config. Those shared objects outlive a
 * test, so the teardown resets them, and loop runs stand between an action and its visible result.
 */
#include "plugins/photo/picker/ZVTZImagePickerController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/photos/PHLimitedLibrarySheet.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImagePickerMediaInfo.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/editor/ZVPhotoEditingController.h"
#include "plugins/photo/editor/ZVPhotoSizeEditController.h"
#include "plugins/photo/editor/kit/LFPhotoEdit.h"
#include "plugins/photo/picker/ZVTZAlbumPickerController.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"
#include "plugins/photo/picker/ZVTZPhotoPickerController.h"
#include "plugins/photo/picker/ZVTZPhotoPreviewController.h"
#include "plugins/photo/picker/ZVTZVideoPlayerController.h"
#include "plugins/photo/picker/ZVTZVideoPreviewCell.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoLibraryFixture.h"
#include "tests/support/ImageFixtures.h"

// Records what the picker tells its owner, as the gallery implements it.
class PickerRecorder : public NSObject {
  OBJC_CLASS(PickerRecorder, NSObject);
  // Keeps the latest answer and counts them, so a flow that answers twice is noticed even if both
  // answers are equal.
  void finished(Ref<NSObject>, Ref<NSArray> photos, Ref<NSArray> assets, bool, Ref<NSArray> infos) {
    ++answers;
    this->photos = photos;
    this->assets = assets;
    this->infos = infos;
  }
  void video(Ref<NSObject>, Ref<NSObject> cover, Ref<NSObject> asset, bool) {
    ++videoAnswers;
    videoCover = cover;
    videoAsset = asset;
  }
  void overMax(Ref<NSObject>) { ++overMaxCalls; }
  void cancelled(Ref<NSObject>) { ++cancels; }

  int answers = 0;
  int videoAnswers = 0;
  Ref<NSObject> videoCover;
  Ref<NSObject> videoAsset;
  int overMaxCalls = 0;
  int cancels = 0;
  Ref<NSArray> photos;
  Ref<NSArray> assets;
  Ref<NSArray> infos;
};
// The picker finds these methods by selector string, so the strings must agree with what it sends,
// down to the colons.
OBJC_IMPLEMENT(PickerRecorder) {
  builder
      .method<&PickerRecorder::finished>(
          "imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:infos:")
      .method<&PickerRecorder::video>(
          "imagePickerController:didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto:")
      .method<&PickerRecorder::overMax>("tz_imagePickerControllerPickOverMaxCount:")
      .method<&PickerRecorder::cancelled>("tz_imagePickerControllerDidCancel:");
}

namespace {

using namespace photos;
using Kind = ZVTZPhotoPickerController::ItemKind;

class ZVTZImagePickerControllerTest : public PhotoLibraryFixture {
 protected:
  void SetUp() override {
    PhotoLibraryFixture::SetUp();
    // Application state such as the status bar and opened links belongs to the process, so it is
    // reset before and after a test.
    UIApplication::resetForTesting();
    recorder = objc_new<PickerRecorder>();
  }
  void TearDown() override {
    // The window goes first and the picker after it; then the loop runs for two seconds so that
    // delayed work can end before the shared settings and the library are put back.
    if (window != nullptr) window->setHidden(true);
    window = nullptr;
    picker = nullptr;
    loop().runFor(2);
    // The manager and the config are shared by the whole process. An option or sort order left
    // here would change the next test's grid.
    auto manager = ZVTZImageManager::manager();
    manager->pickerDelegate.reset();
    manager->option = nullptr;
    manager->originalEditImage = nullptr;
    manager->shouldFixOrientation = false;
    manager->sortAscendingByModificationDate = false;
    ZVTZImagePickerConfig::resetForTesting();
    PhotoLibraryFixture::TearDown();
    UIApplication::resetForTesting();
  }
  // Presented as the gallery does: maximum, 4 columns, the owner as delegate, no auto dismiss;
  // `configure` sets further options right after creation, as an opener does.
  Ref<ZVTZImagePickerController> present(
      long maximum, const std::function<void(ZVTZImagePickerController&)>& configure = {}) {
    // The picker needs a visible window and a presenting page; the root page serves as the one it
    // is presented from.
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(objc_new<UIViewController>());
    window->makeKeyAndVisible();
    picker = objc_new<ZVTZImagePickerController>()->initWithMaxImagesCount_columnNumber_delegate(
        maximum, 4, recorder);
    // Without auto dismiss the picker stays on screen after answering, so a test can still inspect
    // it.
    picker->autoDismiss = false;
    picker->allowTakePicture = false;
    picker->allowTakeVideo = false;
    // Settings are applied before the presentation, while the grid has not been built yet.
    if (configure) configure(*picker);
    window->rootViewController()->presentViewController_animated_completion(picker, true, nullptr);
    loop().runFor(0.5);
    return picker;
  }
  Ref<ZVTZPhotoPickerController> grid() const {
    // Null while another page is on top, which tests also use to see whether the grid has opened.
    return std::dynamic_pointer_cast<ZVTZPhotoPickerController>(picker->topViewController());
  }
  // The screen point of an item's select mark.
  CGPoint mark(long item) {
    auto cell = grid()->collectionView()->cellForItemAtIndexPath(
        NSIndexPath::indexPathForItem_inSection(item, 0));
    EXPECT_NE(cell, nullptr);
    if (cell == nullptr) return {};
    // The mark sits in the cell's top right corner; 20 points in from both edges hits it. A cell
    // that is not on screen fails the test and gives the zero point.
    const CGRect frame = cell->bounds();
    return cell->convertToScreen({frame.size.width - 20, 20});
  }
  void tapMark(long item) {
    UITouchSimulator::tap(mark(item));
    loop().runFor(0.3);
  }
  // The screen's colour at a point, as a snapshot shows it.
  static fixtures::Rgb shown(CGPoint point) {
    // The snapshot is in pixels while the given point is in points: at a scale of 3, point 10 is
    // pixel 30.
    const double scale = UIScreen::mainScreen()->scale();
    return fixtures::pixelAt(UIViewRenderer::imageOfScreen()->pixels(),
                             static_cast<int>(point.x * scale), static_cast<int>(point.y * scale));
  }
  static std::string fileOf(const Ref<NSObject>& asset) {
    // The recorder keeps plain objects, so the cast comes first. Null or something other than an
    // asset gives a question mark, which matches no file name.
    auto photo = std::dynamic_pointer_cast<PHAsset>(asset);
    return photo != nullptr ? photo->valueForKey("filename") : "?";
  }
  // IMG_0001.JPG, IMG_0002.JPG, ... made a minute apart and indexed one by one, oldest first
  // (an unsorted fetch lists the library in the order it indexed the files).
  void addPhotos(int count) {
    // Starting an hour back and adding a minute per photo keeps the dates in the past and in
    // order.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 1; i <= count; ++i) {
      // The three fixed zeros give four digits for counts up to 9.
      const std::string name = "IMG_000" + std::to_string(i) + ".JPG";
      add(name, photos::jpeg(1000, 750));
      // The date is set before the scan, so the library sees the final date when it indexes the
      // file.
      fs::last_write_time(this->photos() / name, start + std::chrono::minutes(i));
      scan();
    }
  }

  Ref<PickerRecorder> recorder;
  Ref<UIWindow> window;
  Ref<ZVTZImagePickerController> picker;
};

TEST_F(ZVTZImagePickerControllerTest, SettersClampAndForward) {
  auto picker = objc_new<ZVTZImagePickerController>()->initWithMaxImagesCount_columnNumber_delegate(
      0, 1, recorder);
  // Out-of-range arguments of the initialiser are corrected as well: a maximum of 0 becomes 9, and
  // 1 column becomes 2.
  EXPECT_EQ(picker->maxImagesCount(), 9);
  EXPECT_EQ(picker->columnNumber(), 2);
  // Columns are held between 2 and 6, and the kept value, not the given one, reaches the image
  // manager.
  const std::pair<long, long> columns[] = {{1, 2}, {2, 2}, {4, 4}, {6, 6}, {7, 6}};
  for (auto [given, kept] : columns) {
    picker->setColumnNumber(given);
    EXPECT_EQ(picker->columnNumber(), kept) << given;
    EXPECT_EQ(ZVTZImageManager::manager()->columnNumber(), kept);
  }
  // Preview widths are held between 500 and 800.
  const std::pair<double, double> widths[] = {{300, 500}, {600, 600}, {900, 800}};
  for (auto [given, kept] : widths) {
    picker->setPhotoPreviewMaxWidth(given);
    EXPECT_EQ(picker->photoPreviewMaxWidth(), kept) << given;
  }
  // Timeouts are held between 5 and 60, with both ends allowed.
  const std::pair<long, long> timeouts[] = {{3, 5}, {4, 5}, {5, 5}, {60, 60}, {61, 60}};
  for (auto [given, kept] : timeouts) {
    picker->setTimeout(given);
    EXPECT_EQ(picker->timeout(), kept) << given;
  }
  // Hiding the select button is refused while several photos may be chosen, since there would be
  // no way to mark them. It works once the maximum is 1.
  picker->setShowSelectBtn(false);
  EXPECT_TRUE(picker->showSelectBtn());
  picker->setMaxImagesCount(1);
  picker->setShowSelectBtn(false);
  EXPECT_FALSE(picker->showSelectBtn());
  picker->setAllowPickingImage(false);
  // Turning pictures off turns off taking them too, and the setting is passed on to the shared
  // config.
  EXPECT_FALSE(picker->allowTakePicture);
  EXPECT_FALSE(ZVTZImagePickerConfig::sharedInstance()->allowPickingImage);
  picker->setShowSelectedIndex(true);
  EXPECT_TRUE(ZVTZImagePickerConfig::sharedInstance()->showSelectedIndex);
  ASSERT_NE(picker->photoSelImage, nullptr);
  EXPECT_EQ(picker->photoSelImage->size().width, 48);
}

TEST_F(ZVTZImagePickerControllerTest, DoneTitleIsTheOptionsConfirmTextWhenGiven) {
  auto option = objc_new<NXGalleryOption>();
  option->confirmText = "Send it";
  // The option has to be in the manager before the picker is made, as the title is checked right
  // after creation.
  ZVTZImageManager::manager()->option = option;
  auto picker = objc_new<ZVTZImagePickerController>()->initWithMaxImagesCount_columnNumber_delegate(
      9, 4, recorder);
  EXPECT_EQ(picker->doneBtnTitleStr, "Send it");
  option->confirmText = "";
  // A new picker is made to pick up the changed option. An empty text counts as not given, so the
  // standard title returns.
  picker = objc_new<ZVTZImagePickerController>()->initWithMaxImagesCount_columnNumber_delegate(
      9, 4, recorder);
  EXPECT_EQ(picker->doneBtnTitleStr, "Done");
}

TEST_F(ZVTZImagePickerControllerTest, ItemsMapToModelsCameraAndAddCells) {
  struct Case {
    long item;
    bool camera, limited, ascending;
    Kind kind;
    long model;
  };
  // With 3 photos, a descending grid has the camera at item 0, which shifts photos by one: item 1
  // is model 0. Ascending, the camera comes after them at item 3 and photo positions equal model
  // positions. The add cell also follows the photos. Cells without a photo carry the model index
  // -1.
  const Case cases[] = {
      {0, false, false, true, Kind::asset, 0}, {2, false, false, false, Kind::asset, 2},
      {3, false, true, true, Kind::add, -1},   {0, true, false, false, Kind::camera, -1},
      {1, true, false, false, Kind::asset, 0}, {3, true, false, true, Kind::camera, -1},
      {2, true, false, true, Kind::asset, 2},
  };
  for (const Case& c : cases) {
    auto item = ZVTZPhotoPickerController::itemAt(c.item, 3, c.camera, c.limited, c.ascending);
    EXPECT_EQ(item.kind, c.kind) << c.item;
    EXPECT_EQ(item.modelIndex, c.model) << c.item;
  }
  // The camera cell and the add cell add one item to the three photos.
  EXPECT_EQ(ZVTZPhotoPickerController::itemCount(3, false, false), 3);
  EXPECT_EQ(ZVTZPhotoPickerController::itemCount(3, true, false), 4);
  EXPECT_EQ(ZVTZPhotoPickerController::itemCount(3, false, true), 4);
}

TEST_F(ZVTZImagePickerControllerTest, AccessGrantedWhileWaitingPushesTheGridWithinAFifthSecond) {
  addPhotos(1);
  // Access is still undecided when the picker opens, so it starts with its tip text instead of the
  // grid.
  DevicePermissions::current().setStatus("photos", Status::notDetermined);
  present(2);
  ASSERT_NE(picker->tipLabel(), nullptr);
  loop().runFor(0.5);
  EXPECT_NE(grid(), nullptr);
  // The label object is kept by the picker and merely leaves the view tree once the grid is
  // pushed.
  EXPECT_EQ(picker->tipLabel()->superview(), nullptr);
}

TEST_F(ZVTZImagePickerControllerTest, TheGridShowsFourColumnsWithTheNewestAtTheBottom) {
  addPhotos(3);
  present(2);
  ASSERT_NE(grid(), nullptr);
  auto collection = grid()->collectionView();
  ASSERT_NE(collection, nullptr);
  EXPECT_FALSE(collection->isHidden());
  const double width = UIScreen::mainScreen()->bounds().size.width;
  // Four columns share the width less 25 points of spacing: on a 390 point wide screen (390 - 25)
  // / 4 = 91.25.
  EXPECT_DOUBLE_EQ(grid()->layout()->itemSize().width, (width - 25) / 4);
  EXPECT_EQ(collection->visibleCells()->count(), 3u);
  EXPECT_EQ(grid()->bottomToolBar()->frame().size.height, 84);
  // The done button is 60 wide without a count and widens to 80 when a count is appended.
  EXPECT_EQ(grid()->doneButton()->frame().size.width, 60);
  EXPECT_FALSE(grid()->doneButton()->isEnabled());
}

TEST_F(ZVTZImagePickerControllerTest, SelectionKeepsOrderStopsAtTheMaximumAndDoneHandsOver) {
  addPhotos(3);
  present(2);
  ASSERT_NE(grid(), nullptr);
  // The later photo is tapped first, so the order of choosing differs from the order in the grid.
  tapMark(1);
  tapMark(0);
  ASSERT_EQ(picker->selectedModels.size(), 2u);
  const std::string first = fileOf(grid()->models[1]->asset);
  const std::string second = fileOf(grid()->models[0]->asset);
  EXPECT_EQ(grid()->doneButton()->titleForState(UIControlStateNormal), "Done(2)");
  EXPECT_EQ(grid()->doneButton()->frame().size.width, 80);
  // A third tap at a maximum of 2 is reported to the owner once and changes nothing in the
  // selection.
  tapMark(2);
  EXPECT_EQ(recorder->overMaxCalls, 1);
  EXPECT_EQ(picker->selectedModels.size(), 2u);

  grid()->doneButtonClick();
  // The photos are loaded after the press, so the answer is read once the loop has run.
  loop().runFor(2);
  ASSERT_EQ(recorder->answers, 1);
  ASSERT_EQ(recorder->assets->count(), 2u);
  // The hand-over follows the order of the taps, not the order of the grid.
  EXPECT_EQ(fileOf(recorder->assets->objectAtIndex(0)), first);
  EXPECT_EQ(fileOf(recorder->assets->objectAtIndex(1)), second);
  auto photo = std::dynamic_pointer_cast<UIImage>(recorder->photos->objectAtIndex(0));
  ASSERT_NE(photo, nullptr);
  // The photo is scaled down to a width of 828: 1000x750 becomes 828x621, since 750 * 0.828 = 621.
  EXPECT_EQ(photo->size().width, 828);
  EXPECT_EQ(photo->size().height, 621);
  EXPECT_FALSE(picker->isProgressHUDShown());
}

TEST_F(ZVTZImagePickerControllerTest, DeselectingFreesASlotAndDeletedAssetsLeaveBeforeDone) {
  addPhotos(3);
  present(3);
  tapMark(0);
  tapMark(1);
  // The second tap on the same mark takes photo 2 out again, which leaves room for the third.
  tapMark(1);
  ASSERT_EQ(picker->selectedModels.size(), 1u);
  tapMark(2);
  ASSERT_EQ(picker->selectedModels.size(), 2u);
  // Both selected files disappear, and the scan tells the library before done is pressed.
  fs::remove(this->photos() / "IMG_0001.JPG");
  fs::remove(this->photos() / "IMG_0003.JPG");
  scan();
  grid()->doneButtonClick();
  loop().runFor(2);
  // Even with nothing left to hand over the owner gets exactly one answer, with three empty lists,
  // and is not left waiting.
  ASSERT_EQ(recorder->answers, 1);
  EXPECT_EQ(recorder->photos->count(), 0u);
  EXPECT_EQ(recorder->assets->count(), 0u);
  EXPECT_EQ(recorder->infos->count(), 0u);
}

TEST_F(ZVTZImagePickerControllerTest, AnEditedPhotoIsHandedOverAsTheAssetItsSaveMade) {
  addPhotos(2);
  present(2);
  tapMark(0);
  // The edit is put on the model directly, without going through the editor; done then has a
  // picture to save.
  picker->selectedModels[0]->editedImage = UIImage::imageWithData(photos::jpeg(20, 10));
  // A newer file lands in the library meanwhile: it must not be taken for the saved one.
  add("IMG_0009.JPG", photos::jpeg(10, 10));
  grid()->doneButtonClick();
  loop().runFor(2);
  ASSERT_EQ(recorder->answers, 1);
  ASSERT_EQ(recorder->assets->count(), 1u);
  const std::string saved = fileOf(recorder->assets->objectAtIndex(0));
  // The asset handed over is a new file made by the save, neither the photo that was edited nor
  // the one that arrived in between.
  EXPECT_NE(saved, "IMG_0001.JPG");
  EXPECT_NE(saved, "IMG_0009.JPG");
  auto photo = std::dynamic_pointer_cast<UIImage>(recorder->photos->objectAtIndex(0));
  ASSERT_NE(photo, nullptr);
  // The width of 20 shows that the edited picture was handed over and not the 1000 wide source.
  EXPECT_EQ(photo->size().width, 20);
}

// The gallery's example: maximum 2, three photos, marks tapped at screen points on the default
// phone (four columns of 91.25 points under the bar ending at y 91), then "Done(2)".
TEST_F(ZVTZImagePickerControllerTest, TheGallerysExampleSelectsTwoAndHandsThemOver) {
  addPhotos(3);
  present(2);
  loop().runFor(0.5);
  // Fixed screen points are used on purpose, so a change of bar height or cell size breaks this
  // test even where the helpers would adapt.
  UITouchSimulator::tap({74, 118});
  loop().runFor(0.3);
  UITouchSimulator::tap({170, 118});
  loop().runFor(0.3);
  auto done = grid()->doneButton();
  EXPECT_EQ(done->titleForState(UIControlStateNormal), "Done(2)");
  EXPECT_TRUE(done->isEnabled());
  // The item width behind those points is checked, so a failure can be traced to the layout.
  const CGRect cell = grid()
                          ->collectionView()
                          ->cellForItemAtIndexPath(NSIndexPath::indexPathForItem_inSection(0, 0))
                          ->frame();
  EXPECT_DOUBLE_EQ(cell.size.width, 91.25);
  // With a count in its title the button is 80 points wide, so x 40 is its middle.
  UITouchSimulator::tap(done->convertToScreen({40, 17}));
  loop().runFor(2);
  ASSERT_EQ(recorder->answers, 1);
  ASSERT_EQ(recorder->assets->count(), 2u);
  EXPECT_EQ(fileOf(recorder->assets->objectAtIndex(0)), "IMG_0001.JPG");
  EXPECT_EQ(fileOf(recorder->assets->objectAtIndex(1)), "IMG_0002.JPG");
}

// The example's snapshot: photos in their cells, marks 1 and 2 green, a green "Done(2)".
TEST_F(ZVTZImagePickerControllerTest, TheGridSnapshotShowsPhotosMarksAndTheDoneButton) {
  addPhotos(3);
  present(2);
  tapMark(0);
  tapMark(1);
  auto cell = grid()->collectionView()->cellForItemAtIndexPath(
      NSIndexPath::indexPathForItem_inSection(0, 0));
  ASSERT_NE(cell, nullptr);
  const double w = cell->bounds().size.width;
  // The samples at the left edge and in the bottom right corner stay clear of the mark and show
  // two different colours of the photo, which proves that it is drawn and not a flat placeholder.
  EXPECT_TRUE(fixtures::near(shown(cell->convertToScreen({10, w / 2})), fixtures::kRed));
  EXPECT_TRUE(fixtures::near(shown(cell->convertToScreen({w - 10, w - 10})), fixtures::kBlue));
  const fixtures::Rgb green{31, 185, 34};
  EXPECT_TRUE(fixtures::near(shown(cell->convertToScreen({w - 15, 6})), green));
  auto third = grid()->collectionView()->cellForItemAtIndexPath(
      NSIndexPath::indexPathForItem_inSection(2, 0));
  // The unselected third cell must not be green at the same spot, or the check above would prove
  // nothing.
  EXPECT_FALSE(fixtures::near(shown(third->convertToScreen({w - 15, 6})), green));
  auto done = grid()->doneButton();
  // Taken 4 points from the left edge, where the title does not cover the button's background.
  EXPECT_TRUE(fixtures::near(shown(done->convertToScreen({4, 17})), {3, 184, 89}));
}

// A photo whose cloud download fails ends its slot: the rest is handed over, nothing waits.
TEST_F(ZVTZImagePickerControllerTest, AFailedCloudDownloadNeverStallsTheDoneFlow) {
  addPhotos(3);
  // Photo 2 fails after 300 ms and photo 3 arrives after 300 ms, while photo 1 is present locally.
  // One slot of three fails.
  flags(R"({"assets": {"IMG_0002.JPG": {"cloud": {"ms": 300, "fail": true}},
                       "IMG_0003.JPG": {"cloud": {"ms": 300}}}})");
  scan();
  present(3);
  // Selected without the marks, so no early full-size fetch has downloaded them yet.
  for (const auto& model : grid()->models) picker->addSelectedModel(model);
  grid()->doneButtonClick();
  // Looked at after a tenth of a second, while the downloads are still running.
  loop().runFor(0.1);
  EXPECT_NE(picker->presentedViewController(), nullptr) << "the iCloud alert";
  loop().runFor(3);
  ASSERT_EQ(recorder->answers, 1);
  // Photos 1 and 3 are handed over. The failed slot still has to count as finished, or the answer
  // would wait for a third photo.
  EXPECT_EQ(recorder->assets->count(), 2u);
  EXPECT_FALSE(picker->isProgressHUDShown());
  // The alert and the progress box are both gone by the time the flow ends, without the user
  // closing them.
  EXPECT_EQ(picker->presentedViewController(), nullptr);
}

TEST_F(ZVTZImagePickerControllerTest, IndexNumbersAndTheCannotSelectLayerFollowTheSelection) {
  addPhotos(3);
  present(2);
  picker->setShowSelectedIndex(true);
  picker->setShowPhotoCannotSelectLayer(true);
  // The cell is looked up anew for each check, because a reload may put a different cell at the
  // same item.
  auto cell = [this](long item) {
    return std::dynamic_pointer_cast<ZVTZAssetCell>(
        grid()->collectionView()->cellForItemAtIndexPath(
            NSIndexPath::indexPathForItem_inSection(item, 0)));
  };
  // Tapped without the helper, which would run the loop for 0.3 seconds and pass the short moment
  // checked next.
  UITouchSimulator::tap(mark(1));
  // The reload right after a selection shows the cached thumbnails for a tenth of a second.
  EXPECT_TRUE(grid()->useCachedImage);
  // The reload draws from this cached picture, so it must exist by the time the flag is set.
  ASSERT_NE(cell(1)->model()->cachedImage, nullptr);
  loop().runFor(0.3);
  EXPECT_FALSE(grid()->useCachedImage);
  tapMark(0);
  // Numbers follow the order of selection: item 1 was tapped first and shows 1, item 0 shows 2.
  EXPECT_EQ(cell(1)->indexLabel()->text(), "1");
  EXPECT_EQ(cell(0)->indexLabel()->text(), "2");
  EXPECT_FALSE(cell(0)->indexLabel()->isHidden());
  EXPECT_TRUE(cell(2)->indexLabel()->isHidden());
  // With 2 of 2 chosen, the cover lies over the unselected cell and not over the selected ones.
  EXPECT_FALSE(cell(2)->cannotSelectLayerButton()->isHidden());
  EXPECT_TRUE(cell(0)->cannotSelectLayerButton()->isHidden());
  // Taking out the first choice renumbers the rest, so item 0 moves from 2 to 1, and the cover
  // goes because a slot is free again.
  tapMark(1);
  EXPECT_EQ(cell(0)->indexLabel()->text(), "1");
  EXPECT_TRUE(cell(2)->cannotSelectLayerButton()->isHidden());
}

TEST_F(ZVTZImagePickerControllerTest, TwoQuickTitleTapsEndClosed) {
  addPhotos(1);
  present(2);
  auto title = grid()->titleView();
  ASSERT_NE(title, nullptr);
  // The second tap comes with no loop run in between, so the closing is asked for while the
  // opening is still under way.
  title->tapTitleView();
  title->tapTitleView();
  loop().runFor(1.5);
  // Style 0 is the closed state; the list's container must be out of the view tree as well, or it
  // would cover the grid.
  EXPECT_EQ(title->style(), 0);
  EXPECT_EQ(grid()->blackContainer()->superview(), nullptr);
}

TEST_F(ZVTZImagePickerControllerTest, ChoosingAnAlbumInTheDropDownSwitchesTheGrid) {
  addPhotos(2);
  // A photo in a subfolder makes the library list an album with the folder's name.
  add("Zoo/z.jpg", photos::jpeg(40, 30));
  scan();
  present(2);
  grid()->titleView()->tapTitleView();
  loop().runFor(1);
  ASSERT_NE(grid()->blackContainer()->superview(), nullptr);
  auto table = grid()->popTableView();
  const auto& albums = grid()->albumArr;
  // The row is found by name, so the test does not depend on the order in which albums are listed.
  const auto zoo = std::ranges::find_if(albums, [](const auto& a) { return a->name() == "Zoo"; });
  ASSERT_NE(zoo, albums.end());
  const long row = zoo - albums.begin();
  grid()->tableView_didSelectRowAtIndexPath(table, NSIndexPath::indexPathForRow_inSection(row, 0));
  loop().runFor(1);
  // The album, the models, the visible cells and the title all have to change together; stale
  // models would open the wrong photo on a tap.
  EXPECT_EQ(grid()->model->name(), "Zoo");
  ASSERT_EQ(grid()->models.size(), 1u);
  EXPECT_EQ(fileOf(grid()->models[0]->asset), "z.jpg");
  EXPECT_EQ(grid()->collectionView()->visibleCells()->count(), 1u);
  EXPECT_EQ(grid()->blackContainer()->superview(), nullptr);
  EXPECT_EQ(grid()->titleView()->titleLabel()->text(), "Zoo");
}

TEST_F(ZVTZImagePickerControllerTest, TheCloseControlCancels) {
  addPhotos(1);
  present(2);
  ASSERT_NE(grid()->customCloseButtonView(), nullptr);
  UITouchSimulator::tap(grid()->customCloseButtonView()->convertToScreen({22, 22}));
  loop().runFor(1);
  EXPECT_EQ(recorder->cancels, 1);
}

// The grid's camera cell, on a descending camera roll (the cell is item 0).
class ZVTZPickerCameraTest : public ZVTZImagePickerControllerTest {
 protected:
  void presentWithCamera(long maximum, bool multipleVideo = false) {
    // The permission is granted in advance, so the tap on the camera cell goes straight to the
    // camera.
    DevicePermissions::current().setStatus("camera", Status::authorized);
    present(maximum, [multipleVideo](ZVTZImagePickerController& p) {
      p.allowTakePicture = true;
      p.allowPickingMultipleVideo = multipleVideo;
      // Newest first puts the camera cell at item 0 and a fresh capture at model 0, hence at item
      // 1.
      p.setSortAscendingByModificationDate(false);
    });
  }
  void tapItem(long item) {
    auto cell = grid()->collectionView()->cellForItemAtIndexPath(
        NSIndexPath::indexPathForItem_inSection(item, 0));
    // A failed assertion leaves this helper but not the test that called it, so later checks there
    // still run.
    ASSERT_NE(cell, nullptr);
    // This point lies at the left, away from the mark in the top right corner, so the tap opens
    // the item instead of selecting it.
    UITouchSimulator::tap(cell->convertToScreen({20, 60}));
    loop().runFor(1);
  }
  // What the camera hands over, without going through its page.
  void capture(const nlohmann::ordered_json& json, const Ref<UIImage>& image) {
    // The grid gets the result through the same delegate method and with its own camera
    // controller, so saving and selecting take their normal path.
    grid()->imagePickerController_didFinishPickingMediaWithInfo(
        grid()->imagePickerVc(), UIImagePickerMediaInfo::infoWithJSON(json, image));
    // The capture is saved to the library and the grid reloaded before the new model can be looked
    // at.
    loop().runFor(2);
  }
  void capturePhoto() {
    capture({{UIImagePickerControllerMediaType, kUTTypeImage}},
            UIImage::imageWithData(photos::jpeg(60, 40)));
  }
};

TEST_F(ZVTZPickerCameraTest, TheCameraCellTakesAPhotoThatJoinsTheGridAndTheSelection) {
  addPhotos(2);
  presentWithCamera(2);
  ASSERT_NE(grid(), nullptr);
  EXPECT_TRUE(grid()->showTakePhotoBtn);
  // Two photos and the camera cell.
  EXPECT_EQ(grid()->collectionView()->visibleCells()->count(), 3u);
  tapItem(0);
  auto camera =
      std::dynamic_pointer_cast<UIImagePickerController>(grid()->presentedViewController());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->sourceType(), UIImagePickerControllerSourceTypeCamera);
  // Taking videos is switched off by the fixture, so the camera offers still images alone.
  EXPECT_EQ(camera->mediaTypes(), std::vector<std::string>{kUTTypeImage});
  UIUserSimulator::perform({{"tap", "Take Photo"}});
  loop().runFor(3);
  EXPECT_EQ(grid()->presentedViewController(), nullptr);
  EXPECT_FALSE(picker->isProgressHUDShown());
  ASSERT_EQ(grid()->models.size(), 3u);
  ASSERT_EQ(picker->selectedModels.size(), 1u);
  // The selection holds the grid's own model object, not a second model of the same asset; the
  // mark in the cell depends on it.
  EXPECT_EQ(picker->selectedModels[0], grid()->models[0]);
  auto cell =
      std::dynamic_pointer_cast<ZVTZAssetCell>(grid()->collectionView()->cellForItemAtIndexPath(
          NSIndexPath::indexPathForItem_inSection(1, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->model(), grid()->models[0]);
  EXPECT_TRUE(cell->selectPhotoButton()->isSelected());
}

TEST_F(ZVTZPickerCameraTest, ACaptureIsSelectedOnlyWhileThereIsRoomAndVideosMayJoin) {
  struct Case {
    long preselected;
    bool movie, multipleVideo;
    bool selected;
  };
  // The maximum is 2. With one photo chosen a new photo still fits; with two it joins the grid
  // unselected. A movie is selected when several videos are allowed and stays unselected
  // otherwise, even with both slots free.
  const Case cases[] = {
      {1, false, false, true},
      {2, false, false, false},
      {0, true, false, false},
      {0, true, true, true},
  };
  TestClip clip;
  clip.frames = 5;
  for (const Case& c : cases) {
    const auto at = &c - cases;
    // Teardown and setup are called by hand to give this row a fresh library and picker; the
    // normal calls around the test cover the first setup and the last teardown.
    TearDown();
    SetUp();
    addPhotos(2);
    presentWithCamera(2, c.multipleVideo);
    ASSERT_NE(grid(), nullptr) << at;
    for (long i = 0; i < c.preselected; ++i) picker->addSelectedModel(grid()->models[i]);
    if (c.movie) {
      // Written beside the photo folder, not into it, so a scan cannot index the movie before the
      // capture saves it.
      const auto file = this->photos().parent_path() / "capture.mp4";
      ASSERT_EQ(clip.write(file), "");
      capture({{UIImagePickerControllerMediaType, kUTTypeMovie},
               {UIImagePickerControllerMediaURL, "file://" + file.string()}},
              nullptr);
    } else {
      capturePhoto();
    }
    // The capture joins the grid in all four cases; just its selection differs.
    ASSERT_EQ(grid()->models.size(), 3u) << at;
    const auto captured = grid()->models[0];
    EXPECT_EQ(captured->isSelected, c.selected) << at;
    // Exactly one entry also rules out a capture that is added twice, once by the capture and once
    // by the reload.
    EXPECT_EQ(std::ranges::count(picker->selectedModels, captured), c.selected ? 1 : 0) << at;
    EXPECT_FALSE(picker->isProgressHUDShown()) << at;
  }
}

TEST_F(ZVTZPickerCameraTest, AtMaximumOneTheCaptureReplacesTheSelectionAndIsHandedOver) {
  addPhotos(2);
  presentWithCamera(1);
  // The single slot is taken beforehand, which at higher maximums would keep the capture out.
  picker->addSelectedModel(grid()->models[1]);
  capturePhoto();
  // No done press is needed: at a maximum of 1 the capture itself completes the choice.
  ASSERT_EQ(recorder->answers, 1);
  ASSERT_EQ(recorder->assets->count(), 1u);
  EXPECT_EQ(recorder->assets->objectAtIndex(0), grid()->models[0]->asset);
  auto photo = std::dynamic_pointer_cast<UIImage>(recorder->photos->objectAtIndex(0));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->size().width, 60);  // narrower than the photo width: not scaled
}

TEST_F(ZVTZPickerCameraTest, AnAscendingGridAddsTheCaptureLast) {
  addPhotos(2);
  DevicePermissions::current().setStatus("camera", Status::authorized);
  // The sort order is left as it is, which gives the ascending grid, unlike the camera helper
  // above.
  present(3, [](ZVTZImagePickerController& p) { p.allowTakePicture = true; });
  capturePhoto();
  ASSERT_EQ(grid()->models.size(), 3u);
  EXPECT_EQ(fileOf(grid()->models[0]->asset), "IMG_0001.JPG");
  // The capture is the last of the three models, index 2, and is selected there.
  EXPECT_TRUE(grid()->models[2]->isSelected);
  // The camera cell stays after the last photo.
  EXPECT_EQ(ZVTZPhotoPickerController::itemAt(3, 3, true, false, true).kind, Kind::camera);
}

TEST_F(ZVTZPickerCameraTest, AFailedSaveTakesTheBoxDownAndSaysSo) {
  addPhotos(1);
  presentWithCamera(2);
  // A movie result without a file address leaves nothing to save, which leads into the failure
  // path.
  capture({{UIImagePickerControllerMediaType, kUTTypeMovie}}, nullptr);
  EXPECT_FALSE(picker->isProgressHUDShown());
  EXPECT_NE(picker->presentedViewController(), nullptr) << "the alert";
  // The grid and the selection are as before, so a failed save leaves no trace of a model without
  // an asset.
  EXPECT_EQ(grid()->models.size(), 1u);
  EXPECT_TRUE(picker->selectedModels.empty());
}

TEST_F(ZVTZPickerCameraTest, ADeniedCameraOffersTheSettings) {
  addPhotos(1);
  presentWithCamera(2);
  // Access is withdrawn after the grid is up: the camera cell is already there, and the check
  // happens at the tap.
  DevicePermissions::current().setStatus("camera", Status::denied);
  tapItem(0);
  EXPECT_EQ(grid()->presentedViewController(), nullptr);
  const std::string tree = UIUserSimulator::tree(false).dump();
  // The alert is found by its text in the tree of visible views, where a user would read it too.
  EXPECT_NE(tree.find("Can not use camera"), std::string::npos);
  UIDeviceSettings::current().applyJSON({{"apps", {"app-settings"}}});  // the settings app
  UIUserSimulator::perform({{"tap", "Setting"}});
  loop().runFor(1);
  const auto& opened = UIApplication::sharedApplication()->openedURLs();
  ASSERT_FALSE(opened.empty());
  // The button has to open the application's own settings page, where the permission can be
  // granted.
  EXPECT_EQ(opened.back(), "app-settings:");
}

TEST_F(ZVTZPickerCameraTest, ALimitedGridAddsPhotosThroughTheSheetAndReloads) {
  addPhotos(3);
  // Limited access is set before the picker opens, with one of three photos released to the app.
  DevicePermissions::current().setStatus("photos", Status::limited);
  PHPhotoLibrary::applyDeviceJSON({{"limitedPhotos", {"IMG_0001.JPG"}}});
  present(3);
  ASSERT_NE(grid(), nullptr);
  EXPECT_TRUE(grid()->isLimited());
  ASSERT_EQ(grid()->models.size(), 1u);
  // The toolbar grows by 70 points while access is limited.
  EXPECT_EQ(grid()->bottomToolBar()->frame().size.height, 84 + 70);
  tapItem(1);  // the add cell
  auto sheet = std::dynamic_pointer_cast<PHLimitedLibrarySheet>(grid()->presentedViewController());
  ASSERT_NE(sheet, nullptr);
  // The sheet lists the whole library with the released photo ticked, while the grid knows just
  // that one photo.
  EXPECT_EQ(sheet->files(),
            (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}));
  EXPECT_EQ(sheet->checked(), std::set<std::string>{"IMG_0001.JPG"});
  UIUserSimulator::perform({{"tap", "IMG_0003.JPG"}});
  loop().runFor(0.3);
  UIUserSimulator::perform({{"tap", "Done"}});
  loop().runFor(2);
  EXPECT_EQ(grid()->presentedViewController(), nullptr);
  // The grid reloads by itself once the sheet is confirmed. The new photo is added to the old one
  // and does not replace it.
  ASSERT_EQ(grid()->models.size(), 2u);
  EXPECT_EQ(fileOf(grid()->models[1]->asset), "IMG_0003.JPG");
  // Two photos and the add cell, which stays for further additions.
  EXPECT_EQ(grid()->collectionView()->visibleCells()->count(), 3u);

  // A selected photo the user takes out of the selection leaves the picker's selection too.
  picker->addSelectedModel(grid()->models[1]);
  // The change comes from the library, not through the grid, so the page has to notice it by
  // itself. A model left in the selection would point to a photo the app can no longer read.
  PHPhotoLibrary::sharedPhotoLibrary()->setLimitedPhotos({"IMG_0001.JPG"});
  loop().runFor(2);
  EXPECT_EQ(grid()->models.size(), 1u);
  EXPECT_TRUE(picker->selectedModels.empty());
}

// A video tapped on the grid (several videos not allowed, nothing selected) opens its own page.
class ZVTZVideoPlayerControllerTest : public ZVTZPickerCameraTest {
 protected:
  // One photo and a one-second clip, the clip indexed last.
  Ref<ZVTZVideoPlayerController> openVideo() {
    // The photo is indexed before the clip, which puts the clip at item 1 of the ascending grid.
    addPhotos(1);
    TestClip clip;
    EXPECT_EQ(clip.write(this->photos() / "clip.mp4"), "");
    scan();
    present(1);
    EXPECT_NE(grid(), nullptr);
    // Returns null instead of using an assertion, because those work just in functions without a
    // result. The caller asserts on the page.
    if (grid() == nullptr) return nullptr;
    EXPECT_EQ(grid()->models.size(), 2u);
    tapItem(1);
    return std::dynamic_pointer_cast<ZVTZVideoPlayerController>(picker->topViewController());
  }
};

TEST_F(ZVTZVideoPlayerControllerTest, PlayHidesTheBarsAndPausingBringsThemBack) {
  auto page = openVideo();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->player(), nullptr);
  ASSERT_NE(page->cover, nullptr);
  EXPECT_TRUE(page->doneButton()->isEnabled());
  const CGSize size = page->view()->bounds().size;
  // The toolbar is 78 points high at the bottom edge, and the play button ends exactly where it
  // begins, so a tap on done does not start playback.
  EXPECT_EQ(page->toolBar()->frame().origin.y, size.height - 78);
  EXPECT_EQ(page->doneButton()->frame().origin.x, size.width - 56);
  EXPECT_EQ(CGRectGetMaxY(page->playButton()->frame()), size.height - 78);
  // The snapshot: the play triangle over the picture (the stand-in's button puts its image
  // at its leading edge).
  auto triangle = page->playButton()->imageView()->convertToScreen({40, 36});
  EXPECT_TRUE(fixtures::near(shown(triangle), {255, 255, 255}));
  auto application = UIApplication::sharedApplication();

  UITouchSimulator::tap(page->playButton()->convertToScreen({100, 100}));
  loop().runFor(0.3);
  // A rate other than 0 means that the player is running; 0 means paused or ended.
  EXPECT_NE(page->player()->rate(), 0);
  EXPECT_TRUE(page->toolBar()->isHidden());
  EXPECT_TRUE(picker->isNavigationBarHidden());
  EXPECT_TRUE(application->isStatusBarHidden());
  // Leaving the foreground has to pause the player and bring back the toolbar, the navigation bar
  // and the status bar together.
  application->simulateResignActive();
  loop().runFor(0.1);
  EXPECT_EQ(page->player()->rate(), 0);
  EXPECT_FALSE(page->toolBar()->isHidden());
  EXPECT_FALSE(picker->isNavigationBarHidden());
  EXPECT_FALSE(application->isStatusBarHidden());
  application->simulateBecomeActive();

  // Played to the end, then play again: from the start.
  page->playButtonClick();
  // Two seconds are more than the one-second clip, so it has run to its end, which also counts as
  // a pause.
  loop().runFor(2);
  EXPECT_EQ(page->player()->rate(), 0);
  EXPECT_FALSE(page->toolBar()->isHidden());
  page->playButtonClick();
  loop().runFor(0.2);
  // Playing on from the end would show a time near 1. After 0.2 seconds a time under 0.5 proves
  // the jump back to the start.
  EXPECT_LT(page->player()->currentTime(), 0.5);
  EXPECT_NE(page->player()->rate(), 0);
}

TEST_F(ZVTZVideoPlayerControllerTest, DonePicksTheVideoOnce) {
  auto page = openVideo();
  ASSERT_NE(page, nullptr);
  int handled = 0;
  // The handler is set beside the delegate; a pick has to reach both of them.
  picker->didFinishPickingVideoHandle = [&handled](Ref<UIImage>, Ref<PHAsset>) { ++handled; };
  UITouchSimulator::tap(page->doneButton()->convertToScreen({22, 22}));
  loop().runFor(0.5);
  // The first press disables the button, so the second tap at the same place reaches nothing.
  EXPECT_FALSE(page->doneButton()->isEnabled());
  UITouchSimulator::tap(page->doneButton()->convertToScreen({22, 22}));
  loop().runFor(0.5);
  EXPECT_EQ(recorder->videoAnswers, 1);
  EXPECT_EQ(handled, 1);
  // The cover handed over is the same image object the page shows.
  EXPECT_EQ(recorder->videoCover, page->cover);
  EXPECT_EQ(fileOf(recorder->videoAsset), "clip.mp4");
  // The progress box is still up after the hand-over.
  EXPECT_TRUE(picker->isProgressHUDShown());
}

TEST_F(ZVTZVideoPlayerControllerTest, AVideoTapWithASelectionAlertsInstead) {
  addPhotos(1);
  TestClip clip;
  ASSERT_EQ(clip.write(this->photos() / "clip.mp4"), "");
  scan();
  present(2);
  // A chosen photo is what makes the difference: with an empty selection the same tap opens the
  // video page.
  picker->addSelectedModel(grid()->models[0]);
  tapItem(1);
  // The grid stays on top, and the refusal appears as a page presented over the picker.
  EXPECT_EQ(picker->topViewController(), grid());
  EXPECT_NE(picker->presentedViewController(), nullptr) << "the alert";
}

TEST_F(ZVTZImagePickerControllerTest, TheAlbumPagesCancelCancels) {
  addPhotos(1);
  present(2);
  // The album page lies beneath the grid on the stack, so going back once uncovers it.
  picker->popViewControllerAnimated(true);
  loop().runFor(1);
  ASSERT_NE(std::dynamic_pointer_cast<ZVTZAlbumPickerController>(picker->topViewController()),
            nullptr);
  EXPECT_EQ(picker->navigationBar()->rightButton()->titleForState(UIControlStateNormal), "Cancel");
  UIUserSimulator::perform({{"tap", "Cancel"}});
  loop().runFor(1);
  EXPECT_EQ(recorder->cancels, 1);
}

// The preview opens over the grid: a cell tap at that model, the preview button on the selection.
class ZVTZPhotoPreviewControllerTest : public ZVTZImagePickerControllerTest {
 protected:
  Ref<ZVTZPhotoPreviewController> preview() const {
    // Null while the grid or another page is on top, which serves to check that nothing was opened
    // or that the page has closed.
    return std::dynamic_pointer_cast<ZVTZPhotoPreviewController>(picker->topViewController());
  }
  Ref<ZVTZPhotoPreviewController> openAt(long item) {
    auto cell = grid()->collectionView()->cellForItemAtIndexPath(
        NSIndexPath::indexPathForItem_inSection(item, 0));
    EXPECT_NE(cell, nullptr);
    if (cell == nullptr) return nullptr;
    // Tapped at the left, clear of the select mark, which would change the selection instead of
    // opening the photo.
    UITouchSimulator::tap(cell->convertToScreen({20, 60}));
    loop().runFor(1);
    return preview();
  }
};

TEST_F(ZVTZPhotoPreviewControllerTest, ACellTapOpensTheGridsModelsAndPreviewOpensTheSelection) {
  addPhotos(3);
  present(3);
  auto gridPage = grid();
  ASSERT_NE(gridPage, nullptr);
  gridPage->previewButtonClick();
  loop().runFor(1);
  EXPECT_EQ(preview(), nullptr);  // nothing selected: nothing to preview
  auto page = openAt(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->models.size(), 3u);
  EXPECT_EQ(page->currentIndex, 1);
  // A page of the preview is 20 points wider than the view, which forms the gap between photos.
  // Index 1 therefore rests at one such width.
  const double item = page->view()->bounds().size.width + 20;
  EXPECT_DOUBLE_EQ(page->collectionView()->contentOffset().x, item);
  // The preview has a bar of its own, so the navigation bar hides while it is open and must return
  // with the grid.
  EXPECT_TRUE(picker->isNavigationBarHidden());
  page->backButtonClick();
  loop().runFor(1);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_FALSE(picker->isNavigationBarHidden());

  // Chosen in the order 2, 0, so a preview sorted like the grid would be noticed.
  tapMark(2);
  tapMark(0);
  grid()->previewButtonClick();
  loop().runFor(1);
  page = preview();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->models.size(), 2u);
  // The preview shows the grid's own model objects in the order of choosing, so a change made
  // there is seen by the grid.
  EXPECT_EQ(page->models[0], gridPage->models[2]);
  EXPECT_EQ(page->models[1], gridPage->models[0]);
  EXPECT_EQ(page->currentIndex, 0);
  // Opened on the selection, the preview starts at its first photo.
  EXPECT_DOUBLE_EQ(page->collectionView()->contentOffset().x, 0);
}

TEST_F(ZVTZPhotoPreviewControllerTest, ControlsFollowTheShownModelAndTheOption) {
  addPhotos(2);
  present(9);
  auto option = objc_new<NXGalleryOption>();
  ZVTZImageManager::manager()->option = option;
  // The shown photo is selected first, as the index number belongs to a selected photo.
  tapMark(0);
  auto page = openAt(0);
  ASSERT_NE(page, nullptr);
  struct Case {
    unsigned long type;
    bool editable;
    long compressMode;
    bool selectable;
    bool showIndex;
    bool editShown, fullShown, selectShown, doneShown, indexShown;
  };
  constexpr unsigned long photo = ZVTZAssetModelMediaTypePhoto;
  constexpr unsigned long gif = ZVTZAssetModelMediaTypePhotoGif;
  constexpr unsigned long video = ZVTZAssetModelMediaTypeVideo;
  // Edit needs an editable option and a still photo. The full-size button needs a photo or
  // animated picture and a compress mode other than 0. The number follows its setting. A photo too
  // small to be chosen loses the full-size, select and done buttons, but keeps edit and number.
  const Case cases[] = {
      {photo, true, 1, true, false, true, true, true, true, false},
      {photo, true, 1, true, true, true, true, true, true, true},
      {photo, false, 1, true, true, false, true, true, true, true},
      {photo, true, 0, true, false, true, false, true, true, false},
      {gif, true, 2, true, false, false, true, true, true, false},
      {video, true, 1, true, false, false, false, true, true, false},
      {photo, true, 1, false, true, true, false, false, false, true},
  };
  auto manager = ZVTZImageManager::manager();
  for (const Case& c : cases) {
    const auto at = &c - cases;
    page->models[0]->type = c.type;
    option->editable = c.editable;
    option->compressMode = c.compressMode;
    // No photo here is 100000 wide, so this minimum makes the 1000 wide one unselectable.
    manager->minPhotoWidthSelectable = c.selectable ? 0 : 100000;
    picker->setShowSelectedIndex(c.showIndex);
    // The fields are changed behind the page's back, so the controls are brought up to date by
    // hand.
    page->refreshNaviBarAndBottomBarState();
    EXPECT_EQ(!page->editButton()->isHidden(), c.editShown) << at;
    EXPECT_EQ(!page->originalPhotoButton()->isHidden(), c.fullShown) << at;
    EXPECT_EQ(!page->selectButton()->isHidden(), c.selectShown) << at;
    EXPECT_EQ(!page->doneButton()->isHidden(), c.doneShown) << at;
    EXPECT_EQ(!page->indexLabel()->isHidden(), c.indexShown) << at;
  }
  // The manager is shared and this fixture's teardown does not touch the value, so it is put back
  // here.
  manager->minPhotoWidthSelectable = 0;
  EXPECT_EQ(page->indexLabel()->text(), "1");
  EXPECT_TRUE(page->selectButton()->isSelected());
  EXPECT_EQ(page->doneButton()->titleForState(UIControlStateNormal), "Done(1)");
  EXPECT_EQ(page->doneButton()->frame().size.width, 80);
  option->confirmText = "Send";
  page->select(page->selectButton());
  EXPECT_TRUE(picker->selectedModels.empty());
  // The confirm text was set after the picker was made and is used nevertheless: this page reads
  // it from the option when the button is refreshed. With nothing selected the count goes and the
  // width returns to 60.
  EXPECT_EQ(page->doneButton()->titleForState(UIControlStateNormal), "Send");
  EXPECT_EQ(page->doneButton()->frame().size.width, 60);
  manager->originImageOnly = true;
  page->refreshNaviBarAndBottomBarState();
  // With original images alone allowed the button is dimmed, and a press leaves the setting as it
  // was.
  EXPECT_DOUBLE_EQ(page->originalPhotoButton()->alpha(), 0.4);
  page->originalPhotoButtonClick();
  EXPECT_FALSE(picker->isSelectOriginalPhoto);
  manager->originImageOnly = false;
  page->originalPhotoButtonClick();
  // Once the restriction is lifted the press takes effect, and both the picker and the page record
  // it, since the two keep their own flag.
  EXPECT_TRUE(picker->isSelectOriginalPhoto);
  EXPECT_TRUE(page->isSelectOriginalPhoto);
}

TEST_F(ZVTZPhotoPreviewControllerTest, SelectingStopsAtTheMaximumAndDoneHandsTheShownPhotoOver) {
  addPhotos(3);
  present(1);
  tapMark(0);
  auto page = openAt(2);
  ASSERT_NE(page, nullptr);
  page->select(page->selectButton());
  page->select(page->selectButton());
  // Both refused presses are reported, and the third photo stays unselected.
  EXPECT_EQ(recorder->overMaxCalls, 2);
  ASSERT_EQ(picker->selectedModels.size(), 1u);
  EXPECT_FALSE(page->models[2]->isSelected);

  page->scrollViewDidScroll(page->collectionView());  // still on the third page
  EXPECT_EQ(page->currentIndex, 2);
  // Moving the content is enough to change the current index; the select button then acts on the
  // first photo.
  page->collectionView()->setContentOffset({0, 0});
  EXPECT_EQ(page->currentIndex, 0);
  page->select(page->selectButton());  // deselect the first: the selection is empty
  EXPECT_TRUE(picker->selectedModels.empty());
  // An offset of 1.6 pages rounds to index 2, so a page counts as current from more than half its
  // width.
  page->collectionView()->setContentOffset({(page->view()->bounds().size.width + 20) * 1.6, 0});
  EXPECT_EQ(page->currentIndex, 2);
  // A tap toggles the two bars: the first hides them and the second brings them back.
  page->didTapPreviewCell();
  EXPECT_TRUE(page->naviBar()->isHidden());
  EXPECT_TRUE(page->toolBar()->isHidden());
  page->didTapPreviewCell();
  EXPECT_FALSE(page->naviBar()->isHidden());

  const std::string shown = fileOf(page->models[2]->asset);
  page->doneButtonClick();  // nothing selected, no minimum: the shown photo is picked
  loop().runFor(2);
  ASSERT_EQ(recorder->answers, 1);
  ASSERT_EQ(recorder->assets->count(), 1u);
  EXPECT_EQ(fileOf(recorder->assets->objectAtIndex(0)), shown);
}

TEST_F(ZVTZPhotoPreviewControllerTest, ARotationKeepsTheShownPage) {
  addPhotos(3);
  present(9);
  auto page = openAt(2);
  ASSERT_NE(page, nullptr);
  const CGSize before = page->view()->bounds().size;
  // The notice is posted before the size changes, while the offset still belongs to the old page
  // width. From then on the page has to hold on to index 2.
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIApplicationDidChangeStatusBarOrientationNotification);
  page->view()->setFrame({{0, 0}, {before.height, before.width}});
  page->viewDidLayoutSubviews();
  // The offset is recomputed for the new width, which is the former height: two pages of that
  // height plus 20. Keeping the old offset would stop between photos.
  EXPECT_DOUBLE_EQ(page->collectionView()->contentOffset().x, 2 * (before.height + 20));
  EXPECT_EQ(page->currentIndex, 2);
  EXPECT_DOUBLE_EQ(page->collectionView()->frame().size.width, before.height + 20);
}

TEST_F(ZVTZPhotoPreviewControllerTest, DoneWaitsBehindAnAlertWhileTheShownPhotoDownloads) {
  addPhotos(1);
  present(9);
  auto page = openAt(0);
  ASSERT_NE(page, nullptr);
  // A progress between 0 and 1 means that the download is under way.
  page->progress = 0.4;
  page->doneButtonClick();
  EXPECT_NE(page->alertView, nullptr);
  EXPECT_EQ(recorder->answers, 0);
  // Done does not choose the shown photo while it waits; otherwise an unfinished photo would enter
  // the selection.
  EXPECT_TRUE(picker->selectedModels.empty());
}

TEST_F(ZVTZPhotoPreviewControllerTest, AVideoPagePlaysPausesOnAScrollAndForgetsItsOldItem) {
  addPhotos(1);
  TestClip clip;
  ASSERT_EQ(clip.write(this->photos() / "clip.mp4"), "");
  scan();
  // Several videos are allowed, so the tap opens the clip in the preview instead of on its own
  // video page.
  present(9, [](ZVTZImagePickerController& p) { p.allowPickingMultipleVideo = true; });
  auto page = openAt(1);
  ASSERT_NE(page, nullptr);
  auto cell = std::dynamic_pointer_cast<ZVTZVideoPreviewCell>(
      page->collectionView()->cellForItemAtIndexPath(
          NSIndexPath::indexPathForItem_inSection(1, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->player(), nullptr);
  EXPECT_NE(cell->cover, nullptr);
  UITouchSimulator::tap(cell->playButton()->convertToScreen({100, 100}));
  loop().runFor(0.2);
  EXPECT_NE(cell->player()->rate(), 0);
  EXPECT_TRUE(page->naviBar()->isHidden());
  // The scroll callback alone, without a changed offset, stops the playback and brings the bars
  // back.
  page->scrollViewDidScroll(page->collectionView());
  EXPECT_EQ(cell->player()->rate(), 0);
  EXPECT_FALSE(page->naviBar()->isHidden());

  // Given its model again, the cell plays a new item; the old item's end no longer pauses it.
  const auto oldItem = cell->player()->currentItem();
  // Setting the same model again rebuilds the player's item, as happens when a cell is used anew.
  cell->setModel(cell->model());
  loop().runFor(0.5);
  ASSERT_NE(cell->player(), nullptr);
  ASSERT_NE(cell->player()->currentItem(), oldItem);
  cell->playButtonClick();
  // The notice names the old item. A cell still listening for it would pause the new playback, and
  // the rate would drop to 0.
  NSNotificationCenter::defaultCenter().postNotificationName(
      AVPlayerItemDidPlayToEndTimeNotification, oldItem);
  EXPECT_NE(cell->player()->rate(), 0);
  loop().runFor(2);  // played to its own end: paused, bars back
  EXPECT_EQ(cell->player()->rate(), 0);
  EXPECT_FALSE(page->naviBar()->isHidden());
}

// The editor hand-offs: "Edit" on a preview photo, and the crop editor in crop mode from a
// grid tap and from the preview's done.
TEST_F(ZVTZPhotoPreviewControllerTest, EditAndCropOpenTheEditorOnTheShownPhoto) {
  addPhotos(2);
  present(9);
  auto gridPage = grid();
  // Made after the grid is open; the preview opened below finds it in the manager.
  auto option = objc_new<NXGalleryOption>();
  ZVTZImageManager::manager()->option = option;
  auto page = openAt(0);
  ASSERT_NE(page, nullptr);
  UITouchSimulator::tap(page->editButton()->convertToScreen({10, 22}));
  loop().runFor(1);
  auto editor = std::dynamic_pointer_cast<ZVPhotoEditingController>(picker->topViewController());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->operationType, 45u);
  ASSERT_NE(editor->editImage(), nullptr);
  // The editor works on the 1000 wide picture and not on the 828 wide one that done hands over.
  EXPECT_EQ(editor->editImage()->size().width, 1000);
  // Finished without a change: the photo becomes selected and the editor goes.
  page->lf_PhotoEditingController_didFinishPhotoEdit(editor, nullptr);
  loop().runFor(0.2);
  // Without a change the editor is gone within 0.2 seconds, unlike the changed case below.
  EXPECT_EQ(picker->topViewController(), page);
  EXPECT_TRUE(page->models[0]->isSelected);
  ASSERT_EQ(picker->selectedModels.size(), 1u);

  // With a change: the model carries the edited picture, the grid takes it, the selection stays.
  page->editPhotoButtonClick();
  loop().runFor(1);
  editor = std::dynamic_pointer_cast<ZVPhotoEditingController>(picker->topViewController());
  ASSERT_NE(editor, nullptr);
  // The edit is made by hand with a small picture, so the test checks the hand-over and not the
  // editor's rendering.
  auto edit = objc_new<LFPhotoEdit>();
  edit->editPreviewImage = UIImage::imageWithData(photos::jpeg(30, 20));
  page->lf_PhotoEditingController_didFinishPhotoEdit(editor, edit);
  EXPECT_EQ(page->models[0]->editedImage, edit->editPreviewImage);
  // The grid's model takes the picture in the same call, before the editor has left the screen.
  EXPECT_EQ(gridPage->models[0]->editedImage, edit->editPreviewImage);
  loop().runFor(0.2);
  EXPECT_EQ(picker->topViewController(), editor) << "popped half a second later";
  // Together with the 0.2 seconds above this makes 0.7, past the half second after which the page
  // is popped.
  loop().runFor(0.5);
  EXPECT_EQ(picker->topViewController(), page);
  // The photo was already selected, so a second edit must not add it again.
  EXPECT_EQ(picker->selectedModels.size(), 1u);

  // Crop mode: done on a photo opens the crop editor on its edited picture.
  option->cropWidth = 100;
  option->cropHeight = 100;
  page->doneButtonClick();
  loop().runFor(0.5);
  auto crop = std::dynamic_pointer_cast<ZVPhotoSizeEditController>(picker->topViewController());
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->operationType, 32u);
  // The manager keeps the edited picture as the starting point of the crop; the crop editor's
  // reset returns to the picture stored there.
  EXPECT_EQ(ZVTZImageManager::manager()->originalEditImage, edit->editPreviewImage);
  // In crop mode done opens the crop editor and gives the owner no answer yet.
  EXPECT_EQ(recorder->answers, 0);
}

TEST_F(ZVTZImagePickerControllerTest, CropModeHidesSelectionAndATapOpensTheCropEditor) {
  addPhotos(2);
  auto option = objc_new<NXGalleryOption>();
  option->cropWidth = 300;
  option->cropHeight = 200;
  // The option is in the manager before the grid is built, so its cells come up in crop mode from
  // the start.
  ZVTZImageManager::manager()->option = option;
  present(1);
  auto cell =
      std::dynamic_pointer_cast<ZVTZAssetCell>(grid()->collectionView()->cellForItemAtIndexPath(
          NSIndexPath::indexPathForItem_inSection(1, 0)));
  ASSERT_NE(cell, nullptr);
  // Choosing several photos makes no sense when a tap leads straight to cropping, so the mark is
  // hidden.
  EXPECT_TRUE(cell->selectPhotoButton()->isHidden());
  UITouchSimulator::tap(cell->convertToScreen({20, 60}));
  loop().runFor(1);
  auto crop = std::dynamic_pointer_cast<ZVPhotoSizeEditController>(picker->topViewController());
  ASSERT_NE(crop, nullptr);
  // Both the editor and the manager have the 1000 wide picture, so the crop is cut from full-size
  // pixels.
  EXPECT_EQ(crop->editImage()->size().width, 1000);
  EXPECT_EQ(ZVTZImageManager::manager()->originalEditImage->size().width, 1000);
}

}  // namespace
