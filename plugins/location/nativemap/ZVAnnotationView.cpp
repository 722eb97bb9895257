/*
 * Draws one marker or cluster from the model of its annotation. The annotation has to be set
 * before updateInfo, which starts the icon download or falls back to the default pin; both routes
 * end in setMarkerUseDefaultIcon, which places the icon, turns it and then refreshes callouts and
 * label. Until a download completes, those parts stay as they were. Selection later shows or hides
 * the callout, and taps run through the registered selectors to the weakly held delegate.
 */
#include "plugins/location/nativemap/ZVAnnotationView.h"

#include <numbers>

#include "platform/maps/MAResourceImage.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "plugins/location/nativemap/WXConvertZVMap.h"
#include "plugins/location/nativemap/ZVClusterAnnotation.h"

// The selector names must match the strings given to addTap and to the custom callout's
// recogniser, since taps are dispatched by name.
OBJC_IMPLEMENT(ZVAnnotationView) {
  builder.method<&ZVAnnotationView::labelTapped>("labelClicked:");
  builder.method<&ZVAnnotationView::calloutTapped>("calloutViewDidClicked:");
}

namespace {
constexpr const char* kAlways = "ALWAYS";

void addTap(const Ref<UIView>& view, const Ref<NSObject>& target, const char* selector) {
  auto tap = objc_new<UITapGestureRecognizer>();
  tap->initWithTarget_action(target, sel_registerName(selector));
  view->addGestureRecognizer(tap);
}

// A missing callout or another display value gives false, which leaves the callout to be shown by
// selection.
bool always(const ZVMapCalloutModel* callout) {
  return callout != nullptr && callout->display == kAlways;
}
}  // namespace

Ref<MAAnnotationView> ZVAnnotationView::initWithAnnotation_reuseIdentifier(
    const Ref<MAPointAnnotation>& annotation, const std::string& reuseIdentifier) {
  MAAnnotationView::initWithAnnotation_reuseIdentifier(annotation, reuseIdentifier);
  // The SDK's own callout stays off because this view shows its own and would otherwise compete
  // with it.
  setCanShowCallout(false);
  setDraggable(false);
  imageView_ = objc_new<UIImageView>();
  imageView_->initWithFrame({});
  // Added before any label or callout exists, so those made later lie above the icon.
  addSubview(imageView_);
  return std::static_pointer_cast<MAAnnotationView>(self());
}

Ref<ZVMapLabel> ZVAnnotationView::label() {
  if (label_ == nullptr) {
    label_ = objc_new<ZVMapLabel>();
    label_->initWithFrame({});
    addTap(label_, self(), "labelClicked:");
    addSubview(label_);
  }
  return label_;
}

Ref<ZVMapCalloutView> ZVAnnotationView::calloutView() {
  const ZVMapMarkerModel* model = realAnnotation_ ? realAnnotation_->markerModel.get() : nullptr;
  // Checked even when a callout was made earlier, so a reused view does not offer the old one for
  // a marker that has nothing to show. Code that hides the callout therefore reads calloutView_
  // directly.
  if (model == nullptr || (!model->title && model->callout == nullptr)) return nullptr;
  if (calloutView_ == nullptr) {
    calloutView_ = objc_new<ZVMapCalloutView>();
    calloutView_->initWithFrame({});
    addTap(calloutView_, self(), "calloutViewDidClicked:");
    // Asked for before it is laid out, an unlaid callout must not show at the view's corner.
    calloutView_->setHidden(true);
    addSubview(calloutView_);
  }
  return calloutView_;
}

bool ZVAnnotationView::isCluster() const {
  // A cluster is told by the annotation's dynamic type, so the answer changes with
  // setRealAnnotation.
  return dynamic_cast<const ZVClusterAnnotation*>(realAnnotation_.get()) != nullptr;
}

void ZVAnnotationView::updateInfo() {
  const Ref<ZVMapMarkerModel> model = realAnnotation_ ? realAnnotation_->markerModel : nullptr;
  if (model == nullptr) return;
  setAlpha(model->alpha);
  if (!model->ariaLabel.empty()) setAccessibilityLabel(model->ariaLabel);
  // The rotation is the model's alone: an earlier one must not add to it.
  imageView_->setTransform(CGAffineTransformIdentity);
  if (model->iconPath.empty()) {
    setMarkerUseDefaultIcon(true);
  } else {
    startIconDownload(*model);
  }
}

void ZVAnnotationView::startIconDownload(const ZVMapMarkerModel& model) {
  // At most one download is kept per view; an earlier one must not deliver its icon after this
  // one.
  cancelIconDownload();
  const std::shared_ptr<ZVMarkerIconLoader> loader = ZVMarkerIconLoader::shared();
  if (loader == nullptr) {
    setMarkerUseDefaultIcon(true);
    return;
  }
  // The weak reference keeps a pending download from holding the view alive, while the marker is
  // held strongly so that its pointer stays a reliable identity to compare.
  WeakRef<ZVAnnotationView> weak = std::static_pointer_cast<ZVAnnotationView>(self());
  const Ref<ZVAMapMarker> marker = realAnnotation_;
  cancelIconDownload_ = loader->downloadImageWithURL_imageFrame_completed(
      model.iconPath, imageView_->frame(),
      [weak, marker](const Ref<UIImage>& image, const Ref<NSError>& error, bool) {
        Ref<ZVAnnotationView> view = weak.lock();
        // A view reused for another marker meanwhile keeps that marker's icon.
        if (view == nullptr || view->realAnnotation_ != marker) return;
        // The request has finished, so its cancel function is dropped before the view is updated.
        view->cancelIconDownload_ = nullptr;
        if (error == nullptr && image != nullptr) {
          view->setIcon(scaled(image, *marker->markerModel));
        }
        // Also called after a success, with false: the anchor offset depends on the size of the
        // icon just set, and callouts and label are still to be refreshed.
        view->setMarkerUseDefaultIcon(error != nullptr || image == nullptr);
      });
}

void ZVAnnotationView::cancelIconDownload() {
  if (cancelIconDownload_) cancelIconDownload_();
  cancelIconDownload_ = nullptr;
}

Ref<UIImage> ZVAnnotationView::scaled(const Ref<UIImage>& image, const ZVMapMarkerModel& model) {
  // A zero width or height keeps the image's own size. A negative one makes the resize return
  // null, which also falls back to the original image.
  if (model.width == 0 || model.height == 0) return image;
  Ref<UIImage> resized =
      WXConvertZVMap::resizeWithImage_scaleSize(image, {model.width, model.height});
  return resized != nullptr ? resized : image;
}

void ZVAnnotationView::setIcon(const Ref<UIImage>& image) {
  setImage(image);
  // The transform is reset before the frame is set because a view's frame is not meaningful under
  // a rotation. The bounds are read after setImage so that a size taken from the image carries
  // over.
  imageView_->setTransform(CGAffineTransformIdentity);
  imageView_->setFrame(bounds());
  imageView_->setImage(image);
}

void ZVAnnotationView::setMarkerUseDefaultIcon(bool useDefault) {
  const Ref<ZVMapMarkerModel> model = realAnnotation_ ? realAnnotation_->markerModel : nullptr;
  if (model == nullptr) return;
  // Clusters get neither pin nor anchor offset; their label stands for them.
  if (!isCluster()) {
    if (useDefault) setIcon(scaled(MAResourceImage::imageNamed(kDefaultIcon), *model));
    // Read before the rotation below, as the frame of a turned view is its larger bounding box.
    const CGSize icon = imageView_->frame().size;
    const CGPoint old = centerOffset();
    // Moves the anchor point of the icon onto the coordinate. With anchor (0.5, 1) and a 30 by 40
    // icon the offset is (0, -20), which puts the bottom centre on the spot.
    const CGPoint offset{(model->anchor.x - 0.5) * icon.width,
                         -(icon.height * (model->anchor.y - 0.5))};
    setCenterOffset(offset);
    // The map placed the view by the old offset; an icon that arrives later moves it.
    if (superview() != nullptr) {
      // Only the difference is applied: going from offset (0, 0) to (0, -20) lifts the centre by
      // 20, and repeating the same offset moves nothing.
      setCenter({center().x + offset.x - old.x, center().y + offset.y - old.y});
    }
  }
  if (model->rotate != 0) {
    // Degrees become radians, so 90 gives pi / 2. Only the image view turns, which keeps label and
    // callouts upright.
    imageView_->setTransform(
        CGAffineTransformMakeRotation(double(model->rotate) * std::numbers::pi / 180));
  }
  applyCallouts(*model);
  if (model->labelModel != nullptr) {
    showLabel();
  } else {
    hiddenLabel();
  }
}

// A custom callout takes precedence over the drawn one. A callout that is not always shown is
// hidden here, so refreshing a marker also closes one opened by a tap, and the selected state is
// set to match.
void ZVAnnotationView::applyCallouts(const ZVMapMarkerModel& model) {
  bool shown = false;
  if (model.customCallout != nullptr) {
    shown = always(model.customCallout.get());
    shown ? showCustomCalloutView() : hiddenCustomCalloout();
  } else {
    shown = always(model.callout.get());
    shown ? showCalloutView() : hiddedCalloutView();
  }
  setSelected(shown);
}

void ZVAnnotationView::showLabel() {
  const Ref<ZVMapLabelModel> model = realAnnotation_->markerModel->labelModel;
  const Ref<ZVMapLabel> view = label();
  view->setModel(model);
  // Read after setModel so that a size the label takes from its model counts.
  const CGSize size = view->frame().size;
  // A marker's label starts at the view's middle, a cluster's is centred on it. With bounds 30
  // wide, a label 40 wide and anchorX 0, x is 15 for a marker and -5 for a cluster.
  double x = bounds().size.width / 2 + model->anchorX;
  if (isCluster()) x -= size.width / 2;
  view->setFrame({{x, bounds().size.height + model->anchorY}, size});
  view->setHidden(false);
}

void ZVAnnotationView::hiddenLabel() {
  // Uses the field rather than label(), which would make a label just to hide it.
  if (label_ != nullptr) label_->setHidden(true);
}

void ZVAnnotationView::showCalloutView() {
  const Ref<ZVMapCalloutView> view = calloutView();
  if (view == nullptr) return;
  const Ref<ZVMapMarkerModel> model = realAnnotation_->markerModel;
  view->setAnnotation(model);
  const ZVMapCalloutModel* callout = model->callout.get();
  const double anchorX = callout ? double(callout->anchorX) : 0;
  const double anchorY = callout ? double(callout->anchorY) : 0;
  // The callout's bottom edge lands on anchorY: at height 60 and anchorY 0 the centre is at -30,
  // so it spans -60 to 0, just above the view.
  view->setCenter({bounds().size.width / 2 + anchorX, anchorY - view->bounds().size.height / 2});
  view->setHidden(false);
}

void ZVAnnotationView::hiddedCalloutView() {
  if (calloutView_ != nullptr) calloutView_->setHidden(true);
}

void ZVAnnotationView::showCustomCalloutView() {
  const Ref<WXComponent> component = customCallout();
  const Ref<ZVMapMarkerModel> model = realAnnotation_ ? realAnnotation_->markerModel : nullptr;
  if (component == nullptr || model == nullptr || model->customCallout == nullptr) return;
  const Ref<UIView> view = component->view();
  if (view == nullptr) return;
  // The component's view may still sit in another annotation view; adding it here moves it over.
  if (view->superview().get() != this) addSubview(view);
  // One recogniser, moved to whichever component this view shows, so that none taps twice.
  if (customCalloutTap_ == nullptr) {
    customCalloutTap_ = objc_new<UITapGestureRecognizer>();
    customCalloutTap_->initWithTarget_action(self(), sel_registerName("calloutViewDidClicked:"));
  }
  if (customCalloutTap_->view() != view) view->addGestureRecognizer(customCalloutTap_);
  const ZVMapCustomCalloutModel& callout = *model->customCallout;
  view->setCenter({bounds().size.width / 2 + double(callout.anchorX),
                   double(callout.anchorY) - view->bounds().size.height / 2});
  view->setHidden(false);
}

void ZVAnnotationView::hiddenCustomCalloout() {
  if (const Ref<WXComponent> component = customCallout()) {
    // Asking for the view could load it, which hiding does not need.
    if (component->isViewLoaded()) component->view()->setHidden(true);
  }
}

void ZVAnnotationView::setSelected_animated(bool selected, bool animated) {
  const Ref<ZVMapMarkerModel> model = realAnnotation_ ? realAnnotation_->markerModel : nullptr;
  if (model == nullptr) {
    MAAnnotationView::setSelected_animated(selected, animated);
    return;
  }
  const ZVMapCalloutModel* deciding =
      model->customCallout ? model->customCallout.get() : model->callout.get();
  // An always-shown callout refuses deselection, so a tap elsewhere on the map does not close it.
  if (!selected && always(deciding)) return;
  // A repeated state is dropped, which avoids laying out the callout again.
  if (selected == isSelected()) return;
  if (model->customCallout != nullptr) {
    selected ? showCustomCalloutView() : hiddenCustomCalloout();
  } else if (model->title || model->callout != nullptr) {
    selected ? showCalloutView() : hiddedCalloutView();
  }
  MAAnnotationView::setSelected_animated(selected, animated);
}

Ref<UIView> ZVAnnotationView::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  if (Ref<UIView> hit = MAAnnotationView::hitTest_withEvent(point, event)) return hit;
  // The base class also returns null for a view that takes no touches, so those conditions are
  // tested again before its outlying parts are tried.
  if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return nullptr;
  const Ref<WXComponent> component = customCallout();
  const Ref<UIView> custom = component && component->isViewLoaded() ? component->view() : nullptr;
  for (const Ref<UIView>& part : {custom, Ref<UIView>(calloutView_), Ref<UIView>(label_)}) {
    // Skips a custom callout that has meanwhile moved to another annotation view.
    if (part == nullptr || part->superview().get() != this) continue;
    // Each part expects the point in its own coordinates. Custom callout, drawn callout and label
    // are tried in that order, and the first hit wins.
    if (Ref<UIView> hit = part->hitTest_withEvent(convertPoint_toView(point, part), event)) {
      return hit;
    }
  }
  return nullptr;
}

void ZVAnnotationView::prepareForReuse() {
  MAAnnotationView::prepareForReuse();
  cancelIconDownload();
  imageView_->setTransform(CGAffineTransformIdentity);
  // updateInfo leaves the label alone when the new marker has none, so the old text has to go
  // here.
  setAccessibilityLabel("");
}

void ZVAnnotationView::drawRect(CGRect rect) {
  // The icon is the image view's to draw, turned with it.
  UIView::drawRect(rect);
}

void ZVAnnotationView::labelTapped(Ref<NSObject>) {
  labelClicked();
}
void ZVAnnotationView::calloutTapped(Ref<NSObject>) {
  calloutViewDidClicked();
}

void ZVAnnotationView::calloutViewDidClicked() {
  // A delegate that is gone or does not adopt the interface yields null, and the tap is dropped.
  if (auto delegate = dynamic_cast<ZVAnnotationViewDelegate*>(delegate_.lock().get())) {
    delegate->annotationCalloutViewTapped(realAnnotation_);
  }
}

void ZVAnnotationView::labelClicked() {
  if (auto delegate = dynamic_cast<ZVAnnotationViewDelegate*>(delegate_.lock().get())) {
    delegate->annotationLabelTapped(realAnnotation_);
  }
}
