/*
 * Builds, loads, fits and zooms one picture. setModel sends a GIF to showGif, which asks for a
 * still and for the full data, and anything else to setAsset, which makes one request with
 * progress. The results meet in showImage, which swaps the picture and fits it again through
 * resizeSubviews. The callbacks hold the view weakly and compare the asset or model they were
 * started for with the current one. initWithFrame has to run first, because the other methods use
 * the subviews it creates without testing them.
 */
#include "plugins/photo/picker/ZVTZPhotoPreviewView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/photo/picker/UIImageGif.h"
#include "plugins/photo/picker/ZVTZImageManager.h"

OBJC_IMPLEMENT(ZVTZPhotoPreviewView) {
  using S = ZVTZPhotoPreviewView;
  // UIKit finds these methods by selector string. The two tap names must match the strings
  // registered in configGestures, and the other three are scroll view delegate calls.
  builder.method<&S::viewForZoomingInScrollView>("viewForZoomingInScrollView:")
      .method<&S::scrollViewWillBeginZooming_withView>("scrollViewWillBeginZooming:withView:")
      .method<&S::scrollViewDidZoom>("scrollViewDidZoom:")
      .method<&S::singleTap>("singleTap:")
      .method<&S::doubleTap>("doubleTap:");
}

namespace {

constexpr double kMargin = 10;
constexpr double kRingSide = 40;
// ZVTZProgressView draws nothing at 0, so a download reported at 0 is shown as 2% of a turn, an
// arc of 7.2 degrees.
constexpr double kLeastProgress = 0.02;

}  // namespace

// shared_from_this needs an object that a shared pointer already owns, so this cannot be called
// from a constructor.
Ref<ZVTZPhotoPreviewView> ZVTZPhotoPreviewView::me() {
  return std::static_pointer_cast<ZVTZPhotoPreviewView>(shared_from_this());
}

Ref<UIView> ZVTZPhotoPreviewView::initWithFrame(CGRect frame) {
  // The base call comes first because configScrollView reads bounds(). The ring is added last so
  // that it lies above the scroll view.
  UIView::initWithFrame(frame);
  configScrollView();
  configGestures();
  progressView_ = objc_new<ZVTZProgressView>();
  progressView_->setHidden(true);
  addSubview(progressView_);
  return me();
}

void ZVTZPhotoPreviewView::configScrollView() {
  scrollView_ = objc_new<UIScrollView>();
  scrollView_->initWithFrame(
      {{kMargin, 0}, {std::max(0.0, bounds().size.width - 2 * kMargin), bounds().size.height}});
  scrollView_->setMaximumZoomScale(kMaximumZoomScale);
  scrollView_->setMinimumZoomScale(1);
  // The scroll view asks its delegate which view to zoom; without one, pinching would do nothing.
  scrollView_->setDelegate(me());
  scrollView_->setScrollsToTop(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(true);
  scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                   UIViewAutoresizingFlexibleHeight);
  scrollView_->setAlwaysBounceVertical(false);
  // Keeps UIKit from adding safe area insets, which would push the fitted picture off its computed
  // position.
  scrollView_->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
  addSubview(scrollView_);
  imageContainerView_ = objc_new<UIView>();
  imageContainerView_->setClipsToBounds(true);
  imageContainerView_->setContentMode(UIViewContentModeScaleAspectFill);
  scrollView_->addSubview(imageContainerView_);
  imageView_ = objc_new<UIImageView>();
  imageView_->setBackgroundColor(UIColor::colorWithWhite_alpha(1, 0.5));
  imageView_->setContentMode(UIViewContentModeScaleAspectFill);
  imageView_->setClipsToBounds(true);
  imageContainerView_->addSubview(imageView_);
}

// The single tap waits for the double tap to fail, so a zooming double tap never also toggles
// the page's bars.
void ZVTZPhotoPreviewView::configGestures() {
  auto single = objc_new<UITapGestureRecognizer>();
  single->initWithTarget_action(me(), sel_registerName("singleTap:"));
  auto twice = objc_new<UITapGestureRecognizer>();
  twice->initWithTarget_action(me(), sel_registerName("doubleTap:"));
  twice->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(twice);
  addGestureRecognizer(single);
  addGestureRecognizer(twice);
}

// The pass ends in recoverSubviews, so a layout of this view also drops the zoom and scrolls back
// to the top.
void ZVTZPhotoPreviewView::layoutSubviews() {
  UIView::layoutSubviews();
  const CGSize size = bounds().size;
  scrollView_->setFrame({{kMargin, 0}, {std::max(0.0, size.width - 2 * kMargin), size.height}});
  progressView_->setFrame(
      {{(size.width - kRingSide) / 2, (size.height - kRingSide) / 2}, {kRingSide, kRingSide}});
  recoverSubviews();
}

void ZVTZPhotoPreviewView::recoverSubviews() {
  // Zooming puts a scale transform on the container, and a frame set under that transform would
  // come out wrong, so the scale returns to 1 before the sizes are computed.
  scrollView_->setZoomScale_animated(1, false);
  resizeSubviews();
}

// A picture with no size (none yet, or a broken one) takes the full height instead of an
// endless or undefined one.
void ZVTZPhotoPreviewView::resizeSubviews() {
  const double width = scrollView_->bounds().size.width;
  const double height = scrollView_->bounds().size.height;
  const Ref<UIImage> image = imageView_->image();
  const double w = image != nullptr ? image->size().width : 0;
  const double h = image != nullptr ? image->size().height : 0;
  const bool sized = w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
  CGRect container{{0, 0}, {width, height}};
  // Taller in proportion than the view: in a 390 by 800 scroll view a 1000 by 3000 picture has
  // ratio 3 against 2.05, so it becomes 3000 * 390 / 1000 = 1170 high, starts at y 0 and scrolls.
  if (sized && width > 0 && h / w > height / width) {
    container.size.height = std::floor(h * width / w);
  } else {
    // Otherwise the picture is centred: 1000 by 500 becomes 195 high at y (800 - 195) / 2 = 302.5.
    // A sliver of 4000 by 5 would round down to 0, so it gets the full height instead.
    const double fitted = sized ? std::floor(h / w * width) : 0;
    container.size.height = std::isnan(fitted) || fitted < 1 ? height : fitted;
    container.origin.y = (height - container.size.height) / 2;
  }
  // An excess of at most one point, such as 801 in a view 800 high, is cut off so that the page
  // does not scroll by a single point.
  if (container.size.height > height && container.size.height - height <= 1) {
    container.size.height = height;
    container.origin.y = 0;
  }
  imageContainerView_->setFrame(container);
  scrollView_->setContentSize({width, std::max(container.size.height, height)});
  scrollView_->setContentOffset({0, 0});
  scrollView_->setAlwaysBounceVertical(container.size.height > height);
  imageView_->setFrame(imageContainerView_->bounds());
}

void ZVTZPhotoPreviewView::showImage(const Ref<UIImage>& image) {
  imageView_->setImage(image);
  resizeSubviews();
}

void ZVTZPhotoPreviewView::setAsset(const Ref<PHAsset>& asset) {
  // An id of 0 means that no request is outstanding.
  if (asset_ != nullptr && imageRequestID != 0) {
    PHImageManager::defaultManager()->cancelImageRequest(imageRequestID);
  }
  // The asset changes before the new request goes out, so a late delivery for the old one fails
  // the comparison in photoArrived and progressArrived.
  asset_ = asset;
  imageRequestID = 0;
  if (asset == nullptr) return;
  WeakRef<ZVTZPhotoPreviewView> weak = me();
  imageRequestID =
      ZVTZImageManager::manager()
          ->getPhotoWithAsset_completion_progressHandler_networkAccessAllowed(
              asset,
              [weak, asset](Ref<UIImage> image, nlohmann::ordered_json, bool degraded) {
                if (auto view = weak.lock()) view->photoArrived(asset, image, degraded);
              },
              [weak, asset](double progress, auto&&...) {
                if (auto view = weak.lock()) view->progressArrived(asset, progress);
              },
              true);
}

void ZVTZPhotoPreviewView::photoArrived(const Ref<PHAsset>& asset, const Ref<UIImage>& image,
                                        bool degraded) {
  if (asset != asset_) return;
  showImage(image);
  progressView_->setHidden(true);
  if (imageProgressUpdateBlock) imageProgressUpdateBlock(1);
  // A degraded picture is shown, but its id is kept: the full one is still to come and setAsset
  // must be able to cancel it.
  if (!degraded) imageRequestID = 0;
}

void ZVTZPhotoPreviewView::progressArrived(const Ref<PHAsset>& asset, double progress) {
  // NaN is refused here because it would fail the test for less than 1 below and be taken for a
  // finished download.
  if (asset != asset_ || std::isnan(progress)) return;
  progressView_->setHidden(false);
  bringSubviewToFront(progressView_);
  progressView_->setProgress(std::max(progress, kLeastProgress));
  if (progress < 1) {
    if (imageProgressUpdateBlock) imageProgressUpdateBlock(progress);
    return;
  }
  // The block is not called at full progress; photoArrived reports 1 together with the picture.
  progressView_->setHidden(true);
  imageRequestID = 0;
}

void ZVTZPhotoPreviewView::setModel(const Ref<ZVTZAssetModel>& model) {
  model_ = model;
  // Zoom belongs to the previous picture, so it is reset even when the new model is null.
  scrollView_->setZoomScale_animated(1, false);
  if (model == nullptr) return;
  if (model->type == ZVTZAssetModelMediaTypePhotoGif) {
    showGif(model);
  } else {
    setAsset(model->asset);
  }
}

// The still picture shows at once; the animation replaces it only from the full data, so a GIF
// whose data arrives only degraded keeps its still picture, and a still that comes after the
// animation does not cover it. The data may arrive off the main thread: it is decoded there.
void ZVTZPhotoPreviewView::showGif(const Ref<ZVTZAssetModel>& model) {
  WeakRef<ZVTZPhotoPreviewView> weak = me();
  auto manager = ZVTZImageManager::manager();
  manager->getPhotoWithAsset_completion(
      model->asset, [weak, model](Ref<UIImage> image, nlohmann::ordered_json, bool) {
        auto view = weak.lock();
        if (view != nullptr && view->model_ == model && view->animatedModel_ != model) {
          view->showImage(image);
        }
      });
  manager->getOriginalPhotoDataWithAsset_completion(
      model->asset, [weak, model](ImageBytes data, nlohmann::ordered_json, bool degraded) {
        if (degraded) return;
        Ref<UIImage> animated = UIImageGif::sd_tz_animatedGIFWithData(data);
        if (animated == nullptr) return;
        // The view's state is read on the main queue, and the model is compared there because the
        // page may have been given another one during decoding.
        dispatch_async(dispatch_get_main_queue(), [weak, model, animated] {
          auto view = weak.lock();
          if (view == nullptr || view->model_ != model) return;
          view->animatedModel_ = model;
          view->showImage(animated);
        });
      });
}

Ref<UIView> ZVTZPhotoPreviewView::viewForZoomingInScrollView(const Ref<UIScrollView>&) {
  return imageContainerView_;
}

void ZVTZPhotoPreviewView::scrollViewWillBeginZooming_withView(const Ref<UIScrollView>& scrollView,
                                                               const Ref<UIView>&) {
  scrollView->setContentInset({});
}

// A container smaller than the view stays centred in it while zoomed.
void ZVTZPhotoPreviewView::scrollViewDidZoom(const Ref<UIScrollView>& scrollView) {
  const CGSize content = scrollView->contentSize();
  const CGSize size = scrollView->bounds().size;
  // With content of 780 by 390 in a 390 by 800 view, x is 390 + 0 and y is 195 + 205 = 400, the
  // middle of the view's height. Content larger than the view adds 0 and is centred on itself.
  imageContainerView_->setCenter(
      {content.width / 2 + std::max(0.0, (size.width - content.width) / 2),
       content.height / 2 + std::max(0.0, (size.height - content.height) / 2)});
}

void ZVTZPhotoPreviewView::singleTap(const Ref<UITapGestureRecognizer>&) {
  if (singleTapGestureBlock) singleTapGestureBlock();
}

void ZVTZPhotoPreviewView::doubleTap(const Ref<UITapGestureRecognizer>& tap) {
  if (scrollView_->zoomScale() > 1) {
    scrollView_->setContentInset({});
    scrollView_->setZoomScale_animated(1, true);
    return;
  }
  // The zoom rectangle is in the coordinates of the zoomed container, which the image view fills,
  // so a point in the image view can be used directly. For a 410 by 800 view and a maximum of 2.5
  // it measures 164 by 320 around the tap.
  const CGPoint point = tap->locationInView(imageView_);
  const double maximum = scrollView_->maximumZoomScale();
  const double w = bounds().size.width / maximum;
  const double h = bounds().size.height / maximum;
  scrollView_->zoomToRect_animated({{point.x - w / 2, point.y - h / 2}, {w, h}}, true);
}
