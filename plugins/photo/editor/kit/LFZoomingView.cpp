/*
 * Stacks four layers of one size, the picture at the bottom, then mosaic, drawing and stickers,
 * and handles them as a unit. The original picture is kept beside its filtered copy, so changing
 * the filter starts from the original instead of adding to the last result. Rendering covers the
 * three edit layers without the picture, while the edit data also records the filter's number.
 */
#include "plugins/photo/editor/kit/LFZoomingView.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIViewRenderer.h"
#include "plugins/photo/editor/kit/LFFilter.h"
#include "plugins/photo/editor/kit/LFImageRender.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

OBJC_IMPLEMENT(LFZoomingView) {}

Ref<UIView> LFZoomingView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::clearColor());
  const CGRect inside{CGPointZero, bounds().size};
  const UIViewAutoresizing flexible =
      UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
  imageView_ = lf_viewWithFrame<UIImageView>(inside);
  splashView_ = lf_viewWithFrame<LFSplashView>(inside);
  drawView_ = lf_viewWithFrame<LFDrawView>(inside);
  stickerView_ = lf_viewWithFrame<LFStickerView>(inside);
  // The order of this list is the stacking order, since each added subview lies above the earlier
  // ones.
  for (const Ref<UIView>& layer :
       std::initializer_list<Ref<UIView>>{imageView_, splashView_, drawView_, stickerView_}) {
    layer->setAutoresizingMask(flexible);
    addSubview(layer);
  }
  splashView_->setLineWidth(25);
  return std::static_pointer_cast<UIView>(self());
}

void LFZoomingView::setImage_durations(Ref<UIImage> image, std::vector<double> durations) {
  image_ = std::move(image);
  durations_ = std::move(durations);
  // The filter outlives a change of picture and is applied to the new one. With filter 0 the copy
  // must be cleared, or filteredImage would go on returning the previous picture.
  filtered_ = filterType_ != 0 ? LFFilter::apply(image_, filterType_) : nullptr;
  imageView_->setImage(filteredImage());
}

void LFZoomingView::setFilterType(int type) {
  // An unchanged number returns early, which saves running the filter again.
  if (type < 0 || type >= LFFilter::kCount || type == filterType_) return;
  filterType_ = type;
  filtered_ = type != 0 ? LFFilter::apply(image_, type) : nullptr;
  imageView_->setImage(filteredImage());
}

// Switching drawing on switches mosaic off, but switching it off leaves mosaic as it was;
// setSplashEnable mirrors this.
void LFZoomingView::setDrawEnable(bool enable) {
  drawView_->setUserInteractionEnabled(enable);
  if (enable) splashView_->setUserInteractionEnabled(false);
}

void LFZoomingView::setSplashEnable(bool enable) {
  splashView_->setUserInteractionEnabled(enable);
  if (enable) drawView_->setUserInteractionEnabled(false);
}

Ref<UIImage> LFZoomingView::editOtherImagesInRect_rotate(CGRect rect, double radians) const {
  if (!drawView_->hasContent() && !splashView_->hasContent() && !stickerView_->hasContent()) {
    return nullptr;
  }
  if (rect.size.width <= 0 || rect.size.height <= 0) return nullptr;
  // Scale 1 gives one pixel per point of the rectangle, and a context that is not opaque leaves
  // untouched areas transparent.
  UIGraphicsBeginImageContextWithOptions(rect.size, false, 1);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return nullptr;
  // Moves the rectangle's corner to the context's origin: with an origin of (30, 40), a mark at
  // (35, 50) lands at (5, 10).
  CGContextTranslateCTM(c, -rect.origin.x, -rect.origin.y);
  // Must follow the subview order, so that overlapping edits cover each other as on screen.
  for (const Ref<UIView>& layer :
       std::initializer_list<Ref<UIView>>{splashView_, drawView_, stickerView_}) {
    UIViewRenderer::renderView(layer, c);
  }
  Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return radians > 0 ? LFImageRender::turned(drawn, radians) : drawn;
}

nlohmann::ordered_json LFZoomingView::photoEditData() const {
  Json data = Json::object();
  if (drawView_->hasContent()) data["draw"] = drawView_->data();
  if (splashView_->hasContent()) data["splash"] = splashView_->data();
  if (stickerView_->hasContent()) data["sticker"] = stickerView_->data();
  if (filterType_ != 0) data["filter"] = filterType_;
  if (data.empty()) return nullptr;
  return data;
}

void LFZoomingView::setPhotoEditData(const Json& data) {
  if (!data.is_object()) return;
  // Missing keys are passed on as JSON null, which empties the sticker layer, and a missing filter
  // becomes 0. Data that is not an object leaves everything as it was.
  drawView_->setData(data.value("draw", Json()));
  splashView_->setData(data.value("splash", Json()));
  stickerView_->setData(data.value("sticker", Json()));
  const Json filter = data.value("filter", Json());
  setFilterType(filter.is_number_integer() ? filter.get<int>() : 0);
}

// Giving all layers the full bounds keeps them in one coordinate system, which rendering a single
// rectangle across them relies on.
void LFZoomingView::layoutSubviews() {
  const CGRect inside{CGPointZero, bounds().size};
  for (const Ref<UIView>& layer :
       std::initializer_list<Ref<UIView>>{imageView_, splashView_, drawView_, stickerView_}) {
    layer->setFrame(inside);
  }
}
