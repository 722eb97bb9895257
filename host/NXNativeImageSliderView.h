#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/NXNativeView.h"
#include "host/image/H5CoreImageLoaderDelegate.h"

class UIImage;
class UIImageView;
class UILabel;
class UIPageControl;

// A row of images shown one at a time: swiped left and right (wrapping when it loops), zoomed
// with two fingers, reported to its delegate (a ZVSlidrImageItemDelegate, held weakly) on a
// long press. Images come from page paths (converted inside the application's roots) or from
// http(s) addresses through the host's image loader (time- and size-capped), saved under the
// application's scratch folder so a long press can name the file. An image is loaded when it
// is shown or next to the shown one. Main thread only.
class NXNativeImageSliderView : public NXNativeView, public H5CoreImageLoaderDelegate {
  OBJC_CLASS(NXNativeImageSliderView, NXNativeView);

  // Both bases name the same JSON type.
  using Json = nlohmann::ordered_json;

  enum Indicator : unsigned long { kIndicatorNone = 0, kIndicatorDots = 1, kIndicatorNumber = 2 };

  Ref<UIView> initWithFrame(CGRect frame) override;
  // Layout styles as every native view's, plus "loop", "fullscreen", "baseURL", "images"
  // ([{"src": address}] or plain addresses), "current" (the index shown first) and
  // "indicator" (an Indicator). Values of the wrong type take the defaults.
  void initWithOptions(const nlohmann::ordered_json& options) override;
  // Replaces (or, appending, extends) the images; addresses resolve against `baseURL`.
  void setContentImages_BaseURL_appendNode(const nlohmann::ordered_json& images,
                                           const std::string& baseURL, bool append);
  // The index shown; 0 when there are no images.
  long currentImageIndex() const { return current_; }
  // Shows the image at `index` (a loop wraps it, else it is clamped) at its plain size.
  void scrollToIndex(long index);
  // Leaves the screen (a preview's end).
  void exitBroswerMode();

  long imageCount() const { return static_cast<long>(items_.size()); }
  const std::string& imageURL(long index) const;
  // The file the image was shown from; empty before it loaded or when it did not.
  const std::string& imagePath(long index) const;
  Ref<UIImage> shownImage() const;
  bool loops() const { return loop_; }
  bool isFullscreen() const { return fullscreen_; }
  unsigned long indicator() const { return indicator_; }
  Ref<UIPageControl> pageControl() const { return pageControl_; }
  Ref<UILabel> numberLabel() const { return numberLabel_; }
  double zoomScale() const { return zoom_; }

  Ref<UIColor> sliderBgColor() const { return backgroundColor(); }
  void setSliderBgColor(const Ref<UIColor>& color) { setBackgroundColor(color); }
  bool isPreviewImage() const { return isPreviewImage_; }
  void setIsPreviewImage(bool preview) { isPreviewImage_ = preview; }
  bool itemsCanZooming() const { return itemsCanZooming_; }
  // Turning zoom off puts the shown image back to its plain size.
  void setItemsCanZooming(bool zooming);
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  void layoutSubviews() override;
  void imageLoaded_imagePath_type_userInfo(const ImageBytes& image, const std::string& imagePath,
                                           long type, const Json& userInfo) override;
  void imageloadError_userInfo(const std::string& reason, const Json& userInfo) override;

  // Zoom never goes past these multiples of the plain size.
  static constexpr double kMinZoom = 1;
  static constexpr double kMaxZoom = 4;

 private:
  struct Item {
    std::string url;
    std::string path;
    Ref<UIImage> image;
    bool requested = false;
  };

  void addGestures();
  void showIndicator();
  void updateIndicator();
  void loadAround(long index);
  void load(long index);
  void loadRemote(long index);
  std::string downloadPath(const std::string& url) const;
  void forgetDownload(const Json& userInfo);
  void setZoom(double zoom);
  void pinched(double scale, bool began);
  void longPressed();

  std::vector<Item> items_;
  std::string baseURL_;
  long current_ = 0;
  bool loop_ = false;
  bool fullscreen_ = false;
  unsigned long indicator_ = kIndicatorDots;
  bool isPreviewImage_ = false;
  bool itemsCanZooming_ = false;
  double zoom_ = 1;
  double pinchStart_ = 1;
  // Bumped when the images are replaced, so a late download of an old image is dropped.
  long generation_ = 0;
  WeakRef<NSObject> delegate_;
  Ref<UIImageView> imageView_;
  Ref<UIPageControl> pageControl_;
  Ref<UILabel> numberLabel_;
};
