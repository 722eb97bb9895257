/*
 * Checks how a photo preview page fits, zooms and fills its picture. Pictures are put straight
 * into the image view for the layout tables, or come from files that the fixture adds to a photo
 * library and scans. Setting a model or asset only starts a load, so those tests run the loop
 * before they read the image, the frame or the request id. A cell wraps the same view and passes
 * models, zoom limits and progress through it.
 */
#include "plugins/photo/picker/ZVTZPhotoPreviewView.h"

#include <gtest/gtest.h>

#include "platform/graphics/UIGraphics.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZPhotoPreviewCell.h"
#include "tests/platform/photos/PhotoLibraryFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using namespace photos;

// Scale 1 makes one point one pixel, so the sizes in the tables are also the pixel sizes of the
// pictures.
Ref<UIImage> blank(double width, double height) {
  UIGraphicsBeginImageContextWithOptions({width, height}, false, 1);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

// A GIF of `frames` 4 x 4 frames of 50 ms each, frame i in grey i.
ImageBytes gif(int frames) {
  ImageCodec::start();
  constexpr int kSide = 4;
  // The frames lie below each other in one strip: three frames make an image 4 wide and 12 high, 4
  // * 4 * 3 * 3 = 144 bytes.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kSide * kSide * frames * 3));
  for (int f = 0; f < frames; ++f) {
    std::fill(rgb.begin() + f * kSide * kSide * 3, rgb.begin() + (f + 1) * kSide * kSide * 3,
              static_cast<std::uint8_t>(f));
  }
  VipsImageRef image = ImageCodec::adopt(vips_image_new_from_memory_copy(
      rgb.data(), rgb.size(), kSide, kSide * frames, 3, VIPS_FORMAT_UCHAR));
  // Metadata goes onto a copy because libvips images can be shared and should not be changed in
  // place.
  VipsImage* copy = nullptr;
  vips_copy(image.get(), &copy, nullptr);
  VipsImageRef tagged = ImageCodec::adopt(copy);
  // The page height cuts the strip into frames when it is saved; without it the GIF would be one
  // tall picture.
  vips_image_set_int(tagged.get(), "page-height", kSide);
  std::vector<int> delays(static_cast<std::size_t>(frames), 50);
  vips_image_set_array_int(tagged.get(), "delay", delays.data(), frames);
  return fixtures::encoded(tagged, ".gif");
}

Ref<ZVTZPhotoPreviewView> previewView(CGSize size) {
  auto view = objc_new<ZVTZPhotoPreviewView>();
  view->initWithFrame({{0, 0}, size});
  view->layoutSubviews();
  return view;
}

class ZVTZPhotoPreviewViewTest : public PhotoLibraryFixture {
 protected:
  void TearDown() override {
    ZVTZImageManager::manager()->shouldFixOrientation = false;
    PhotoLibraryFixture::TearDown();
  }
  Ref<PHAsset> asset(const std::string& name, int width, int height) {
    add(name, photos::jpeg(width, height));
    scan();
    return only(PHAsset::fetchAssetsWithOptions(nullptr), name);
  }
  Ref<ZVTZPhotoPreviewCell> cell(CGSize size) {
    auto cell = objc_new<ZVTZPhotoPreviewCell>();
    cell->initWithFrame({{0, 0}, size});
    // layoutIfNeeded works only on a view marked as needing layout, so the mark comes first and
    // the page has its size before a model is set.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    return cell;
  }
};

// The scroll view is the page less 10 pt each side: a 420 pt page fits pictures to 400 pt.
TEST_F(ZVTZPhotoPreviewViewTest, PicturesAreFittedAtFullWidthAndTallOnesScrollFromTheTop) {
  struct Case {
    const char* name;
    CGSize view;
    CGSize image;  // zero: no picture
    CGRect container;
    double contentHeight;
    bool bounces;
  };
  // The width sets the scale: 1000 x 500 becomes 400 x 200 and is centred at (800 - 200) / 2 =
  // 300, while 100 x 500 becomes 400 x 2000 and scrolls. The 2000 x 1 picture would be 0.2 pt
  // high, so it gets the page's height instead.
  const Case cases[] = {
      {"wide, centred", {420, 800}, {1000, 500}, {{0, 300}, {400, 200}}, 800, false},
      {"exactly the screen's shape", {420, 800}, {400, 800}, {{0, 0}, {400, 800}}, 800, false},
      {"long screenshot from its top", {420, 800}, {100, 500}, {{0, 0}, {400, 2000}}, 2000, true},
      {"half a point too tall is cut",
       {420, 800.5},
       {400, 801},
       {{0, 0}, {400, 800.5}},
       800.5,
       false},
      {"two points too tall scroll", {420, 800}, {400, 802}, {{0, 0}, {400, 802}}, 802, true},
      {"fitted below a point takes the height",
       {420, 800},
       {2000, 1},
       {{0, 0}, {400, 800}},
       800,
       false},
      {"no picture takes the height", {420, 800}, {0, 0}, {{0, 0}, {400, 800}}, 800, false},
  };
  for (const Case& c : cases) {
    auto view = previewView(c.view);
    if (c.image.width > 0) view->imageView()->setImage(blank(c.image.width, c.image.height));
    // The picture was set on the image view directly, past the page's own loading, so the layout
    // has to be asked for by hand.
    view->resizeSubviews();
    const CGRect frame = view->imageContainerView()->frame();
    EXPECT_DOUBLE_EQ(frame.origin.y, c.container.origin.y) << c.name;
    EXPECT_DOUBLE_EQ(frame.size.width, c.container.size.width) << c.name;
    EXPECT_DOUBLE_EQ(frame.size.height, c.container.size.height) << c.name;
    EXPECT_DOUBLE_EQ(view->scrollView()->contentSize().height, c.contentHeight) << c.name;
    EXPECT_EQ(view->scrollView()->alwaysBounceVertical(), c.bounces) << c.name;
    EXPECT_DOUBLE_EQ(view->imageView()->frame().size.height, frame.size.height) << c.name;
  }
}

TEST_F(ZVTZPhotoPreviewViewTest, PanoramasMayBeZoomedFurther) {
  struct Case {
    double width, height, maximum;
  };
  // The rows fit 2.5 * (width / height) / 1.5 with 2.5 as the lower limit: 4500 x 1000 gives 2.5 *
  // 4.5 / 1.5 = 7.5. A height of zero gives the lower limit too.
  const Case cases[] = {{3000, 1000, 5},   {1500, 1000, 2.5}, {1000, 3000, 2.5},
                        {4500, 1000, 7.5}, {100, 0, 2.5},     {0, 0, 2.5}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ZVTZPhotoPreviewCell::maximumZoomScaleForPixelSize(c.width, c.height),
                     c.maximum)
        << c.width << "x" << c.height;
  }
  auto page = cell({420, 800});
  page->setModel(ZVTZAssetModel::modelWithAsset_type(asset("PANO.JPG", 300, 100), 0));
  loop().runFor(1);
  auto scroll = page->previewView()->scrollView();
  EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), 5);
  // A scale above the limit is cut to it: 9 becomes the 5 that a 3:1 asset allows.
  scroll->setZoomScale(9);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 5);
  page->recoverSubviews();
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
}

TEST_F(ZVTZPhotoPreviewViewTest, APhotoPageShowsItsAssetOrItsEditedPictureWithoutARequest) {
  auto page = cell({420, 800});
  std::vector<double> reports;
  page->imageProgressUpdateBlock = [&](double p) { reports.push_back(p); };
  page->setModel(ZVTZAssetModel::modelWithAsset_type(asset("IMG_0001.JPG", 200, 100), 0));
  loop().runFor(1);
  auto view = page->previewView();
  ASSERT_NE(view->imageView()->image(), nullptr);
  EXPECT_DOUBLE_EQ(view->imageContainerView()->frame().size.height, 200);
  // An id of 0 means that no request is pending; it is back at 0 once the photo has arrived.
  EXPECT_EQ(view->imageRequestID, 0);
  ASSERT_FALSE(reports.empty());
  EXPECT_DOUBLE_EQ(reports.back(), 1);

  // The asset is square and would be 400 pt high, the edited picture 800 pt, so the height tells
  // which one was laid out.
  auto edited = ZVTZAssetModel::modelWithAsset_type(asset("IMG_0002.JPG", 100, 100), 0);
  edited->editedImage = blank(400, 800);
  page->setModel(edited);
  EXPECT_EQ(view->imageView()->image(), edited->editedImage);
  EXPECT_EQ(view->imageRequestID, 0);
  // The loop runs again to give a late delivery of the asset's own photo the chance to replace the
  // edited picture, which must not happen.
  loop().runFor(1);
  EXPECT_EQ(view->imageView()->image(), edited->editedImage);
  EXPECT_DOUBLE_EQ(view->imageContainerView()->frame().size.height, 800);
}

// A page reused for another asset before the first one's photo came keeps only the second.
TEST_F(ZVTZPhotoPreviewViewTest, ADeliveryForAnAssetNoLongerShownIsDropped) {
  auto first = asset("IMG_0001.JPG", 400, 100);
  auto second = asset("IMG_0002.JPG", 100, 400);
  auto view = previewView({420, 800});
  // Both requests start before the loop turns. The first photo is wide and the second tall, so the
  // shape alone shows whose delivery was kept.
  view->setAsset(first);
  view->setAsset(second);
  loop().runFor(1);
  ASSERT_NE(view->imageView()->image(), nullptr);
  EXPECT_GT(view->imageView()->image()->size().height, view->imageView()->image()->size().width);
  EXPECT_EQ(view->asset(), second);
}

TEST_F(ZVTZPhotoPreviewViewTest, AGifShowsItsStillPictureThenItsAnimation) {
  add("ANIM.GIF", gif(3));
  scan();
  auto asset = only(PHAsset::fetchAssetsWithOptions(nullptr), "ANIM.GIF");
  ASSERT_NE(asset, nullptr);
  auto view = previewView({420, 800});
  view->setModel(ZVTZAssetModel::modelWithAsset_type(asset, ZVTZAssetModelMediaTypePhotoGif));
  loop().runFor(1);
  auto image = view->imageView()->image();
  ASSERT_NE(image, nullptr);
  // Three frames prove that the animation has replaced the still picture; a square picture fitted
  // to 400 pt is also 400 pt high.
  EXPECT_EQ(image->images().size(), 3u);
  EXPECT_DOUBLE_EQ(view->imageContainerView()->frame().size.height, 400);
}

// A double tap zooms in around the tap and a second one returns to scale 1.
TEST_F(ZVTZPhotoPreviewViewTest, DoubleTapsZoomInAndOut) {
  auto view = previewView({390, 844});
  view->imageView()->setImage(blank(400, 300));
  // Lays out the new picture and starts from scale 1, the state in which a double tap zooms in.
  view->recoverSubviews();
  auto tap = objc_new<UITapGestureRecognizer>();
  view->doubleTap(tap);
  // The zoomed rectangle is the page's size over the maximum, and the page is 20 pt wider than
  // the scroll view: the rectangle fills the scroll view's width just short of the maximum.
  EXPECT_DOUBLE_EQ(view->scrollView()->zoomScale(), 370 / (390 / 2.5));
  view->doubleTap(tap);
  EXPECT_DOUBLE_EQ(view->scrollView()->zoomScale(), 1);
}

}  // namespace
