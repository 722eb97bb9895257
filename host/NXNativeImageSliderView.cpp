/*
 * Shows one image at a time from a list, moved by swipes, zoomed by pinches and preloaded around
 * the current index. Nearly every change ends in scrollToIndex, which fixes the index, resets the
 * zoom, starts loads, and refreshes the image and the indicator. Local files are decoded on the
 * spot; remote ones go to the core's image loader and come back through the delegate methods. Each
 * request carries its index and the list's generation, so answers for a replaced list are ignored.
 * initWithFrame must run first, because the other methods use the image view it creates.
 */
#include "host/NXNativeImageSliderView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppInfo.h"
#include "host/MVRCore.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVSlidrImageItemDelegate.h"
#include "host/image/H5CoreImageLoader.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

OBJC_IMPLEMENT(NXNativeImageSliderView) {
  builder.method<&NXNativeImageSliderView::currentImageIndex>("currentImageIndex")
      .method<&NXNativeImageSliderView::exitBroswerMode>("exitBroswerMode")
      .adopts("H5CoreImageLoaderDelegate");
}

namespace {

using Json = nlohmann::ordered_json;

constexpr double kIndicatorHeight = 26;
constexpr double kIndicatorBottom = 24;  // above the home indicator's area
constexpr double kNumberWidth = 120;

const Json& entry(const Json& dict, const char* key) {
  static const Json none;
  // The contains test is needed because operator[] on a const JSON object requires the key to
  // exist.
  return dict.is_object() && dict.contains(key) ? dict[key] : none;
}

bool isRemote(const std::string& url) {
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// An entry's address: {"src": text} or the text itself; anything else is no address.
std::string addressOf(const Json& entry) {
  const Json& src = entry.is_object() && entry.contains("src") ? entry["src"] : entry;
  return src.is_string() ? src.get<std::string>() : std::string();
}

// The address's own extension when it is a short plain one, so the saved copy opens by type.
std::string extensionOf(const std::string& url) {
  // The query and fragment are cut first: "a/photo.jpeg?w=200" gives "jpeg". The size limit counts
  // the dot, so at most four characters pass, and "x.backup" gives "img".
  std::string path = url.substr(0, url.find_first_of("?#"));
  const std::string ext = std::filesystem::path(path).extension().string();
  const bool plain =
      ext.size() > 1 && ext.size() <= 5 &&
      std::all_of(ext.begin() + 1, ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
  return plain ? ext.substr(1) : "img";
}

// The handler holds the view weakly, because the view keeps its recognizers and a strong capture
// would keep both alive forever. The cast holds since the handler is attached only to the
// recognizer made here.
template <class Recognizer>
Ref<Recognizer> recognizer(const WeakRef<NXNativeImageSliderView>& weak,
                           std::function<void(NXNativeImageSliderView&, Recognizer&)> act) {
  auto made = objc_new<Recognizer>();
  made->addHandler([weak, act](const Ref<UIGestureRecognizer>& sender) {
    if (Ref<NXNativeImageSliderView> me = weak.lock()) act(*me, static_cast<Recognizer&>(*sender));
  });
  return made;
}

}  // namespace

Ref<UIView> NXNativeImageSliderView::initWithFrame(CGRect frame) {
  NXNativeView::initWithFrame(frame);
  // A repeated call stops here, so the image view and the gestures are not added twice.
  if (imageView_ != nullptr) return std::static_pointer_cast<UIView>(shared_from_this());
  setBackgroundColor(UIColor::blackColor());
  setClipsToBounds(true);
  imageView_ = objc_new<UIImageView>();
  imageView_->initWithFrame(bounds());
  imageView_->setContentMode(UIViewContentModeScaleAspectFit);
  addSubview(imageView_);
  addGestures();
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void NXNativeImageSliderView::addGestures() {
  WeakRef<NXNativeImageSliderView> weak =
      std::static_pointer_cast<NXNativeImageSliderView>(shared_from_this());
  for (const auto direction :
       {UISwipeGestureRecognizerDirectionLeft, UISwipeGestureRecognizerDirectionRight}) {
    auto swipe = recognizer<UISwipeGestureRecognizer>(
        weak, [direction](NXNativeImageSliderView& me, UISwipeGestureRecognizer& sender) {
          // While the image is zoomed in, swipes do not change the page.
          if (sender.state() != UIGestureRecognizerStateRecognized || me.zoom_ > kMinZoom) return;
          // A left swipe goes forward. An index past either end is left to scrollToIndex to wrap
          // or clamp.
          me.scrollToIndex(me.current_ +
                           (direction == UISwipeGestureRecognizerDirectionLeft ? 1 : -1));
        });
    swipe->setDirection(direction);
    addGestureRecognizer(swipe);
  }
  addGestureRecognizer(recognizer<UIPinchGestureRecognizer>(
      weak, [](NXNativeImageSliderView& me, UIPinchGestureRecognizer& sender) {
        // The end of a pinch is not handled, so the last zoom simply stays.
        if (sender.state() == UIGestureRecognizerStateBegan ||
            sender.state() == UIGestureRecognizerStateChanged) {
          me.pinched(sender.scale(), sender.state() == UIGestureRecognizerStateBegan);
        }
      }));
  auto press = recognizer<UILongPressGestureRecognizer>(
      weak, [](NXNativeImageSliderView& me, UILongPressGestureRecognizer& sender) {
        if (sender.state() == UIGestureRecognizerStateBegan) me.longPressed();
      });
  addGestureRecognizer(press);
  // A tap ends a preview, as people expect of a full-screen image.
  auto tap = recognizer<UITapGestureRecognizer>(
      weak, [](NXNativeImageSliderView& me, UITapGestureRecognizer& sender) {
        if (sender.state() == UIGestureRecognizerStateRecognized && me.isPreviewImage_) {
          me.exitBroswerMode();
        }
      });
  // Without this, lifting the finger after a long press could also count as a tap and close the
  // preview.
  tap->requireGestureRecognizerToFail(press);
  addGestureRecognizer(tap);
}

void NXNativeImageSliderView::initWithOptions(const Json& options) {
  NXNativeView::initWithOptions(options);
  using P = NXPluginParamHelper;
  loop_ = P::getBoolValueInDict_forKey_defalut(options, "loop", false);
  fullscreen_ = P::getBoolValueInDict_forKey_defalut(options, "fullscreen", false);
  const Json& indicator = entry(options, "indicator");
  // Only integers from 0 to kIndicatorNumber are taken; a missing value, a text or 1.0 gives dots.
  indicator_ = indicator.is_number_integer() && indicator.get<long>() >= 0 &&
                       indicator.get<long>() <= static_cast<long>(kIndicatorNumber)
                   ? indicator.get<unsigned long>()
                   : static_cast<unsigned long>(kIndicatorDots);
  showIndicator();
  // Reads loop_, so that option must be set before this call. It first lands on image 0; the
  // scroll below then moves to the requested one, by which time the list's size is known.
  setContentImages_BaseURL_appendNode(entry(options, "images"),
                                      P::getStringValueInDict_forKey(options, g_mvr_string_baseURL),
                                      false);
  scrollToIndex(P::getIntValue_defalut(entry(options, "current"), 0));
}

// Creates each control at most once. It is added after the image view and therefore lies above it.
void NXNativeImageSliderView::showIndicator() {
  if (indicator_ == kIndicatorDots && pageControl_ == nullptr) {
    pageControl_ = objc_new<UIPageControl>();
    pageControl_->init();
    // Lets touches on the dots reach the slider's own gestures.
    pageControl_->setUserInteractionEnabled(false);
    addSubview(pageControl_);
  }
  if (indicator_ == kIndicatorNumber && numberLabel_ == nullptr) {
    numberLabel_ = objc_new<UILabel>();
    numberLabel_->init();
    numberLabel_->setTextColor(UIColor::whiteColor());
    numberLabel_->setTextAlignment(NSTextAlignmentCenter);
    numberLabel_->setFont(UIFont::systemFontOfSize(16));
    addSubview(numberLabel_);
  }
  setNeedsLayout();
}

void NXNativeImageSliderView::setContentImages_BaseURL_appendNode(const Json& images,
                                                                  const std::string& baseURL,
                                                                  bool append) {
  baseURL_ = baseURL;
  if (!append) {
    items_.clear();
    // Indices now mean other images, so outstanding answers must no longer match. Appending leaves
    // existing indices valid and does not change the generation.
    ++generation_;
  }
  if (images.is_array()) {
    // An entry without an address still takes a place, so the page's indices and the count stay in
    // step.
    for (const Json& entry : images) items_.push_back(Item{addressOf(entry)});
  } else if (images.is_string() || images.is_object()) {
    items_.push_back(Item{addressOf(images)});
  }
  // Needed after an append too: with the last of 3 images showing, its new right neighbour gets
  // loaded and the count in the indicator grows.
  scrollToIndex(append ? current_ : 0);
}

void NXNativeImageSliderView::scrollToIndex(long index) {
  const long count = imageCount();
  if (count == 0) {
    current_ = 0;
  } else if (loop_) {
    // The remainder is negative for a negative index in C++, hence the added count. With 5 images,
    // -1 gives 4 and 5 gives 0.
    current_ = ((index % count) + count) % count;
  } else {
    current_ = std::clamp(index, 0L, count - 1);
  }
  setZoom(kMinZoom);
  // Must come before shownImage: a local file is decoded during this call and can be shown at
  // once. A remote image not yet there shows as empty until imageLoaded puts it in.
  loadAround(current_);
  imageView_->setImage(shownImage());
  updateIndicator();
}

void NXNativeImageSliderView::updateIndicator() {
  if (pageControl_ != nullptr) {
    pageControl_->setNumberOfPages(imageCount());
    pageControl_->setCurrentPage(current_);
  }
  if (numberLabel_ != nullptr) {
    numberLabel_->setText(
        imageCount() == 0 ? "" : std::to_string(current_ + 1) + "/" + std::to_string(imageCount()));
  }
}

void NXNativeImageSliderView::layoutSubviews() {
  const CGRect area = bounds();
  // A frame is not meaningful under a scaling transform, so the transform is taken off, the frame
  // set to the bounds, and the current zoom put back.
  imageView_->setTransform(CGAffineTransformIdentity);
  imageView_->setFrame(area);
  imageView_->setTransform(CGAffineTransformMakeScale(zoom_, zoom_));
  // In an 800 point high view the strip starts at 800 - 24 - 26 = 750.
  const CGRect strip = CGRectMake(0, area.size.height - kIndicatorBottom - kIndicatorHeight,
                                  area.size.width, kIndicatorHeight);
  if (pageControl_ != nullptr) pageControl_->setFrame(strip);
  if (numberLabel_ != nullptr) {
    numberLabel_->setFrame(CGRectMake((area.size.width - kNumberWidth) / 2, strip.origin.y,
                                      kNumberWidth, strip.size.height));
  }
}

// Returns a reference into the list, or to a static empty string when out of range; do not keep it
// across a change of the list.
const std::string& NXNativeImageSliderView::imageURL(long index) const {
  static const std::string none;
  return index >= 0 && index < imageCount() ? items_[index].url : none;
}

const std::string& NXNativeImageSliderView::imagePath(long index) const {
  static const std::string none;
  return index >= 0 && index < imageCount() ? items_[index].path : none;
}

Ref<UIImage> NXNativeImageSliderView::shownImage() const {
  // The test covers the empty list, where current_ is 0 but there is no item.
  return current_ < imageCount() ? items_[current_].image : nullptr;
}

void NXNativeImageSliderView::loadAround(long index) {
  const long count = imageCount();
  // The current image comes first, then the next and the previous one. In a loop of one image all
  // three are index 0, and the requested flag makes the repeats do nothing.
  for (long offset : {0L, 1L, -1L}) {
    long at = index + offset;
    if (loop_ && count > 0) at = ((at % count) + count) % count;
    if (at >= 0 && at < count) load(at);
  }
}

void NXNativeImageSliderView::load(long index) {
  Item& item = items_[index];
  if (item.requested || item.url.empty()) return;
  // Set before the outcome is known, so scrolling back and forth does not start a load again, even
  // after one that failed.
  item.requested = true;
  if (isRemote(item.url)) return loadRemote(index);
  item.path = KJPathUtil::h5Path2SysPath_basePath_context(item.url, baseURL_, context());
  if (!item.path.empty()) item.image = UIImage::imageWithContentsOfFile(item.path);
  // A path is kept only with a decoded image, as longPressed passes it on.
  if (item.image == nullptr) item.path.clear();
}

void NXNativeImageSliderView::loadRemote(long index) {
  Item& item = items_[index];
  // The path is stored before the request so that a failed load can find the reserved file and
  // remove it.
  item.path = downloadPath(item.url);
  MVRCore::Instance()->imageLoader()->loadImage_savePath_delegate_withUserInfo(
      item.url, item.path, std::static_pointer_cast<NXNativeImageSliderView>(shared_from_this()),
      Json{{"index", index}, {"generation", generation_}});
}

std::string NXNativeImageSliderView::downloadPath(const std::string& url) const {
  Ref<MVRAppContext> context = this->context();
  // With no app context there is no folder for a copy, and the loader is given an empty save path.
  if (context == nullptr || context->appInfo() == nullptr) return "";
  const std::string folder = context->appInfo()->tmpPath() + "/preview";
  return KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create("preview_", extensionOf(url),
                                                                folder, true);
}

void NXNativeImageSliderView::imageLoaded_imagePath_type_userInfo(const ImageBytes& image,
                                                                  const std::string& imagePath,
                                                                  long, const Json& userInfo) {
  const long index = userInfo.value("index", -1L);
  // The generation is compared before the index is used: an index in range may still belong to the
  // previous list. The defaults of -1 reject user info without these keys.
  if (userInfo.value("generation", -1L) != generation_ || index < 0 || index >= imageCount()) {
    return;
  }
  Item& item = items_[index];
  item.image = UIImage::imageWithData(image);
  // Bytes that arrive but do not decode are treated like a failed load.
  if (item.image == nullptr) return forgetDownload(userInfo);
  item.path = imagePath;
  // Neighbours loaded ahead are only stored; scrollToIndex shows them later.
  if (index == current_) imageView_->setImage(item.image);
}

void NXNativeImageSliderView::imageloadError_userInfo(const std::string&, const Json& userInfo) {
  forgetDownload(userInfo);
}

// The reserved copy of an image that did not come is removed, so no long press names it.
void NXNativeImageSliderView::forgetDownload(const Json& userInfo) {
  const long index = userInfo.value("index", -1L);
  if (userInfo.value("generation", -1L) != generation_ || index < 0 || index >= imageCount()) {
    return;
  }
  // The overload with an error code does not throw if the file is already gone.
  std::error_code ignored;
  if (!items_[index].path.empty()) std::filesystem::remove(items_[index].path, ignored);
  items_[index].path.clear();
}

void NXNativeImageSliderView::exitBroswerMode() {
  removeFromSuperview();
}

void NXNativeImageSliderView::setItemsCanZooming(bool zooming) {
  itemsCanZooming_ = zooming;
  // Also brings back paging, since swipes are ignored while zoomed in.
  if (!zooming) setZoom(kMinZoom);
}

// Every zoom change passes through here or is reapplied by layoutSubviews, so zoom_ stays within
// its limits.
void NXNativeImageSliderView::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  imageView_->setTransform(CGAffineTransformMakeScale(zoom_, zoom_));
}

void NXNativeImageSliderView::pinched(double scale, bool began) {
  if (!itemsCanZooming_ || !std::isfinite(scale)) return;
  // The gesture's scale is relative to its start, so each step multiplies the zoom held then. From
  // zoom 2, scales of 1.1 and 1.2 give 2.2 and 2.4 before clamping, not a compounded 2.64.
  if (began) pinchStart_ = zoom_;
  setZoom(pinchStart_ * scale);
}

void NXNativeImageSliderView::longPressed() {
  // The strong reference keeps the delegate alive during the call; the cast leaves out delegates
  // that do not implement the long press.
  const Ref<NSObject> held = delegate_.lock();
  auto* delegate = dynamic_cast<ZVSlidrImageItemDelegate*>(held.get());
  if (delegate == nullptr || imageCount() == 0) return;
  // The path may be empty, for example when the image could not be loaded. For a remote image
  // still on its way it already names the reserved file.
  delegate->longPressForIndex_url_path(current_, imageURL(current_), imagePath(current_));
}
